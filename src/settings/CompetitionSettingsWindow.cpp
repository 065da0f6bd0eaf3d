#include "CompetitionSettingsWindow.h"

#include "CompetitionSettingsView.h"
#include "ui/Theme.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QVBoxLayout>

namespace {

// Dark colours for the few standard controls (push buttons, field, scroll bar, tool tips),
// on the same style whatever the desktop's.
QPalette darkPalette()
{
    const QColor window = QColor::fromRgbF(0.055f, 0.075f, 0.065f, 1.0f);
    const QColor button(0x2B, 0x31, 0x2E);
    const QColor text = Theme::textPrimary();
    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, QColor(0x16, 0x1C, 0x19));
    p.setColor(QPalette::AlternateBase, QColor(0x1C, 0x22, 0x1F));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::PlaceholderText, Theme::textTertiary());
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, Theme::accent());
    p.setColor(QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::ToolTipBase, QColor(0x25, 0x2B, 0x28));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Light, button.lighter(130));
    p.setColor(QPalette::Midlight, button.lighter(115));
    p.setColor(QPalette::Mid, button.darker(120));
    p.setColor(QPalette::Dark, button.darker(150));
    p.setColor(QPalette::Shadow, Qt::black);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, Theme::textTertiary());
    p.setColor(QPalette::Disabled, QPalette::Button, window.lighter(120));
    return p;
}

} // namespace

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

    // One style for every control inside, whatever the desktop's.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        fusion->setParent(this);
        setStyle(fusion);
        for (QWidget* child : findChildren<QWidget*>())
            child->setStyle(fusion);
    }
    setPalette(darkPalette());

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
