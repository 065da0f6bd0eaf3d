#include "TeamLogo.h"

#include "Color.h"
#include "Paint.h"
#include "platform/Fonts.h"
#include "platform/ImageLoader.h"

#include <QPainter>
#include <QTextBoundaryFinder>
#include <cmath>

TeamLogo::TeamLogo(std::optional<QString> url, std::optional<QString> colorHex, QString fallback, double size,
                   QWidget* parent)
    : QWidget(parent), m_url(std::move(url)), m_colorHex(std::move(colorHex)),
      m_fallback(std::move(fallback)), m_size(size)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(sizeHint());
    watch();
}

QSize TeamLogo::sizeHint() const
{
    const int edge = std::max(1, int(std::ceil(m_size)));
    return {edge, edge};
}

void TeamLogo::setLogo(std::optional<QString> url, std::optional<QString> colorHex, QString fallback)
{
    m_url = std::move(url);
    m_colorHex = std::move(colorHex);
    m_fallback = std::move(fallback);
    watch();
    update();
}

void TeamLogo::setLogoSize(double size)
{
    m_size = size;
    setFixedSize(sizeHint());
    update();
}

void TeamLogo::setLoader(ImageLoader* loader)
{
    m_loader = loader;
    watch();
    update();
}

ImageLoader& TeamLogo::loader() const
{
    return m_loader ? *m_loader : ImageLoader::shared();
}

void TeamLogo::watch()
{
    disconnect(m_loaded);
    if (!m_url || !ImageLoader::isLoadable(*m_url))
        return;
    const QString address = *m_url;
    m_loaded = connect(&loader(), &ImageLoader::loaded, this, [this, address](const QString& loaded) {
        if (loaded == address)
            update();
    });
    // The load starts when the logo is built, not only when it is first painted.
    loader().image(address);
}

bool TeamLogo::showsImage() const
{
    return m_url && ImageLoader::isLoadable(*m_url) && loader().state(*m_url) == ImageLoader::State::loaded;
}

QColor TeamLogo::fallbackColor(const std::optional<QString>& colorHex)
{
    return Paint::withOpacity(colorFromHex(colorHex.value_or(QStringLiteral("6B7280"))), 0.5);
}

QString TeamLogo::initial(const QString& fallback)
{
    if (fallback.isEmpty())
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, fallback);
    const qsizetype end = finder.toNextBoundary();
    return end > 0 ? fallback.left(end) : fallback;
}

void TeamLogo::paintFallback(QPainter& painter, const QRectF& rect, const std::optional<QString>& colorHex,
                             const QString& fallback)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fallbackColor(colorHex));
    const double edge = std::min(rect.width(), rect.height());
    QRectF circle(0, 0, edge, edge);
    circle.moveCenter(rect.center());
    painter.drawEllipse(circle);

    const QString letter = initial(fallback);
    if (!letter.isEmpty()) {
        painter.setFont(Fonts::ui(initialFontSize(edge), Fonts::Weight::bold, Fonts::Design::rounded, 0,
                                  painter.device()));
        painter.setPen(Paint::white(0.9));
        painter.drawText(circle, Qt::AlignCenter, letter);
    }
    painter.restore();
}

void TeamLogo::paint(QPainter& painter, const QRectF& rect, const std::optional<QString>& url,
                     const std::optional<QString>& colorHex, const QString& fallback, ImageLoader& loader)
{
    const QImage image = url && ImageLoader::isLoadable(*url) ? loader.image(*url) : QImage();
    if (image.isNull()) {
        paintFallback(painter, rect, colorHex, fallback);
        return;
    }
    const QSizeF fitted = QSizeF(image.size()).scaled(rect.size(), Qt::KeepAspectRatio);
    QRectF target(QPointF(), fitted);
    target.moveCenter(rect.center());
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
    painter.restore();
}

void TeamLogo::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QRectF box(0, 0, m_size, m_size);
    box.moveCenter(QRectF(rect()).center());
    paint(painter, box, m_url, m_colorHex, m_fallback, loader());
}
