/*
 * Supplies the building blocks of the mode pages: header texts, a section header, empty and
 * loading states, and the match list. The text helpers read the store's selection, and
 * MatchSection feeds their results to its SectionHeader. Optional parts are created once and then
 * shown or hidden, so setters never rebuild a widget. MatchSection reuses rows by match id and
 * lays them out again only when their sequence changes.
 */
#include "ModeBlocks.h"

#include "feed/MatchStore.h"
#include "platform/Fonts.h"
#include "platform/Symbols.h"
#include "ui/LiveDot.h"
#include "ui/MatchRow.h"
#include "ui/Separator.h"
#include "ui/Spinner.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"

#include <QBoxLayout>
#include <QMultiHash>
#include <QPainter>
#include <QSet>
#include <cmath>

using Weight = Fonts::Weight;

namespace ModeBlocks {

// Three cases: no selected ID gives true, a selected tournament gives true, and any other selected
// competition gives false. An ID with no matching competition also gives false.
bool showLeague(const std::optional<QString>& selectedID, const std::optional<Competition>& selected)
{
    if (!selectedID)
        return true;
    return selected && selected->kind == Competition::Kind::tournament;
}

bool showLeague(const MatchStore& store)
{
    return showLeague(store.selectedID(), store.selectedCompetition());
}

// The round is used only when the matches agree on one. Rounds R1, R1 give the name and R1; R1,
// R2, or no round at all, fall back to the year for a tournament and the season label otherwise.
QString sectionSubtitle(const Competition& competition, const QList<Match>& matches, const QString& yearText,
                        const QString& seasonLabel)
{
    QSet<QString> rounds;
    for (const Match& match : matches) {
        // Matches without a round are ignored rather than counted as different, so one named round
        // among them is still used.
        if (match.round)
            rounds.insert(*match.round);
    }
    if (rounds.size() == 1)
        return competition.name + kJoin + *rounds.constBegin();
    if (competition.kind == Competition::Kind::tournament)
        return competition.name + kJoin + yearText;
    return competition.name + kJoin + seasonLabel;
}

QString sectionSubtitle(const MatchStore& store, const Competition& competition, const QList<Match>& matches)
{
    return sectionSubtitle(competition, matches, store.yearText(), store.seasonLabel(competition));
}

// Takes the standings season label, not the seasonLabel() used for match sections, and gives
// nullopt when no competition is selected.
std::optional<QString> competitionSeasonText(const MatchStore& store)
{
    const std::optional<Competition> selected = store.selectedCompetition();
    if (!selected)
        return std::nullopt;
    return selected->name + kJoin + store.standingsSeasonLabel(*selected);
}

} // namespace ModeBlocks

namespace {

// A symbol of the icon font, centred in a square box; its name is kept as the "symbol"
// property so tests can check meaning rather than glyphs.
class SymbolView : public QWidget {
public:
    SymbolView(const QString& name, double px, const QColor& color, QWidget* parent = nullptr)
        : QWidget(parent), m_px(px), m_color(color)
    {
        // Mouse events pass through to whatever lies under the icon.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Rounded up so the box is never smaller than the scaled symbol: 32.5 would give 33.
        const int edge = int(std::ceil(px * Symbols::kSizeFactor));
        setFixedSize(edge, edge);
        setName(name);
    }

    void setName(const QString& name)
    {
        // The property is the only store of the name: paintEvent() and ModeEmpty::icon() both read
        // it, so update() is all a change needs.
        setProperty("symbol", name);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        Symbols::paint(painter, QRectF(rect()), property("symbol").toString(), m_px, m_color);
    }

private:
    double m_px;
    QColor m_color;
};

} // namespace

// ReloadButton

ReloadButton::ReloadButton(QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("reloadButton"));
    setProperty("symbol", QStringLiteral("arrow.clockwise"));
    setCursor(Qt::PointingHandCursor);
    // A click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    // Fixed in both directions, so a layout gives the button exactly its sizeHint().
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ReloadButton::sizeHint() const
{
    const int edge = int(std::ceil(kSymbolSize * Symbols::kSizeFactor));
    return {edge, edge};
}

void ReloadButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Painting uses this literal and not the "symbol" property, so the two names must be changed
    // together.
    Symbols::paint(painter, QRectF(rect()), QStringLiteral("arrow.clockwise"), kSymbolSize,
                   Theme::textTertiary());
}

// SectionHeader

