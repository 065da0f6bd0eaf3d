#include "WidgetWindow.h"

#include "WindowPlacement.h"
#include "WindowShape.h"
#include "X11Compositor.h"
#include "X11Shape.h"
#include "X11WindowState.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPlatformSurfaceEvent>
#include <QScreen>
#include <QSettings>
#include <QStyleHints>
#include <QWindow>
#include <utility>

namespace {

// Moves end in a burst while the window is dragged; the position is written once it rests.
constexpr int saveDelayMs = 250;

const QByteArray above = "_NET_WM_STATE_ABOVE";
const QByteArray below = "_NET_WM_STATE_BELOW";
// The older name of "above" that Qt also sets; cleared with it.
const QByteArray staysOnTop = "_NET_WM_STATE_STAYS_ON_TOP";

Qt::WindowFlags baseFlags()
{
    return Qt::Tool | Qt::FramelessWindowHint;
}

Qt::WindowFlags levelHint(bool pinned)
{
    return pinned ? Qt::WindowStaysOnTopHint : Qt::WindowStaysOnBottomHint;
}

QList<QRect> availableAreas()
{
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return areas;
}

std::optional<QRect> primaryArea()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry();
    return std::nullopt;
}

} // namespace

WidgetWindow::WidgetWindow(bool pinned, std::shared_ptr<QSettings> settings, QWidget* parent)
    // On X11 the level lives in _NET_WM_STATE alone, so Qt's flags never have to change.
    : QWidget(parent, X11WindowState::isAvailable() ? baseFlags() : baseFlags() | levelHint(pinned)),
      m_pinned(pinned), m_x11(X11WindowState::isAvailable()), m_settings(std::move(settings))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(widgetSize);
    setWindowTitle(QStringLiteral("云雀比分"));
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(saveDelayMs);
    connect(&m_saveTimer, &QTimer::timeout, this, &WidgetWindow::savePosition);
    // Screens report a change in several signals at once; the place is looked at once they are in.
    m_screenCheck.setSingleShot(true);
    m_screenCheck.setInterval(0);
    connect(&m_screenCheck, &QTimer::timeout, this, &WidgetWindow::keepOnScreens);
    for (QScreen* screen : QGuiApplication::screens())
        watchScreen(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watchScreen(screen);
        m_screenCheck.start();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, &m_screenCheck, qOverload<>(&QTimer::start));
    // The native window exists from here on, so its state can be written before the first map.
    winId();
    if (m_x11) {
        m_compositor = new X11Compositor(windowHandle()->winId(), this);
        connect(m_compositor, &X11Compositor::runningChanged, this, &WidgetWindow::updateShape);
        // Qt may make the native window anew (on another screen, say); each new one is cut too.
        windowHandle()->installEventFilter(this);
        // Another screen may have another pixel ratio.
        connect(windowHandle(), &QWindow::screenChanged, this, &WidgetWindow::updateShape);
    }
}

WidgetWindow::~WidgetWindow()
{
    if (m_saveTimer.isActive())
        savePosition();
}

void WidgetWindow::setContent(QWidget* content)
{
    if (m_content) {
        m_content->removeEventFilter(this);
        m_content->deleteLater();
    }
    m_content = content;
    if (!content)
        return;
    content->setParent(this);
    content->setGeometry(QRect(QPoint(0, 0), widgetSize));
    content->installEventFilter(this);
    content->show();
}

void WidgetWindow::setPinned(bool pinned)
{
    m_pinned = pinned;
    if (m_x11) {
        // A hidden window gets its state written in showEvent, before it is mapped again.
        if (isVisible()) {
            X11WindowState::request(windowHandle()->winId(), {pinned ? above : below},
                                    pinned ? QList<QByteArray>{below} : QList<QByteArray>{above, staysOnTop});
        }
        return;
    }
    // Elsewhere through Qt's hints; changing them hides the window.
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, pinned);
    setWindowFlag(Qt::WindowStaysOnBottomHint, !pinned);
    if (visible)
        show();
}

void WidgetWindow::setCornerRadius(double radius)
{
    m_cornerRadius = radius;
    updateShape();
}

void WidgetWindow::updateShape()
{
    if (!m_compositor)
        return;
    const qreal ratio = windowHandle()->devicePixelRatio();
    const Shape shape{m_cornerRadius > 0 && !m_compositor->isRunning(), (QSizeF(size()) * ratio).toSize(),
                      m_cornerRadius * ratio};
    if (m_shape == shape)
        return;
    m_shape = shape;
    const WId id = windowHandle()->winId();
    if (shape.cut)
        X11Shape::set(id, WindowShape::roundedRect(shape.size, shape.radius));
    else
        X11Shape::clear(id);
}

