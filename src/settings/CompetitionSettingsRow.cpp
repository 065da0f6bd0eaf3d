#include "CompetitionSettingsRow.h"

#include "CompetitionSelectButton.h"
#include "SymbolButton.h"
#include "VisibilityCheckBox.h"
#include "ui/Paint.h"
#include "ui/Theme.h"

#include <QBoxLayout>

CompetitionSettingsRow::CompetitionSettingsRow(const Competition& competition, QWidget* parent)
    : QWidget(parent), m_competition(competition)
{
    setObjectName(QStringLiteral("settingsRow:") + competition.id);
    setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 5, 10, 5);
    row->setSpacing(10);
    m_select = new CompetitionSelectButton(competition);
    row->addWidget(m_select, 0, Qt::AlignVCenter);
    // The spacer keeps at least 8, with the row's spacing on both sides.
    row->addSpacerItem(new QSpacerItem(10 + 8 + 10, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_star = new SymbolButton(QStringLiteral("star"), 12, Theme::textTertiary(), QSize(26, 22));
    m_star->setToolTip(QStringLiteral("设为默认赛事"));
    row->addWidget(m_star, 0, Qt::AlignVCenter);
    m_check = new VisibilityCheckBox;
    m_check->setChecked(true);
    row->addWidget(m_check, 0, Qt::AlignVCenter);

    connect(m_select, &QAbstractButton::clicked, this, &CompetitionSettingsRow::selectRequested);
    connect(m_star, &QAbstractButton::clicked, this, &CompetitionSettingsRow::defaultRequested);
    connect(m_check, &QAbstractButton::clicked, this, &CompetitionSettingsRow::visibilityRequested);
}

void CompetitionSettingsRow::setFlags(const Flags& flags)
{
    // The box is set back even when the flags did not change: a refused click flipped it.
    if (m_check->isChecked() != flags.visible)
        m_check->setChecked(flags.visible);
    if (m_check->isEnabled() != flags.checkEnabled)
        m_check->setEnabled(flags.checkEnabled);
    if (flags == m_flags)
        return;
    const bool repaint = flags.selected != m_flags.selected;
    m_flags = flags;
    m_select->setCurrent(flags.selected);
    setProperty("selected", flags.selected);
    m_star->setSymbol(flags.isDefault ? QStringLiteral("star.fill") : QStringLiteral("star"),
                      flags.isDefault ? Theme::accent() : Theme::textTertiary());
    m_star->setToolTip(flags.isDefault ? QStringLiteral("当前默认赛事") : QStringLiteral("设为默认赛事"));
    if (repaint && parentWidget())
        parentWidget()->update();
}

QColor CompetitionSettingsRow::background() const
{
    return m_flags.selected ? Paint::withOpacity(Theme::accent(), 0.08) : Paint::white(0.025);
}
