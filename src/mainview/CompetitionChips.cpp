#include "CompetitionChips.h"

#include "feed/MatchStore.h"
#include "model/Catalog.h"
#include "platform/Fonts.h"
#include "platform/Symbols.h"
#include "ui/Color.h"
#include "ui/Paint.h"
#include "ui/QuietScrollArea.h"
#include "ui/Theme.h"

#include <QBoxLayout>
#include <QEasingCurve>
#include <QLinearGradient>
#include <QPainter>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

using Fonts::Design;
using Fonts::Weight;

namespace {

QEasingCurve easeInOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    return curve;
}

// ---- chip metrics ----

constexpr double kChipPadX = 9;
constexpr double kChipPadY = 5;
constexpr double kChipGap = 4;
constexpr double kChipEmojiPx = 9;

QFont chipEmojiFont()
{
    return Fonts::emoji(kChipEmojiPx);
}

QFont chipTitleFont()
{
    return Fonts::ui(11, Weight::semibold);
}

double chipHeight()
{
    return kChipPadY * 2 + std::max(Paint::lineHeight(chipEmojiFont()), Paint::lineHeight(chipTitleFont()));
}

// ---- champion card metrics ----

constexpr double kCardPadX = 11;
constexpr double kCardPadY = 8;
constexpr double kCardGap = 9;
constexpr double kCardSpacerMin = 4;
constexpr double kCardRadius = 12;
constexpr double kChevronSize = 9;
const QString kTrophy = QStringLiteral("🏆");
constexpr double kTrophyPx = 20;

QFont trophyFont()
{
    return Fonts::emoji(kTrophyPx);
}
QFont headingFont()
{
    return Fonts::ui(9, Weight::bold);
}
QFont winnerFont()
{
    return Fonts::ui(14, Weight::heavy);
}
QFont detailFont()
{
    return Fonts::ui(9, Weight::medium);
}

} // namespace

// ---- CompetitionChip ----

CompetitionChip::CompetitionChip(const QString& title, const std::optional<QString>& emoji,
                                 const QColor& color, QWidget* parent)
    : QAbstractButton(parent), m_title(title), m_emoji(emoji), m_color(color)
{
    setText(title);
    setProperty("selected", false);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_TranslucentBackground);
    double width = kChipPadX * 2 + Paint::textWidth(m_title, chipTitleFont());
    if (m_emoji) {
        m_badgeWidth = Paint::emojiWidth(*m_emoji, chipEmojiFont());
        width += m_badgeWidth + kChipGap;
    }
    m_size = {int(std::ceil(width)), int(std::ceil(chipHeight()))};
    resize(m_size);
}

void CompetitionChip::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    setProperty("selected", selected);
    update();
}

QColor CompetitionChip::fillColor() const
{
    return m_selected ? m_color : Paint::white(0.065);
}

QColor CompetitionChip::textColor() const
{
    return m_selected ? Paint::black(0.82) : Theme::textSecondary();
}

void CompetitionChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(fillColor());
    painter.drawPath(Paint::capsule(box));
    if (!m_selected) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Paint::white(0.055), 1));
        painter.drawPath(Paint::capsule(Paint::strokeInside(box, 1)));
    }

    // Each text centred in the height on its own line box.
    double x = kChipPadX;
    const QColor ink = textColor();
    if (m_emoji) {
        const QFont font = chipEmojiFont();
        Paint::drawLine(painter, x, (box.height() - Paint::lineHeight(font)) / 2, *m_emoji, font, ink);
        x += m_badgeWidth + kChipGap;
    }
    const QFont font = chipTitleFont();
    Paint::drawLine(painter, x, (box.height() - Paint::lineHeight(font)) / 2, m_title, font, ink);
}

// ---- CompetitionChipRow ----

