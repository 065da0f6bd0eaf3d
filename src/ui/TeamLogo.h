#pragma once
#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>

class ImageLoader;
class QPainter;

// A club or country logo of `size` by `size`: the remote image, scaled to fit, once it has
// loaded; until then, when it fails, and when there is no loadable address, a circle in the
// team's colour at half opacity with the first character of `fallback`.
class TeamLogo : public QWidget {
    Q_OBJECT
public:
    TeamLogo(std::optional<QString> url, std::optional<QString> colorHex, QString fallback, double size,
             QWidget* parent = nullptr);

    void setLogo(std::optional<QString> url, std::optional<QString> colorHex, QString fallback);
    void setLogoSize(double size);
    // The loader to ask (tests); the shared one otherwise.
    void setLoader(ImageLoader* loader);

    const std::optional<QString>& url() const { return m_url; }
    double logoSize() const { return m_size; }
    // True when the image is on show rather than the circle.
    bool showsImage() const;

    // The circle's fill: the team colour, or grey-blue 6B7280 when there is none, at 0.5.
    static QColor fallbackColor(const std::optional<QString>& colorHex);
    // The first user-perceived character of `fallback` (a whole flag or accented letter);
    // empty for an empty text.
    static QString initial(const QString& fallback);
    // The initial's font size for a logo of `size`.
    static double initialFontSize(double size) { return size * 0.48; }

    // Draws a logo into `rect` (rows that paint themselves use this). Asks the loader for
    // the image, which starts its load when needed.
    static void paint(QPainter& painter, const QRectF& rect, const std::optional<QString>& url,
                      const std::optional<QString>& colorHex, const QString& fallback, ImageLoader& loader);
    static void paintFallback(QPainter& painter, const QRectF& rect, const std::optional<QString>& colorHex,
                              const QString& fallback);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ImageLoader& loader() const;
    void watch();

    std::optional<QString> m_url;
    std::optional<QString> m_colorHex;
    QString m_fallback;
    double m_size;
    ImageLoader* m_loader = nullptr;
    QMetaObject::Connection m_loaded;
};
