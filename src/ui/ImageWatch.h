#pragma once
#include <QList>
#include <QMetaObject>
#include <QString>
#include <initializer_list>
#include <optional>

class ImageLoader;
class QWidget;

// What a view that paints remote images itself (logos, thumbnails) keeps: the loader it asks,
// the shared one unless a test gives another, and the addresses whose arrival repaints it.
class ImageWatch {
public:
    explicit ImageWatch(QWidget* view);
    ~ImageWatch();
    ImageWatch(const ImageWatch&) = delete;
    ImageWatch& operator=(const ImageWatch&) = delete;

    ImageLoader& loader() const;
    // Watches the new loader instead and repaints the view.
    void setLoader(ImageLoader* loader);
    // The view repaints when one of these has loaded; absent addresses are passed over.
    void watch(std::initializer_list<std::optional<QString>> addresses);

private:
    void follow();

    QWidget* m_view;
    ImageLoader* m_loader = nullptr;
    QList<QString> m_addresses;
    QMetaObject::Connection m_loaded;
};
