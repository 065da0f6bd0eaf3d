#include "ImageWatch.h"

#include "platform/ImageLoader.h"

#include <QWidget>

ImageWatch::ImageWatch(QWidget* view) : m_view(view) {}

ImageWatch::~ImageWatch()
{
    QObject::disconnect(m_loaded);
}

ImageLoader& ImageWatch::loader() const
{
    return m_loader ? *m_loader : ImageLoader::shared();
}

void ImageWatch::setLoader(ImageLoader* loader)
{
    m_loader = loader;
    follow();
    m_view->update();
}

void ImageWatch::watch(std::initializer_list<std::optional<QString>> addresses)
{
    m_addresses.clear();
    for (const std::optional<QString>& address : addresses) {
        if (address)
            m_addresses << *address;
    }
    follow();
}

void ImageWatch::follow()
{
    QObject::disconnect(m_loaded);
    if (m_addresses.isEmpty())
        return;
    m_loaded = QObject::connect(&loader(), &ImageLoader::loaded, m_view, [this](const QString& address) {
        if (m_addresses.contains(address))
            m_view->update();
    });
}