CompetitionChipRow::CompetitionChipRow(MatchStore& store, QWidget* parent)
    : QWidget(parent), m_store(store), m_scroll(new QVariantAnimation(this)),
      m_reorder(new QVariantAnimation(this)), m_lastSelectedID(store.selectedID()),
      m_lastSeasonStarts(store.seasonStartDates())
{
    setObjectName(QStringLiteral("chipRow"));
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(rowHeight());

    m_scroll->setDuration(kScrollMs);
    m_scroll->setEasingCurve(easeInOut());
    connect(m_scroll, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_offset = std::clamp(value.toDouble(), 0.0, maximumOffset());
        placeChips();
    });
    m_reorder->setDuration(kReorderMs);
    m_reorder->setEasingCurve(easeInOut());
    m_reorder->setStartValue(0.0);
    m_reorder->setEndValue(1.0);
    connect(m_reorder, &QVariantAnimation::valueChanged, this, &CompetitionChipRow::placeChips);
    connect(m_reorder, &QVariantAnimation::finished, this, [this] {
        m_startX.clear();
        placeChips();
    });

    connect(&m_store, &MatchStore::selectedIDChanged, this, &CompetitionChipRow::onSelectedIDChanged);
    connect(&m_store, &MatchStore::seasonStartDatesChanged, this,
            &CompetitionChipRow::onSeasonStartDatesChanged);
    connect(&m_store, &MatchStore::hiddenCompetitionIDsChanged, this, [this] { sync(false); });
    // The year decides which competitions are active; other ticks change nothing here.
    connect(&m_store, &MatchStore::nowChanged, this, [this] { sync(false); });
    sync(false);
}

int CompetitionChipRow::rowHeight() const
{
    return int(std::ceil(chipHeight())) + 2 * kPadding;
}

QSize CompetitionChipRow::sizeHint() const
{
    return {int(std::ceil(m_contentWidth)), rowHeight()};
}

QSize CompetitionChipRow::minimumSizeHint() const
{
    return {0, rowHeight()};
}

double CompetitionChipRow::maximumOffset() const
{
    return std::max(0.0, m_contentWidth - width());
}

void CompetitionChipRow::setOffset(double offset)
{
    m_scroll->stop();
    m_offset = std::clamp(offset, 0.0, maximumOffset());
    placeChips();
}

void CompetitionChipRow::sync(bool slide)
{
    const QList<Competition> visible = m_store.visibleCompetitions();
    const std::optional<QString> selected = m_store.selectedID();

    QStringList order;
    QHash<QString, CompetitionChip*> chips;
    for (const Competition& competition : visible) {
        order << competition.id;
        CompetitionChip* chip = m_chips.take(competition.id);
        if (!chip) {
            const std::optional<QString> emoji =
                competition.emoji.isEmpty() ? std::nullopt : std::optional<QString>(competition.emoji);
            chip = new CompetitionChip(competition.name, emoji, colorFromHex(competition.colorHex), this);
            chip->setObjectName(QStringLiteral("chip:") + competition.id);
            const QString id = competition.id;
            connect(chip, &QAbstractButton::clicked, this, [this, id] { m_store.setSelectedID(id); });
            chip->show();
        }
        chip->setSelected(selected && *selected == competition.id);
        chips.insert(competition.id, chip);
    }
    qDeleteAll(m_chips);
    m_chips = std::move(chips);

    if (order == m_order)
        return;

    // Where every chip stood before, for the slide.
    QHash<QString, double> before;
    for (const QString& id : std::as_const(m_order)) {
        if (CompetitionChip* chip = m_chips.value(id))
            before.insert(id, chip->x() + m_offset);
    }

    QHash<QString, double> targets;
    double x = 0;
    for (const QString& id : std::as_const(order)) {
        targets.insert(id, x);
        x += m_chips.value(id)->sizeHint().width() + kSpacing;
    }
    m_order = order;
    m_targetX = std::move(targets);
    const double width = order.isEmpty() ? 0 : x - kSpacing;
    if (width != m_contentWidth) {
        m_contentWidth = width;
        updateGeometry();
    }

    m_reorder->stop();
    m_startX.clear();
    if (slide && m_appeared) {
        for (const QString& id : std::as_const(m_order))
            m_startX.insert(id, before.value(id, m_targetX.value(id)));
        m_reorder->start();
    }
    m_offset = std::clamp(m_offset, 0.0, maximumOffset());
    placeChips();
}

void CompetitionChipRow::placeChips()
{
    const bool sliding = m_reorder->state() == QAbstractAnimation::Running && !m_startX.isEmpty();
    const double progress = sliding ? m_reorder->currentValue().toDouble() : 1.0;
    for (const QString& id : std::as_const(m_order)) {
        CompetitionChip* chip = m_chips.value(id);
        const double target = m_targetX.value(id);
        const double from = sliding ? m_startX.value(id, target) : target;
        const double x = from + (target - from) * progress - m_offset;
        const QSize size = chip->sizeHint();
        chip->setGeometry(int(std::lround(x)), kPadding, size.width(), size.height());
    }
}

