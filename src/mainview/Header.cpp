/*
 * Builds the top of the card and keeps it in step with the match store. The constructor creates
 * the widgets once; afterwards the connected store signals call sync(), which reads the store
 * again and changes only what differs. Clicks go the other way: settings is passed on as a signal
 * of the view, while refresh and pin call the store, and their buttons change only when sync()
 * next reads it. The view and the store are held by reference and must outlive the header.
 */
#include "Header.h"

#include "ContentView.h"
#include "feed/MatchStore.h"
#include "model/Format.h"
#include "modes/ModeStores.h"
#include "modes/ModeTable.h"
#include "platform/Fonts.h"
#include "ui/GlassIconButton.h"
#include "ui/LiveDot.h"
#include "ui/Paint.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

using Fonts::Design;
using Fonts::Weight;

namespace {

// Measured in sizeHint() and drawn in paintEvent(); both must use the same word and gap or the
// text would not fit its widget.
const QString kYearWord = QStringLiteral("赛季");
constexpr double kYearGap = 3;

// A row or column without margins.
template <class Layout> Layout* bare(QWidget* owner, int spacing)
{
    // A null owner leaves the layout without a parent; addLayout on another layout then takes it
    // over.
    auto* layout = new Layout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

// ---- LiveBadge ----

LiveBadge::LiveBadge(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("header.liveBadge"));
    setAttribute(Qt::WA_TranslucentBackground);
    // The fixed policy keeps the badge at its size hint, so the capsule hugs the text instead of
    // stretching with the row.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = bare<QHBoxLayout>(this, 3);
    row->setContentsMargins(5, 2, 5, 2);
    m_dot = new LiveDot(Theme::live(), 4, true);
    row->addWidget(m_dot, 0, Qt::AlignVCenter);
    m_label = new TextLabel(QString(), Fonts::ui(8, Weight::heavy), Theme::live());
    m_label->setObjectName(QStringLiteral("header.liveText"));
    row->addWidget(m_label, 0, Qt::AlignVCenter);
}

// Writes the text for any count and leaves visibility alone; Header::sync() calls it only for 1 or
// more. A count of 3 gives "LIVE 3".
void LiveBadge::setCount(qint64 count)
{
    const QString text = QStringLiteral("LIVE ") + QString::number(count);
    if (m_label->text() != text)
        m_label->setText(text);
}

QString LiveBadge::text() const
{
    return m_label->text();
}

// Paints only the capsule; the dot and the label are child widgets, which Qt draws on top of their
// parent.
void LiveBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Paint::withOpacity(Theme::live(), 0.13));
    painter.drawPath(Paint::capsule(QRectF(rect())));
}

// ---- YearRow ----

YearRow::YearRow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("header.year"));
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont YearRow::yearFont() const
{
    return Fonts::ui(23, Weight::heavy, Design::rounded, 0, this);
}

QFont YearRow::wordFont() const
{
    return Fonts::ui(8, Weight::bold, Design::standard, 0, this);
}

void YearRow::setYearText(const QString& year)
{
    if (year == m_year)
        return;
    m_year = year;
    // sizeHint() depends on the year text and the size policy is fixed, so without this call the
    // layout would keep the old width.
    updateGeometry();
    QWidget::update();
}

// The greater of the two ascents, so that neither text rises above the top edge, whichever font is
// taller.
double YearRow::baseline() const
{
    return std::max(QFontMetricsF(yearFont()).ascent(), QFontMetricsF(wordFont()).ascent());
}

// The width is year, gap and word; the height is the shared baseline plus the deeper descent. Both
// are rounded up so that a fraction of a pixel is not cut off: 70.2 becomes 71.
QSize YearRow::sizeHint() const
{
    const QFontMetricsF year(yearFont());
    const QFontMetricsF word(wordFont());
    const double width =
        Paint::textWidth(m_year, yearFont()) + kYearGap + Paint::textWidth(kYearWord, wordFont());
    const double height = baseline() + std::max(year.descent(), word.descent());
    return {int(std::ceil(width)), int(std::ceil(height))};
}

void YearRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const double base = baseline();
    // Trailing-aligned as the column is: the word ends at the right edge.
    const double wordWidth = Paint::textWidth(kYearWord, wordFont());
    const double yearWidth = Paint::textWidth(m_year, yearFont());
    // Positions count back from this edge. With a width of 80, a word 16 wide and a year 50 wide,
    // the word starts at 64 and the year at 80 - 16 - 3 - 50 = 11.
    const double right = width();
    painter.setFont(wordFont());
    painter.setPen(Theme::textTertiary());
    painter.drawText(QPointF(right - wordWidth, base), kYearWord);
    painter.setFont(yearFont());
    painter.setPen(Theme::accent());
    painter.drawText(QPointF(right - wordWidth - kYearGap - yearWidth, base), m_year);
}

// ---- Header ----