SectionHeader::SectionHeader(const QString& title, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sectionHeader"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 12, 0, 2);
    row->setSpacing(6);

    m_dot = new LiveDot(Theme::live(), 5, true);
    // A hidden widget takes neither room nor spacing in the row, so without the dot the title
    // starts at the leading edge.
    m_dot->hide();
    // The font and colour here are placeholders; restyleTitle() sets the real ones at the end of
    // the constructor.
    m_title = new TextLabel(title, QFont(), Theme::textSecondary());
    m_count = new TextLabel(QString(), Fonts::ui(9, Weight::bold), Theme::textTertiary());
    m_count->setObjectName(QStringLiteral("sectionCount"));
    m_count->hide();
    m_detail = new TextLabel(QString(), Fonts::ui(9, Weight::medium), Theme::textTertiary());
    m_detail->setObjectName(QStringLiteral("sectionDetail"));
    m_detail->hide();
    m_reload = new ReloadButton;
    m_reload->hide();
    // The action is looked up at click time, so setReloadAction() can replace it without
    // connecting again.
    connect(m_reload, &QAbstractButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });

    row->addWidget(m_dot, 0, Qt::AlignVCenter);
    row->addWidget(m_title, 0, Qt::AlignVCenter);
    row->addWidget(m_count, 0, Qt::AlignVCenter);
    // The stretch pushes the detail text and the reload button to the trailing edge.
    row->addStretch(1);
    row->addWidget(m_detail, 0, Qt::AlignVCenter);
    row->addWidget(m_reload, 0, Qt::AlignVCenter);
    restyleTitle();
}

// The title's look depends on both m_tracking and m_live, so each setter stores its value and
// comes here instead of styling the label itself.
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

// Zero is a count and shows "0"; only nullopt hides the label, whose old text then stays unseen.
void SectionHeader::setCount(std::optional<qsizetype> count)
{
    if (count)
        m_count->setText(QString::number(*count));
    m_count->setVisible(count.has_value());
}

// As with the count, only nullopt hides the label, not an empty string.
void SectionHeader::setDetail(std::optional<QString> text)
{
    if (text)
        m_detail->setText(*text);
    m_detail->setVisible(text.has_value());
}

void SectionHeader::setReloadAction(std::function<void()> action)
{
    m_action = std::move(action);
    // An empty function converts to false, so clearing the action also hides the button.
    m_reload->setVisible(bool(m_action));
}

// ModeEmpty

ModeEmpty::ModeEmpty(const QString& icon, const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("modeEmpty"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 50, 20, 0);
    column->setSpacing(7);

    m_icon = new SymbolView(icon, 26, Theme::textTertiary());
    m_title = new TextLabel(title, Fonts::ui(11, Weight::semibold), Theme::textSecondary());
    m_title->setAlignment(Qt::AlignHCenter);
    m_subtitle = new TextLabel(subtitle, Fonts::ui(9), Theme::textTertiary());
    // Aligned within the label, because the label itself spans the column.
    m_subtitle->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_subtitle->setWordWrap(true);

    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    column->addWidget(m_title, 0, Qt::AlignHCenter);
    // Full width, so a long explanation wraps within the side paddings.
    column->addWidget(m_subtitle);
}

void ModeEmpty::setContent(const QString& icon, const QString& title, const QString& subtitle)
{
    // The cast relies on the constructor, which always puts a SymbolView in m_icon. Only the
    // symbol changes; its size and colour are fixed when it is made.
    static_cast<SymbolView*>(m_icon)->setName(icon);
    m_title->setText(title);
    m_subtitle->setText(subtitle);
}

QString ModeEmpty::icon() const
{
    return m_icon->property("symbol").toString();
}

QString ModeEmpty::title() const
{
    return m_title->text();
}

QString ModeEmpty::subtitle() const
{
    return m_subtitle->text();
}

// LoadingBlock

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
    // The labels need a parent by now: setContent() may show the subtitle, and a widget shown
    // without a parent becomes a window.
    setContent(title, std::move(subtitle));
}

void LoadingBlock::setContent(const QString& title, std::optional<QString> subtitle)
{
    m_title->setText(title);
    // Without a subtitle the text is cleared as well as hidden, so no old line is left in the
    // label.
    m_subtitle->setText(subtitle.value_or(QString()));
    m_subtitle->setVisible(subtitle.has_value());
}

QString LoadingBlock::title() const
{
    return m_title->text();
}

std::optional<QString> LoadingBlock::subtitle() const
{
    // Tests the label's own hidden flag, which does not depend on the block being on screen. A
    // shown but empty subtitle comes back as an empty string, not as nullopt.
    if (m_subtitle->isHidden())
        return std::nullopt;
    return m_subtitle->text();
}

