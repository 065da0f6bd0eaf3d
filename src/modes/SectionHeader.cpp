/*
 * Creates all parts of a header row up front and shows the optional ones on demand, so the setters
 * change text and visibility but not the layout. The title's look depends on both the tracking and
 * the live flag, so their setters store the value and then call restyleTitle. A click on the
 * reload button runs whatever action is stored at that moment.
 */
#include "SectionHeader.h"

#include "ReloadButton.h"
#include "platform/Fonts.h"
#include "ui/LiveDot.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"

#include <QBoxLayout>

using Weight = Fonts::Weight;

SectionHeader::SectionHeader(const QString& title, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sectionHeader"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 12, 0, 2);
    row->setSpacing(6);

    m_dot = new LiveDot(Theme::live(), 5, true);
    m_dot->hide();
    // The default font is a placeholder; restyleTitle sets the real one at the end of the
    // constructor.
    m_title = new TextLabel(title, QFont(), Theme::textSecondary());
    m_count = new TextLabel(QString(), Fonts::ui(9, Weight::bold), Theme::textTertiary());
    m_count->setObjectName(QStringLiteral("sectionCount"));
    m_count->hide();
    m_detail = new TextLabel(QString(), Fonts::ui(9, Weight::medium), Theme::textTertiary());
    m_detail->setObjectName(QStringLiteral("sectionDetail"));
    m_detail->hide();
    m_reload = new ReloadButton;
    m_reload->hide();
    connect(m_reload, &QAbstractButton::clicked, this, [this] {
        // The action is looked up at the click, so setReloadAction can replace it without a new
        // connection. Calling an empty std::function would throw, hence the test.
        if (m_action)
            m_action();
    });

    row->addWidget(m_dot, 0, Qt::AlignVCenter);
    row->addWidget(m_title, 0, Qt::AlignVCenter);
    row->addWidget(m_count, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(m_detail, 0, Qt::AlignVCenter);
    row->addWidget(m_reload, 0, Qt::AlignVCenter);
    restyleTitle();
}

void SectionHeader::restyleTitle()
{
    m_title->setFont(Fonts::ui(10, Weight::heavy, Fonts::Design::standard, m_tracking));
    m_title->setColor(m_live ? Theme::live() : Theme::textSecondary());
}

void SectionHeader::setTitle(const QString& title)
{
    m_title->setText(title);
}

QString SectionHeader::title() const
{
    return m_title->text();
}

void SectionHeader::setTracking(double tracking)
{
    m_tracking = tracking;
    restyleTitle();
}

void SectionHeader::setLive(bool live)
{
    m_live = live;
    m_dot->setVisible(live);
    restyleTitle();
}

void SectionHeader::setCount(std::optional<qsizetype> count)
{
    // Zero is a count like others and shows "0"; only nullopt hides the label, which then keeps
    // its old text unseen.
    if (count)
        m_count->setText(QString::number(*count));
    m_count->setVisible(count.has_value());
}

void SectionHeader::setDetail(std::optional<QString> text)
{
    if (text)
        m_detail->setText(*text);
    // Visibility follows the presence of a value, not its length, so an empty string still leaves
    // the label visible.
    m_detail->setVisible(text.has_value());
}

void SectionHeader::setReloadAction(std::function<void()> action)
{
    m_action = std::move(action);
    // Tests the member, because the parameter has been moved from and its state is no longer
    // specified.
    m_reload->setVisible(bool(m_action));
}
