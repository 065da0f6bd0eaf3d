/*
 * Stacks a symbol, a title and a wrapping explanation in one column and lets a page swap all three
 * later without building new widgets. The constructor makes the children and hands them to the
 * column; setContent and the getters then go straight to those children, so no second copy of the
 * texts is kept.
 */
#include "ModeEmpty.h"

#include "platform/Fonts.h"
#include "ui/SymbolView.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"

#include <QBoxLayout>

using Weight = Fonts::Weight;

ModeEmpty::ModeEmpty(const QString& icon, const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("modeEmpty"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Built on this widget, the layout makes it the parent of everything added below, so the
    // children need no deletion of their own.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 50, 20, 0);
    column->setSpacing(7);

    m_icon = new SymbolView(icon, 26, Theme::textTertiary());
    m_title = new TextLabel(title, Fonts::ui(11, Weight::semibold), Theme::textSecondary());
    m_title->setAlignment(Qt::AlignHCenter);
    m_subtitle = new TextLabel(subtitle, Fonts::ui(9), Theme::textTertiary());
    m_subtitle->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_subtitle->setWordWrap(true);

    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    column->addWidget(m_title, 0, Qt::AlignHCenter);
    // Full width, so a long explanation wraps within the side paddings.
    column->addWidget(m_subtitle);
}

void ModeEmpty::setContent(const QString& icon, const QString& title, const QString& subtitle)
{
    m_icon->setName(icon);
    m_title->setText(title);
    m_subtitle->setText(subtitle);
}

QString ModeEmpty::icon() const
{
    return m_icon->name();
}

QString ModeEmpty::title() const
{
    return m_title->text();
}

QString ModeEmpty::subtitle() const
{
    return m_subtitle->text();
}