Header::Header(ContentView& view, QWidget* parent) : QWidget(parent), m_view(view), m_store(view.store())
{
    setObjectName(QStringLiteral("header"));
    setAttribute(Qt::WA_TranslucentBackground);

    auto* row = bare<QHBoxLayout>(this, 8);

    // Left: kicker, title, date line.
    auto* left = bare<QVBoxLayout>(nullptr, 4);
    auto* kicker = bare<QHBoxLayout>(nullptr, 6);
    kicker->addWidget(new LiveDot(Theme::accent(), 5, false), 0, Qt::AlignVCenter);
    auto* brand = new TextLabel(QStringLiteral("TALLYBIRD"),
                                Fonts::ui(8, Weight::heavy, Design::standard, 1.7), Theme::textSecondary());
    brand->setObjectName(QStringLiteral("header.kicker"));
    kicker->addWidget(brand, 0, Qt::AlignVCenter);
    m_badge = new LiveBadge;
    kicker->addWidget(m_badge, 0, Qt::AlignVCenter);
    kicker->addStretch(1);
    left->addLayout(kicker);

    auto* title = new TextLabel(QStringLiteral("云雀比分"), Fonts::ui(26, Weight::heavy, Design::rounded),
                                Theme::textPrimary());
    title->setObjectName(QStringLiteral("header.title"));
    left->addWidget(title);

    auto* dateLine = bare<QHBoxLayout>(nullptr, 5);
    const QFont dateFont = Fonts::ui(10, Weight::medium);
    m_date = new TextLabel(QString(), dateFont, Theme::textSecondary());
    m_date->setObjectName(QStringLiteral("header.date"));
    m_season = new TextLabel(QString(), dateFont, Theme::textSecondary());
    m_season->setObjectName(QStringLiteral("header.season"));
    dateLine->addWidget(m_date, 0, Qt::AlignVCenter);
    dateLine->addWidget(new TextLabel(QStringLiteral("·"), dateFont, Theme::textSecondary()), 0,
                        Qt::AlignVCenter);
    dateLine->addWidget(m_season, 0, Qt::AlignVCenter);
    dateLine->addStretch(1);
    left->addLayout(dateLine);
    row->addLayout(left);

    row->addStretch(1);

    // Right: the year over the three buttons, trailing.
    auto* right = bare<QVBoxLayout>(nullptr, 7);
    m_year = new YearRow;
    right->addWidget(m_year, 0, Qt::AlignRight);
    auto* buttons = bare<QHBoxLayout>(nullptr, 6);
    m_settings = new GlassIconButton(QStringLiteral("gearshape"));
    m_settings->setObjectName(QStringLiteral("header.settings"));
    m_settings->setToolTip(QStringLiteral("赛事管理"));
    m_refresh = new GlassIconButton(QStringLiteral("arrow.clockwise"));
    m_refresh->setObjectName(QStringLiteral("header.refresh"));
    m_pin = new GlassIconButton(QStringLiteral("pin"));
    m_pin->setObjectName(QStringLiteral("header.pin"));
    for (GlassIconButton* button : {m_settings, m_refresh, m_pin})
        buttons->addWidget(button, 0, Qt::AlignVCenter);
    right->addLayout(buttons);
    // setAlignment finds a layout only among the items already added, so it has to follow
    // addLayout.
    right->setAlignment(buttons, Qt::AlignRight);
    right->addStretch(1);
    row->addLayout(right);
    row->setAlignment(left, Qt::AlignTop);
    row->setAlignment(right, Qt::AlignTop);

    // The shell opens the settings; with nothing connected the click does nothing.
    connect(m_settings, &QAbstractButton::clicked, &m_view, &ContentView::settingsRequested);
    connect(m_refresh, &QAbstractButton::clicked, this, &Header::refresh);
    connect(m_pin, &QAbstractButton::clicked, this, &Header::togglePin);

    for (auto signal : {&MatchStore::nowChanged, &MatchStore::matchesChanged, &MatchStore::selectedIDChanged,
                        &MatchStore::hiddenCompetitionIDsChanged, &MatchStore::isLoadingChanged,
                        &MatchStore::isPinnedChanged})
        connect(&m_store, signal, this, &Header::sync);
    // Fills the labels, which start empty, and hides the badge when nothing is live.
    sync();
}

QString Header::dateText() const
{
    return m_date->text();
}

QString Header::seasonText() const
{
    return m_season->text();
}

void Header::sync()
{
    const auto setText = [](TextLabel* label, const QString& text) {
        if (label->text() != text)
            label->setText(text);
    };
    const qint64 live = m_store.liveCount();
    // The count is written before the badge is shown, so it does not appear with an old number. At
    // 0 the old text stays on the hidden badge.
    if (live >= 1)
        m_badge->setCount(live);
    if (m_badge->isVisibleTo(this) != (live >= 1))
        m_badge->setVisible(live >= 1);
    setText(m_date, Format::longDate(m_store.now()));
    setText(m_season, m_store.seasonLabel(m_store.selectedCompetition()));
    m_year->setYearText(m_store.yearText());
    if (m_refresh->rotating() != m_store.isLoading())
        m_refresh->setRotating(m_store.isLoading());
    const QString pin = m_store.isPinned() ? QStringLiteral("pin.fill") : QStringLiteral("pin");
    if (m_pin->systemName() != pin)
        m_pin->setSystemName(pin);
}

// The mode is read at the moment of the click, and a mode whose reloads list is empty refreshes
// the matches alone.
void Header::refresh()
{
    m_store.manualRefresh();
    const ModeStores& stores = m_view.modeStores();
    for (DetailFeed feed : ModeTable::spec(m_view.selectedMode()).reloads)
        stores.reload(feed);
}

// The button is not changed here; its symbol follows when the store's isPinnedChanged signal runs
// sync().
void Header::togglePin()
{
    m_store.setPinned(!m_store.isPinned());
}
