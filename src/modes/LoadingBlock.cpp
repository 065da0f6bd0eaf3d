/*
 * Stacks a spinner, a title and an optional second line, with setContent() as the one place that
 * writes the texts.
 */
#include "LoadingBlock.h"

#include "platform/Fonts.h"
#include "ui/Spinner.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"

#include <QBoxLayout>

using Weight = Fonts::Weight;

LoadingBlock::LoadingBlock(const QString& title, std::optional<QString> subtitle, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("loadingBlock"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 54, 20, 0);
    column->setSpacing(10);

    m_spinner = new Spinner(Spinner::ControlSize::small);
    m_spinner->setTint(Theme::accent());
    m_title = new TextLabel(QString(), Fonts::ui(11, Weight::medium), Theme::textSecondary());
    m_title->setAlignment(Qt::AlignHCenter);
    m_subtitle = new TextLabel(QString(), Fonts::ui(9), Theme::textTertiary());
    m_subtitle->setAlignment(Qt::AlignHCenter);

    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    column->addWidget(m_title, 0, Qt::AlignHCenter);
    column->addWidget(m_subtitle, 0, Qt::AlignHCenter);
    // Runs after the labels are in the column, since showing a label that has no parent would open
    // it as a window.
    setContent(title, std::move(subtitle));
}

void LoadingBlock::setContent(const QString& title, std::optional<QString> subtitle)
{
    m_title->setText(title);
    m_subtitle->setText(subtitle.value_or(QString()));
    // An empty string still counts as a subtitle and keeps its label shown; only nullopt hides it.
    m_subtitle->setVisible(subtitle.has_value());
}

QString LoadingBlock::title() const
{
    return m_title->text();
}

std::optional<QString> LoadingBlock::subtitle() const
{
    // isHidden() reads the label's own flag, so the answer is right even before the block is on
    // screen.
    if (m_subtitle->isHidden())
        return std::nullopt;
    return m_subtitle->text();
}
