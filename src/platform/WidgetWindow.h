#pragma once
#include <QPoint>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>

class QScreen;
class QSettings;
class X11Compositor;

// The borderless widget window: 400 × 640, translucent, without title bar or taskbar entry,
// dragged by its background, kept on all desktops. Pinned, it stays above other windows;
// unpinned, it stays below them, just above the desktop. Its position is saved under
// "ScorelarkWindow" whenever it comes to rest on the screens; screens that change under it so that
// too little of it shows put it back top-right, as on a first start. It refuses the window
// manager's close (Alt+F4): the tray menu hides and shows it.
//
// Translucency needs a compositing manager on X11. While none runs, the window is cut to the
// rounded rectangle of its content (setCornerRadius), so the corners show what lies beneath
// instead of black; the cut follows a compositor starting or ending.
class WidgetWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize widgetSize{400, 640};
    // The settings key of the saved position.
    static inline const QString frameName = QStringLiteral("ScorelarkWindow");

    WidgetWindow(bool pinned, std::shared_ptr<QSettings> settings, QWidget* parent = nullptr);
    ~WidgetWindow() override;

    // The view that fills the window; the window takes it over.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }

    // The corner radius of the content's card; 0 (the default) leaves the window rectangular.
    void setCornerRadius(double radius);
    double cornerRadius() const { return m_cornerRadius; }

    // The window level; a hidden window takes it when it is shown again.
    void setPinned(bool pinned);
    bool isPinned() const { return m_pinned; }

    // Moves the window to its saved position when at least 81 × 81 of it lies on a screen's
    // available area, else 24 inside the top-right corner of the primary screen's.
    void restorePosition();
    std::optional<QPoint> savedPosition() const;

    // Shows the window and raises it within its level, without activating it.
    void orderFront();

signals:
    // A right click on the window that none of its views took.
    void contextMenuRequested(const QPoint& globalPos);
    // Once, after the window painted its first frame.
    void firstFramePainted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void writeStatesBeforeMap();
    void savePosition();
    bool positionIsKnown() const;
    void watchScreen(QScreen* screen);
    void keepOnScreens();
    void updateShape();

    bool m_pinned;
    const bool m_x11;
    std::shared_ptr<QSettings> m_settings;
    QWidget* m_content = nullptr;
    QTimer m_saveTimer;
    QTimer m_screenCheck;
    bool m_painted = false;
    double m_cornerRadius = 0;
    // Set on X11 only.
    X11Compositor* m_compositor = nullptr;
    // The outline last given to the current native window: whether cut, and at which size and
    // radius in device pixels.
    struct Shape {
        bool cut;
        QSize size;
        double radius;
        bool operator==(const Shape&) const = default;
    };
    std::optional<Shape> m_shape;
    // Where the left button went down on the background, until the pointer travels far enough
    // for a move.
    std::optional<QPoint> m_pressAt;
    // Where the press grabbed the window, while it is dragged without the window manager's help.
    std::optional<QPoint> m_dragOffset;
};
