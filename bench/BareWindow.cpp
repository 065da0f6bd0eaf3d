// The baseline of the start-up benchmarks: a bare frameless Qt window of the widget's size that
// reports its first painted frame the way the widget does, then waits to be ended.
#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <cstdio>

namespace {

class BareWindow : public QWidget {
public:
    BareWindow() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint)
    {
        setFixedSize(400, 640);
        setAutoFillBackground(true);
        QPalette palette;
        palette.setColor(QPalette::Window, QColor(0x10, 0x1b, 0x1d));
        setPalette(palette);
    }

protected:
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
    bool m_painted = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    BareWindow window;
    window.show();
    return app.exec();
}