// MatchSection

MatchSection::MatchSection(const QString& title, bool live, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("matchSection"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_header = new SectionHeader(title);
    m_header->setLive(live);
    m_header->setCount(0);
    // The header must stay item 0 of the layout, since arrange() clears everything from index 1
    // on.
    m_layout->addWidget(m_header);
}

void MatchSection::setMatches(const MatchStore& store, const QList<Match>& matches)
{
    std::optional<QString> subtitle;
    // With no selected competition the subtitle stays nullopt, which hides the header's detail
    // text.
    if (const std::optional<Competition> selected = store.selectedCompetition())
        subtitle = ModeBlocks::sectionSubtitle(store, *selected, matches);
    setMatches(matches, ModeBlocks::showLeague(store), store.now(), std::move(subtitle));
}

void MatchSection::setMatches(const QList<Match>& matches, bool showLeague, double now,
                              std::optional<QString> subtitle)
{
    m_header->setCount(matches.size());
    m_header->setDetail(std::move(subtitle));

    // Rows stay with their match; only new matches get new rows.
    QMultiHash<QString, MatchRow*> old;
    // Rows are indexed by the id of the match they show now. A row destroyed elsewhere is null and
    // is left out.
    for (const QPointer<MatchRow>& row : std::as_const(m_rows)) {
        if (row)
            old.insert(row->match().id, row);
    }
    QList<QPointer<MatchRow>> rows;
    rows.reserve(matches.size());
    // Equal length is required first, which also keeps m_rows[i] in range below. Old A, B, C and
    // new B, C, D are equally long, but row B is not A at index 0, so the flag drops.
    bool sameOrder = matches.size() == m_rows.size();
    for (qsizetype i = 0; i < matches.size(); ++i) {
        const Match& match = matches[i];
        MatchRow* row = nullptr;
        if (const auto found = old.find(match.id); found != old.end()) {
            row = found.value();
            // Taken out once used, so a second match with the same id cannot share the row, and
            // what remains in old has no match any more.
            old.erase(found);
            row->setMatch(match, showLeague, now);
        } else {
            row = new MatchRow(match, showLeague, now, this);
            // Without a loader set on the section, a new row keeps its own default.
            if (m_loader)
                row->setLoader(m_loader);
        }
        if (sameOrder && m_rows[i] != row)
            sameOrder = false;
        rows.append(row);
    }
    // Deleting a row also removes it from the layout. Any row deleted here means the sequence
    // changed, so arrange() follows.
    for (MatchRow* gone : std::as_const(old))
        delete gone;
    m_rows = std::move(rows);
    if (!sameOrder)
        arrange();
}

// Expects m_rows to hold the new rows already. Only layout items are deleted; rows and hairlines
// live on as children of the section.
void MatchSection::arrange()
{
    // Take everything below the header out and lay it in again in the new order.
    while (m_layout->count() > 1)
        delete m_layout->takeAt(1);
    // Four rows need 3 hairlines, one row needs none, and an empty list gives -1, which is clamped
    // to 0.
    const qsizetype needed = std::max<qsizetype>(0, m_rows.size() - 1);
    // Hairlines are all alike, so it does not matter which are dropped or which rows they end up
    // between.
    while (m_separators.size() > needed)
        delete m_separators.takeLast();
    while (m_separators.size() < needed)
        m_separators.append(new Separator(Qt::Horizontal, kSeparatorInset, this));
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        m_layout->addWidget(m_rows[i]);
        m_rows[i]->show();
        // False for the last row, where i equals needed, so the list does not end in a hairline.
        if (i < needed) {
            m_layout->addWidget(m_separators[i]);
            m_separators[i]->show();
        }
    }
}

// Passes only the clock to the existing rows; the header, the order and the layout are left alone.
void MatchSection::setNow(double now)
{
    for (const QPointer<MatchRow>& row : std::as_const(m_rows)) {
        if (row)
            row->setNow(now);
    }
}

void MatchSection::setLoader(ImageLoader* loader)
{
    // Kept for rows that setMatches() makes later; the loop covers those that exist now.
    m_loader = loader;
    for (const QPointer<MatchRow>& row : std::as_const(m_rows)) {
        if (row)
            row->setLoader(loader);
    }
}

// Skips rows destroyed elsewhere, so the result can be shorter than the last list of matches.
QList<MatchRow*> MatchSection::rows() const
{
    QList<MatchRow*> out;
    for (const QPointer<MatchRow>& row : m_rows) {
        if (row)
            out.append(row);
    }
    return out;
}