void WidgetWindow::restorePosition()
{
    if (const auto position =
            WindowPlacement::startPosition(savedPosition(), widgetSize, availableAreas(), primaryArea()))
        move(*position);
}

void WidgetWindow::watchScreen(QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, &m_screenCheck, qOverload<>(&QTimer::start));
    connect(screen, &QScreen::availableGeometryChanged, &m_screenCheck, qOverload<>(&QTimer::start));
}

void WidgetWindow::keepOnScreens()
{
    // A screen that shrank or went away can leave the window (almost) out of sight: it then goes
    // where a start would put it, by the same rule.
    if (!positionIsKnown())
        return;
    const auto position = WindowPlacement::startPosition(pos(), size(), availableAreas(), primaryArea());
    if (position && *position != pos())
        move(*position);
}

std::optional<QPoint> WidgetWindow::savedPosition() const
{
    if (!m_settings)
        return std::nullopt;
    const QVariant value = m_settings->value(frameName);
    if (value.typeId() != QMetaType::QPoint)
        return std::nullopt;
    return value.toPoint();
}

void WidgetWindow::orderFront()
{
    show();
    raise();
}

bool WidgetWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (m_x11 && watched == windowHandle() && event->type() == QEvent::PlatformSurface &&
        static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
            QPlatformSurfaceEvent::SurfaceCreated) {
        // A new native window starts without an outline, whatever the last one had.
        m_shape.reset();
        updateShape();
    }
    if (watched == m_content && event->type() == QEvent::Paint && !m_painted) {
        m_painted = true;
        // Queued, so the frame has been flushed to the screen by then.
        QMetaObject::invokeMethod(this, &WidgetWindow::firstFramePainted, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void WidgetWindow::showEvent(QShowEvent* event)
{
    // Sent before Qt maps the window; the window manager drops the state list while it is hidden.
    if (m_x11 && !event->spontaneous()) {
        writeStatesBeforeMap();
        updateShape();
    }
    QWidget::showEvent(event);
}

void WidgetWindow::closeEvent(QCloseEvent* event)
{
    // The widget has no close: one from the window manager (Alt+F4, a pager) is refused, and the
    // tray menu hides and shows it. Qt's own closes, as on quitting, are not spontaneous.
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void WidgetWindow::writeStatesBeforeMap()
{
    X11WindowState::setAllDesktopsBeforeMap(windowHandle()->winId());
    X11WindowState::setBeforeMap(windowHandle()->winId(),
                                 {m_pinned ? above : below, "_NET_WM_STATE_SKIP_TASKBAR",
                                  "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_STICKY"},
                                 {above, below, staysOnTop});
}

void WidgetWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (positionIsKnown())
        m_saveTimer.start();
}

bool WidgetWindow::positionIsKnown() const
{
    // Wayland keeps window positions from the application.
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void WidgetWindow::savePosition()
{
    m_saveTimer.stop();
    // Kept when the next start would put it back here; a window pushed (almost) off the screens
    // keeps its last good place. Judged on the window's own size, as the start does: the frame's
    // comes from the window manager and can be wrong for a moment (openbox's is 1 x 1 while it
    // takes the window in), and no move follows to save the place again.
    if (m_settings && WindowPlacement::isFrameVisible(pos(), size(), availableAreas()))
        m_settings->setValue(frameName, pos());
}

void WidgetWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    // The move waits until the pointer travels with the button held. Handed to the window
    // manager at once, a press that is released before it takes over (a tap, a synthetic
    // click) leaves it moving the window with the button up, until the next click.
    m_pressAt = event->globalPosition().toPoint();
    m_dragOffset.reset();
}

void WidgetWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || (!m_pressAt && !m_dragOffset)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    event->accept();
    const QPoint at = event->globalPosition().toPoint();
    if (m_dragOffset) {
        move(at - *m_dragOffset);
        return;
    }
    if ((at - *m_pressAt).manhattanLength() < QGuiApplication::styleHints()->startDragDistance())
        return;
    const QPoint pressAt = *std::exchange(m_pressAt, std::nullopt);
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    // Without the window manager's help the window follows the pointer itself, held where the
    // press grabbed it.
    m_dragOffset = pressAt - frameGeometry().topLeft();
    move(at - *m_dragOffset);
}

void WidgetWindow::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressAt.reset();
    m_dragOffset.reset();
    QWidget::mouseReleaseEvent(event);
}

void WidgetWindow::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    emit contextMenuRequested(event->globalPos());
}
