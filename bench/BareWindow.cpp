// The baseline of the start-up benchmarks: a bare frameless Qt window of the widget's size with a
// tray icon, as the widget has one, that reports its first painted frame the way the widget does,
// then waits to be ended. With --text it also draws one line of Chinese with a flag in the
// widget's font families: the least any window showing the widget's texts pays for its fonts.
#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QWidget>
#include <cstdio>

namespace {

class BareWindow : public QWidget {
public:
    explicit BareWindow(bool text) : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint), m_text(text)
    {
        setFixedSize(400, 640);
        setAutoFillBackground(true);
        QPalette palette;
        palette.setColor(QPalette::Window, QColor(0x10, 0x1b, 0x1d));
        setPalette(palette);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_text)
            return;
        QFont font;
        font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC"),
                          QStringLiteral("Noto Color Emoji")});
        font.setPixelSize(13);
        QPainter painter(this);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(16, 40, QStringLiteral("云雀比分 12月17日 星期四 \U0001F1E9\U0001F1EA 德甲"));
    }

    bool event(QEvent* event) override
    {
        const bool result = QWidget::event(event);
        if (event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            QMetaObject::invokeMethod(
                this,
                [] {
                    std::fputs("first-frame\n", stdout);
                    std::fflush(stdout);
                },
                Qt::QueuedConnection);
        }
        return result;
    }

private:
    bool m_text;
    bool m_painted = false;
};

QIcon trayIcon()
{
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(0.34f, 0.92f, 0.60f));
        painter.drawEllipse(QRectF(1, 1, size - 2, size - 2));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    BareWindow window(app.arguments().contains(QStringLiteral("--text")));
    QSystemTrayIcon tray(trayIcon());
    tray.setToolTip(QStringLiteral("bare"));
    tray.show();
    window.show();
    return app.exec();
}
