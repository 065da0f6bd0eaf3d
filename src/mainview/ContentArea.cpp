/*
 * Stacks the first-load placeholder and the mode pages in one scrolling column and lets visibility
 * decide which is seen. showPage and showPlaceholder both end in select, which hides the widget on
 * show, shows the new one and returns to the top. Pages are held through guarded pointers, so one
 * deleted elsewhere reads as missing instead of dangling.
 */
#include "ContentArea.h"

#include "platform/Fonts.h"
#include "ui/QuietScrollArea.h"
#include "ui/Spinner.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"

#include <QScrollBar>
#include <QVBoxLayout>

FirstLoadPlaceholder::FirstLoadPlaceholder(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("content.placeholder"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 74, 0, 0);
    layout->setSpacing(10);
    m_spinner = new Spinner(Spinner::ControlSize::small);
    m_spinner->setTint(Theme::accent());
    m_label = new TextLabel(textFor(QString()), Fonts::ui(11, Fonts::Weight::medium), Theme::textSecondary());
    m_label->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_spinner, 0, Qt::AlignHCenter);
    layout->addWidget(m_label, 0, Qt::AlignHCenter);
}

QString FirstLoadPlaceholder::textFor(const QString& year)
{
    return QStringLiteral("正在获取 ") + year + QStringLiteral(" 赛程…");
}

void FirstLoadPlaceholder::setYearText(const QString& year)
{
    m_label->setText(textFor(year));
}

QString FirstLoadPlaceholder::text() const
{
    return m_label->text();
}

ContentArea::ContentArea(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("content"));
    m_column = new QWidget;
    m_layout = new QVBoxLayout(m_column);
    m_layout->setContentsMargins(0, 0, 0, 6);
    m_layout->setSpacing(0);
    m_placeholder = new FirstLoadPlaceholder;
    m_placeholder->hide();
    m_layout->addWidget(m_placeholder);
    // Short content sits at the top instead of being spread over the height.
    m_layout->addStretch(1);

    m_scroll = new QuietScrollArea(Qt::Vertical);
    m_scroll->setContent(m_column);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(m_scroll);
}

void ContentArea::setPage(DetailMode mode, QWidget* page)
{
    QPointer<QWidget> old = m_pages.value(mode);
    // Settled before the deletion below, which would clear both guarded pointers. The null check
    // matters too: with no old page and nothing on show, two nulls would compare equal.
    const bool wasCurrent = old && old == m_current;
    m_pages.insert(mode, page);
    if (page) {
        page->setAutoFillBackground(false);
        // An explicit hide keeps the layout from showing the page as soon as it is added; select
        // shows it later.
        page->hide();
        // Before the stretch, which stays last.
        m_layout->insertWidget(m_layout->count() - 1, page);
    }
    if (old) {
        if (wasCurrent)
            m_current = nullptr;
        delete old.data();
    }
    if (wasCurrent && page)
        select(page);
}

QWidget* ContentArea::page(DetailMode mode) const
{
    return m_pages.value(mode);
}

bool ContentArea::hasPage(DetailMode mode) const
{
    return !m_pages.value(mode).isNull();
}

QWidget* ContentArea::current() const
{
    return m_current;
}

void ContentArea::showPage(DetailMode mode)
{
    // A mode without a page gives null here, and select then leaves the area blank.
    m_placeholderShown = false;
    select(m_pages.value(mode));
}

void ContentArea::showPlaceholder(const QString& yearText)
{
    // Set before select, which returns early when the placeholder is already on show, so a new
    // year still reaches the label.
    m_placeholder->setYearText(yearText);
    m_placeholderShown = true;
    select(m_placeholder);
}

void ContentArea::select(QWidget* widget)
{
    if (widget == m_current)
        return;
    if (m_current)
        m_current->hide();
    m_current = widget;
    if (widget)
        widget->show();
    // Each mode starts at its top; store updates within a page keep the position.
    m_scroll->verticalScrollBar()->setValue(0);
}
