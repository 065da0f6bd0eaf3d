#pragma once
#include <QPoint>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>

class QSettings;

// The borderless widget window: 400 × 640, translucent, without title bar or taskbar entry,
// dragged by its background, kept on all desktops. Pinned, it stays above other windows;
// unpinned, it stays below them, just above the desktop. Its position is saved under
// "ScorelarkWindow" whenever it moves.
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
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void writeStatesBeforeMap();
    void savePosition();
    bool positionIsKnown() const;

    bool m_pinned;
    const bool m_x11;
    std::shared_ptr<QSettings> m_settings;
    QWidget* m_content = nullptr;
    QTimer m_saveTimer;
    bool m_painted = false;
    // Where the press grabbed the window, while it is dragged without the window manager's help.
    std::optional<QPoint> m_dragOffset;
};