void CompetitionChipRow::scrollChips(bool animated)
{
    // Read at the moment of scrolling.
    const std::optional<QString> id = m_store.selectedID();
    if (!id)
        return;
    CompetitionChip* chip = m_chips.value(*id);
    if (!chip)
        return;
    const double centre = m_targetX.value(*id) + chip->sizeHint().width() / 2.0;
    const double target = std::clamp(centre - width() / 2.0, 0.0, maximumOffset());
    m_scroll->stop();
    if (animated && target != m_offset) {
        m_scroll->setStartValue(m_offset);
        m_scroll->setEndValue(target);
        m_scroll->start();
    } else {
        m_offset = target;
        placeChips();
    }
}

void CompetitionChipRow::onSelectedIDChanged()
{
    sync(false);
    // The store announces every assignment; only a different selection scrolls.
    const std::optional<QString> id = m_store.selectedID();
    if (id == m_lastSelectedID)
        return;
    m_lastSelectedID = id;
    if (m_appeared)
        scrollChips(true);
}

void CompetitionChipRow::onSeasonStartDatesChanged()
{
    const QMap<QString, double>& dates = m_store.seasonStartDates();
    if (dates == m_lastSeasonStarts)
        return;
    m_lastSeasonStarts = dates;
    sync(true);
    if (m_appeared)
        scrollChips(true);
}

void CompetitionChipRow::scrollOnFirstShow()
{
    if (m_appeared || !isVisible() || width() <= 0)
        return;
    m_appeared = true;
    scrollChips(false);
}

void CompetitionChipRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_scroll->state() != QAbstractAnimation::Running)
        m_offset = std::clamp(m_offset, 0.0, maximumOffset());
    placeChips();
    scrollOnFirstShow();
}

void CompetitionChipRow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    scrollOnFirstShow();
}

void CompetitionChipRow::measureBadgesAhead(double logicalDpi)
{
    const QFont chip = Fonts::emojiAtDpi(kChipEmojiPx, logicalDpi);
    for (const Competition& competition : Catalog::all()) {
        if (!competition.emoji.isEmpty())
            Paint::emojiWidth(competition.emoji, chip);
    }
    Paint::emojiWidth(kTrophy, Fonts::emojiAtDpi(kTrophyPx, logicalDpi));
}

void CompetitionChipRow::wheelEvent(QWheelEvent* event)
{
    // Sideways strip: a vertical wheel turn scrolls it too.
    const QPoint pixels = event->pixelDelta();
    const QPoint angle = event->angleDelta();
    const int delta = !pixels.isNull() ? (pixels.x() != 0 ? pixels.x() : pixels.y())
                                       : (angle.x() != 0 ? angle.x() : angle.y()) / 2;
    setOffset(m_offset - delta);
    event->accept();
}

// ---- ChampionCard ----

struct ChampionCard::Layout {
    double trophyWidth = 0;
    double columnX = 0;
    double columnWidth = 0;
    QStringList heading;
    QStringList winner;
    QString detail;
    double columnHeight = 0;
    double height = 0;
};

