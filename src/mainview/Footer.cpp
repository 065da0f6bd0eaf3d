/*
 * Paints a status dot and lays out a line of text, a credit and a spinner, all fed from the match
 * store. The connected store signals all lead to sync(), which reads the current values afresh and
 * touches only the widgets whose value differs. The store is held by reference and must outlive
 * the footer.
 */
#include "Footer.h"

#include "feed/MatchStore.h"
#include "platform/Fonts.h"
#include "ui/Paint.h"
#include "ui/Spinner.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"

#include <QBoxLayout>
#include <QPainter>

using Fonts::Design;
using Fonts::Weight;

StatusDot::StatusDot(QWidget* parent) : QWidget(parent), m_color(Theme::accent())
{
    setObjectName(QStringLiteral("footer.dot"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Clicks and hovers pass through the dot to whatever lies under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(kSize, kSize);
}

void StatusDot::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void StatusDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawEllipse(QRectF(rect()));
}

Footer::Footer(MatchStore& store, QWidget* parent) : QWidget(parent), m_store(store)
{
    setObjectName(QStringLiteral("footer"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);

    m_dot = new StatusDot;
    row->addWidget(m_dot, 0, Qt::AlignVCenter);
    m_text = new TextLabel(QString(), Fonts::ui(9, Weight::medium), Theme::textTertiary());
    m_text->setObjectName(QStringLiteral("footer.text"));
    row->addWidget(m_text, 0, Qt::AlignVCenter);
    row->addStretch(1);
    auto* source = new TextLabel(QStringLiteral("ESPN"), Fonts::ui(8, Weight::heavy, Design::standard, 0.6),
                                 Paint::withOpacity(Theme::textTertiary(), 0.55));
    source->setObjectName(QStringLiteral("footer.source"));
    row->addWidget(source, 0, Qt::AlignVCenter);
    m_spinner = new Spinner(Spinner::ControlSize::mini);
    m_spinner->setObjectName(QStringLiteral("footer.spinner"));
    m_spinner->setScale(0.55);
    m_spinner->setFrame(QSize(12, 12));
    row->addWidget(m_spinner, 0, Qt::AlignVCenter);

    // One loop can connect these signals only because they share one member pointer type; a signal
    // with other arguments needs its own connect.
    for (auto signal : {&MatchStore::nowChanged, &MatchStore::matchesChanged, &MatchStore::selectedIDChanged,
                        &MatchStore::hiddenCompetitionIDsChanged, &MatchStore::isLoadingChanged,
                        &MatchStore::lastUpdatedChanged, &MatchStore::errorMessageChanged})
        connect(&m_store, signal, this, &Footer::sync);
    // No connected signal has run yet, so this fills the empty text and sets the first colour and
    // spinner state.
    sync();
}

QColor Footer::footerColor(const MatchStore& store)
{
    if (store.errorMessage())
        return Theme::warning();
    if (store.hasLive())
        return Theme::live();
    return Theme::accent();
}

QString Footer::text() const
{
    return m_text->text();
}

void Footer::sync()
{
    m_dot->setColor(footerColor(m_store));
    const QString text = m_store.footerText();
    if (m_text->text() != text)
        m_text->setText(text);
    // isVisibleTo asks whether the spinner would show if the footer did, so the test also works
    // while the window is hidden; isVisible would be false then in any case.
    if (m_spinner->isVisibleTo(this) != m_store.isLoading())
        m_spinner->setVisible(m_store.isLoading());
}
