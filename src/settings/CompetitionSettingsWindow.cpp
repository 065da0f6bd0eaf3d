#include "CompetitionSettingsWindow.h"

#include "CompetitionSettingsView.h"
#include "platform/DarkPalette.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

CompetitionSettingsWindow::CompetitionSettingsWindow(MatchStore& store, std::shared_ptr<QSettings> settings,
                                                     QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("competitionSettingsWindow"));
    setWindowTitle(CompetitionSettingsView::titleText());
    setModal(false);
    setSizeGripEnabled(false);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    m_view = new CompetitionSettingsView(store, std::move(settings));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    // The dark look of the program's menus and tool tips, on one style whatever the desktop's.
    DarkPalette::apply(this);

    setMinimumSize(kMinimumWidth, kMinimumHeight);
    resize(kWidth, kHeight);
}

void CompetitionSettingsWindow::showAndRaise()
{
    if (!m_placed) {
        m_placed = true;
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame(QPoint(0, 0), size());
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    show();
    raise();
    activateWindow();
}