ChampionCard::ChampionCard(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ChampionCard::setContent(const QString& heading, const QString& winnerLine, const QString& detail,
                              const QString& colorHex)
{
    if (heading == m_heading && winnerLine == m_winnerLine && detail == m_detail && colorHex == m_colorHex)
        return;
    m_heading = heading;
    m_winnerLine = winnerLine;
    m_detail = detail;
    m_colorHex = colorHex;
    setText(winnerLine);
    setFixedSize(sizeHint());
    update();
}

ChampionCard::Layout ChampionCard::layout() const
{
    Layout l;
    l.trophyWidth = Paint::emojiWidth(kTrophy, trophyFont());
    l.columnX = kCardPadX + l.trophyWidth + kCardGap;
    const double chevronWidth = kChevronSize * Symbols::kSizeFactor;
    // Column, gap, the spacer's least width, gap, chevron: the column gets what is left.
    l.columnWidth =
        std::max(0.0, kWidth - kCardPadX - chevronWidth - kCardGap - kCardSpacerMin - kCardGap - l.columnX);
    // The first two lines have no line limit and wrap; the detail keeps to one line.
    l.heading = Paint::wrapped(m_heading, headingFont(), l.columnWidth, 4);
    l.winner = Paint::wrapped(m_winnerLine, winnerFont(), l.columnWidth, 4);
    l.detail = Paint::elided(m_detail, detailFont(), l.columnWidth);
    l.columnHeight = l.heading.size() * Paint::lineHeight(headingFont()) + 1 +
                     l.winner.size() * Paint::lineHeight(winnerFont()) + 1 + Paint::lineHeight(detailFont());
    l.height = kCardPadY * 2 + std::max({l.columnHeight, Paint::lineHeight(trophyFont()),
                                         kChevronSize * Symbols::kSizeFactor});
    return l;
}

QString ChampionCard::shownDetail() const
{
    return layout().detail;
}

QSize ChampionCard::sizeHint() const
{
    return {kWidth, int(std::ceil(layout().height))};
}

void ChampionCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    const QColor tint = colorFromHex(m_colorHex);

    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0.0, Paint::withOpacity(tint, 0.2));
    fill.setColorAt(1.0, Paint::white(0.035));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPath(Paint::roundedRect(box, kCardRadius));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Paint::withOpacity(tint, 0.26), 1));
    painter.drawPath(Paint::roundedRect(Paint::strokeInside(box, 1), kCardRadius - 0.5));

    const Layout l = layout();
    const double middle = box.height() / 2;
    Paint::drawLine(painter, kCardPadX, middle - Paint::lineHeight(trophyFont()) / 2, kTrophy, trophyFont(),
                    Theme::textPrimary());

    double y = middle - l.columnHeight / 2;
    for (const QString& line : l.heading) {
        Paint::drawLine(painter, l.columnX, y, line, headingFont(), Theme::textSecondary());
        y += Paint::lineHeight(headingFont());
    }
    y += 1;
    for (const QString& line : l.winner) {
        Paint::drawLine(painter, l.columnX, y, line, winnerFont(), Theme::textPrimary());
        y += Paint::lineHeight(winnerFont());
    }
    y += 1;
    Paint::drawLine(painter, l.columnX, y, l.detail, detailFont(), Theme::textTertiary());

    const double chevron = kChevronSize * Symbols::kSizeFactor;
    Symbols::paint(painter, QRectF(kWidth - kCardPadX - chevron, middle - chevron / 2, chevron, chevron),
                   QStringLiteral("chevron.right"), kChevronSize, Theme::textTertiary());
}

// ---- ChampionRow ----

ChampionRow::ChampionRow(MatchStore& store, QWidget* parent) : QWidget(parent), m_store(store)
{
    setObjectName(QStringLiteral("championRow"));
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_scroll = new QuietScrollArea(Qt::Horizontal);
    m_content = new QWidget;
    m_layout = new QHBoxLayout(m_content);
    m_layout->setContentsMargins(0, 0, 0, 9);
    m_layout->setSpacing(8);
    m_layout->addStretch(1);
    m_scroll->setContent(m_content);
    outer->addWidget(m_scroll);

    for (auto signal : {&MatchStore::matchesChanged, &MatchStore::selectedIDChanged, &MatchStore::nowChanged,
                        &MatchStore::hiddenCompetitionIDsChanged})
        connect(&m_store, signal, this, &ChampionRow::sync);
    sync();
}

void ChampionRow::sync()
{
    const QList<Champion> champions = m_store.displayedChampions();
    const QString year = m_store.yearText();

    QStringList order;
    QHash<QString, ChampionCard*> cards;
    for (const Champion& champion : champions) {
        const QString id = champion.competition.id;
        if (cards.contains(id))
            continue;
        order << id;
        ChampionCard* card = m_cards.take(id);
        if (!card) {
            card = new ChampionCard;
            card->setObjectName(QStringLiteral("championCard:") + id);
            connect(card, &QAbstractButton::clicked, this, [this, id] { m_store.setSelectedID(id); });
        }
        card->setContent(year + QLatin1Char(' ') + champion.competition.name,
                         champion.winner + QStringLiteral(" 夺冠"), champion.detailText(),
                         champion.competition.colorHex);
        cards.insert(id, card);
    }
    qDeleteAll(m_cards);
    m_cards = std::move(cards);

    if (order != m_order) {
        // Laid out again in the new order; the stretch stays last.
        for (const QString& id : std::as_const(order))
            m_layout->removeWidget(m_cards.value(id));
        for (qsizetype i = 0; i < order.size(); ++i)
            m_layout->insertWidget(int(i), m_cards.value(order.at(i)), 0, Qt::AlignVCenter);
        m_order = order;
    }
}
