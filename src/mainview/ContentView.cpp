/*
 * Ties the match store and the detail stores to the card's rail, slots and mode pages. Store
 * signals and rail clicks end in a few update functions that work out the state afresh, so they
 * can be called repeatedly. Changes of selection, mode or clock also pass through
 * restartDetailTask, which starts a load only when the key differs and the view has been shown
 * once. Pages are built on demand and kept in the content area. The card's widgets must exist
 * before the stores are connected, because the update functions use them unchecked.
 */
#include "ContentView.h"

#include "ContentArea.h"
#include "ModeRail.h"
#include "detail/DetailStore.h"
#include "detail/NewsStore.h"
#include "detail/PlayerLeadersStore.h"
#include "detail/StandingsStore.h"
#include "detail/TeamStatsStore.h"
#include "feed/MatchStore.h"
#include "modes/ModeTable.h"
#include "modes/PlayerBoard.h"
#include "ui/Paint.h"
#include "ui/Separator.h"
#include "ui/WidgetBackground.h"

#include <QBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>

namespace {

// A slot's frame: paddings around one content widget, hidden while it holds nothing.
QWidget* makeSlotFrame(const QString& name, const QMargins& padding)
{
    // Hidden explicitly, so showing the card does not reveal the frame while it is empty, and the
    // layout gives it no space.
    auto* frame = new QWidget;
    frame->setObjectName(name);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(padding);
    layout->setSpacing(0);
    frame->hide();
    return frame;
}

QString slotName(ContentView::Slot slot)
{
    switch (slot) {
    case ContentView::Slot::header:
        return QStringLiteral("slot.header");
    case ContentView::Slot::chips:
        return QStringLiteral("slot.chips");
    case ContentView::Slot::champions:
        return QStringLiteral("slot.champions");
    case ContentView::Slot::footer:
        return QStringLiteral("slot.footer");
    }
    return {};
}

// The builder of every mode that has a page of its own.
QHash<DetailMode, ContentView::ModeBuilder> ownBuilders()
{
    // A mode without a builder is left out; modePage then finds an empty function for it and falls
    // back to a plain widget.
    QHash<DetailMode, ContentView::ModeBuilder> builders;
    for (const ModeSpec& spec : ModeTable::all()) {
        if (ContentView::ModeBuilder builder = ModePages::builder(spec.mode))
            builders.insert(spec.mode, std::move(builder));
    }
    return builders;
}

} // namespace

ContentView::ContentView(MatchStore& store, QWidget* parent) : ContentView(store, Pages::none, parent) {}

// m_stores takes references to the stores and the board, so these must stay declared before it in
// the class: members are initialised in declaration order, whatever the order written here.
ContentView::ContentView(MatchStore& store, Pages pages, QWidget* parent)
    : QWidget(parent), m_store(store), m_standingsStore(new StandingsStore(this)),
      m_teamStatsStore(new TeamStatsStore(this)), m_playerStore(new PlayerLeadersStore(this)),
      m_newsStore(new NewsStore(this)),
      m_board(new PlayerBoard(this)), m_stores{store,          *m_standingsStore, *m_teamStatsStore,
                                               *m_playerStore, *m_newsStore,      *m_board},
      m_lastSelectedID(store.selectedID())
{
    setObjectName(QStringLiteral("contentView"));
    setFixedSize(kWidth, kHeight);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);

    m_loads = storeLoads();
    // Filled before updateContent below, which may build the first page; later it would build an
    // empty one that has to be replaced.
    if (pages == Pages::own)
        m_builders = ownBuilders();
    connect(m_board, &PlayerBoard::categoryChanged, this, &ContentView::playerCategoryChanged);
    // Creates the rail, the content area and the slot frames that the calls after it use.
    buildCard();
    connectStores();
    updateRail();
    updateChampionRow();
    updateContent();
}

ContentView::~ContentView()
{
    // A running task must not reach the stores, which go with the view.
    m_taskCancel.cancel();
}

QWidget* ContentView::buildCard()
{
    // The main column, padded 16 at the sides, 14 at the top and 9 at the bottom.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 9);
    column->setSpacing(0);

    const auto addSlot = [this, column](Slot slot, const QMargins& padding) {
        QWidget* frame = makeSlotFrame(slotName(slot), padding);
        m_slotFrames.insert(slot, frame);
        column->addWidget(frame);
    };
    addSlot(Slot::header, {});
    addSlot(Slot::chips, {});
    addSlot(Slot::champions, {});
    column->addWidget(new Separator(Qt::Horizontal));

    // The body row: rail (52 wide, 8 above, 4 after), a vertical rule, the content column.
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("bodyRow"));
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* railBox = new QWidget;
    auto* railLayout = new QVBoxLayout(railBox);
    railLayout->setContentsMargins(0, 8, 4, 0);
    railLayout->setSpacing(0);
    m_rail = new ModeRail;
    railLayout->addWidget(m_rail);
    row->addWidget(railBox);
    row->addWidget(new Separator(Qt::Vertical));

    auto* contentColumn = new QWidget;
    contentColumn->setObjectName(QStringLiteral("contentColumn"));
    auto* contentLayout = new QVBoxLayout(contentColumn);
    contentLayout->setContentsMargins(8, 0, 0, 0);
    contentLayout->setSpacing(0);
    m_content = new ContentArea;
    contentLayout->addWidget(m_content, 1);
    // The footer frame goes into the content column rather than the main one, so it lies beside
    // the rail and under the pages.
    QWidget* footer = makeSlotFrame(slotName(Slot::footer), QMargins(0, 7, 0, 0));
    m_slotFrames.insert(Slot::footer, footer);
    contentLayout->addWidget(footer);
    row->addWidget(contentColumn, 1);

    // The only stretching item: the body takes the height the visible slots leave, and shrinks
    // when the champion row appears.
    column->addWidget(body, 1);

    connect(m_rail, &ModeRail::modeChosen, this, &ContentView::setSelectedMode);
    return body;
}

DetailLoads ContentView::storeLoads()
{
    // The functions capture the store pointers and not the view, so they hold good only while the
    // stores live; the destructor cancels the task for that reason.
    DetailLoads loads;
    StandingsStore* standings = m_standingsStore;
    TeamStatsStore* stats = m_teamStatsStore;
    PlayerLeadersStore* players = m_playerStore;
    NewsStore* news = m_newsStore;
    loads.standings = [standings](QString leagueID, int season, CancelToken cancel) {
        return standings->load(std::move(leagueID), season, false, std::move(cancel));
    };
    loads.standingsGroups = [standings] { return standings->groups(); };
    loads.teamStats = [stats](QString leagueID, int season, QStringList ids, CancelToken cancel) {
        return stats->load(std::move(leagueID), season, std::move(ids), false, std::move(cancel));
    };
    loads.players = [players](QString leagueID, int season, CancelToken cancel) {
        return players->load(std::move(leagueID), season, false, std::move(cancel));
    };
    loads.news = [news](QStringList leagueIDs, CancelToken cancel) {
        return news->load(std::move(leagueIDs), false, std::move(cancel));
    };
    return loads;
}

// Counts from the next task on. The key does not depend on the loads, so this call starts nothing
// itself.
void ContentView::setDetailLoads(DetailLoads loads)
{
    m_loads = std::move(loads);
}

void ContentView::connectStores()
{
    connect(&m_store, &MatchStore::selectedIDChanged, this, &ContentView::onSelectedIDChanged);
    connect(&m_store, &MatchStore::nowChanged, this, [this] {
        // Only a new calendar year changes the key; every other tick leaves the task alone.
        restartDetailTask();
        updateContent();
        updateChampionRow();
    });
    for (auto signal : {&MatchStore::isLoadingChanged, &MatchStore::matchesChanged,
                        &MatchStore::hiddenCompetitionIDsChanged}) {
        connect(&m_store, signal, this, [this] {
            updateContent();
            updateChampionRow();
        });
    }
    // A change in one store may concern a mode that is not on show; updateRail asks isModeLoading,
    // which looks only at the selected mode's feeds.
    for (DetailStore* detail :
         std::initializer_list<DetailStore*>{m_standingsStore, m_teamStatsStore, m_playerStore, m_newsStore})
        connect(detail, &DetailStore::isLoadingChanged, this, &ContentView::updateRail);
}

// Selection

void ContentView::onSelectedIDChanged()
{
    const std::optional<QString> id = m_store.selectedID();
    // The store announces every assignment; only a different competition counts.
    if (id != m_lastSelectedID) {
        // Recorded before the calls below, so an announcement of the same id raised by them would
        // not run this block again. Before the first show a change is only recorded.
        m_lastSelectedID = id;
        if (m_shownOnce) {
            setPlayerCategory(PlayerStatCategory::goals);
            m_store.selectionDidChange();
        }
    }
    restartDetailTask();
    updateContent();
    updateChampionRow();
}

void ContentView::setSelectedMode(DetailMode mode)
{
    if (mode == m_selectedMode)
        return;
    m_selectedMode = mode;
    m_rail->setSelectedMode(mode);
    restartDetailTask();
    updateRail();
    updateContent();
    // Sent last, when the rail, the task and the content already match the new mode.
    emit selectedModeChanged();
}

PlayerStatCategory ContentView::playerCategory() const
{
    return m_board->category();
}

void ContentView::setPlayerCategory(PlayerStatCategory category)
{
    // The board holds the category; its change signal comes back out as playerCategoryChanged.
    m_board->setCategory(category);
}

// Detail loading

QString ContentView::detailKey() const
{
    return DetailTask::key(m_store.selectedID(), m_selectedMode, m_store.now());
}

void ContentView::restartDetailTask()
{
    // Leaves the key unset, so the first show finds a difference and starts the first task.
    if (!m_shownOnce)
        return;
    const QString key = detailKey();
    if (m_taskKey == key)
        return;
    m_taskKey = key;
    // Cancel first, then replace: the other way round would cancel the new task's token and leave
    // the old task running.
    m_taskCancel.cancel();
    m_taskCancel = CancelToken::create();

    DetailTask::Request request;
    request.mode = m_selectedMode;
    request.competition = m_store.selectedCompetition();
    request.now = m_store.now();
    // The ids are gathered only for a mode that loads news with no competition selected; in other
    // cases the list stays empty.
    if (ModeTable::spec(request.mode).loads.contains(DetailFeed::news) && !request.competition) {
        for (const Competition& competition : m_store.visibleCompetitions())
            request.visibleIDs << competition.id;
    }
    // Runs by itself; the token is its only tie to the view.
    DetailTask::run(std::move(request), m_loads, m_taskCancel);
}

bool ContentView::isModeLoading() const
{
    // A mode with no feeds listed never counts as loading, since any_of over an empty list is
    // false.
    const QList<DetailFeed>& feeds = ModeTable::spec(m_selectedMode).spinners;
    return std::any_of(feeds.begin(), feeds.end(),
                       [this](DetailFeed feed) { return m_stores.detail(feed).isLoading(); });
}

void ContentView::updateRail()
{
    m_rail->setLoading(isModeLoading());
}

// Content

bool ContentView::showsFirstLoadPlaceholder() const
{
    // Ends as soon as matches arrive, even if loading goes on, and also when loading ends without
    // any, so an empty result shows the mode's page.
    return ModeTable::spec(m_selectedMode).waitsForFirstMatches && m_store.isLoading() &&
           !m_store.selectedHasMatches();
}

void ContentView::setModeBuilder(DetailMode mode, ModeBuilder builder)
{
    m_builders.insert(mode, std::move(builder));
    // Dropping the page makes hasPage false. updateContent rebuilds only the mode on show; another
    // mode waits until modePage is next asked for it.
    if (m_content->hasPage(mode)) {
        m_content->setPage(mode, nullptr);
        updateContent();
    }
}

void ContentView::installModePages()
{
    const QHash<DetailMode, ModeBuilder> builders = ownBuilders();
    for (auto it = builders.cbegin(); it != builders.cend(); ++it)
        setModeBuilder(it.key(), it.value());
}

QWidget* ContentView::modePage(DetailMode mode)
{
    if (!m_content->hasPage(mode)) {
        const ModeBuilder builder = m_builders.value(mode);
        QWidget* page = builder ? builder(m_stores) : nullptr;
        // A plain widget stands in when there is no builder or it returns null, so the mode counts
        // as built and the builder is not called on each update.
        if (!page)
            page = new QWidget;
        page->setObjectName(QStringLiteral("mode:") + ModeTable::spec(mode).raw);
        m_content->setPage(mode, page);
    }
    return m_content->page(mode);
}

void ContentView::updateContent()
{
    // While the placeholder shows, the mode's page is not built. Otherwise repeated calls are
    // cheap: the page exists already, and showing the current one again keeps its scroll position.
    if (showsFirstLoadPlaceholder()) {
        m_content->showPlaceholder(m_store.yearText());
        return;
    }
    modePage(m_selectedMode);
    m_content->showPage(m_selectedMode);
}

// Slots

void ContentView::setSlotContent(Slot slot, QWidget* content)
{
    QWidget* frame = m_slotFrames.value(slot);
    // Passing the widget already in the slot keeps it; a different one, or null, deletes the old
    // content.
    if (QWidget* old = m_slotContent.value(slot); old && old != content)
        delete old;
    m_slotContent.insert(slot, content);
    if (content)
        frame->layout()->addWidget(content);
    // The champion frame's visibility also depends on the store and on the content's own state, so
    // it is decided in updateChampionRow instead of by the content's presence alone.
    if (slot == Slot::champions) {
        if (content)
            content->installEventFilter(this);
        updateChampionRow();
    } else {
        frame->setVisible(content != nullptr);
    }
}

bool ContentView::eventFilter(QObject* watched, QEvent* event)
{
    // These events report the content being shown or hidden relative to its parent, so they arrive
    // even while the frame itself is hidden. The event is passed on, not consumed.
    if (watched == m_slotContent.value(Slot::champions) &&
        (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        updateChampionRow();
    return QWidget::eventFilter(watched, event);
}

QWidget* ContentView::slotContent(Slot slot) const
{
    return m_slotContent.value(slot);
}

QWidget* ContentView::slotFrame(Slot slot) const
{
    return m_slotFrames.value(slot);
}

void ContentView::updateChampionRow()
{
    // Present only while there are champions to show, and while the row's content has not
    // hidden itself.
    QWidget* frame = m_slotFrames.value(Slot::champions);
    const QWidget* content = m_slotContent.value(Slot::champions);
    // isVisibleTo asks whether the content would show if the frame did. Plain isVisible is false
    // inside a hidden frame, so a frame once hidden could never come back.
    frame->setVisible(content && content->isVisibleTo(frame) && !m_store.displayedChampions().isEmpty());
}

// Painting

void ContentView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_shownOnce) {
        // Must be set before restartDetailTask, which does nothing without it. Later shows skip
        // this block, and the running task is left alone.
        m_shownOnce = true;
        m_lastSelectedID = m_store.selectedID();
        restartDetailTask();
    }
}

void ContentView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A null image makes the next paint draw the backdrop again at the new size.
    m_backdrop = QImage();
}

void ContentView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card(rect());
    const QPainterPath shape = Paint::roundedRect(card, kCornerRadius);

    // The backdrop is drawn once into an image and then laid into the rounded shape, so its
    // corners are as smooth as the border's.
    const qreal ratio = devicePixelRatioF();
    // Also redrawn when the pixel ratio changes, as on a move to another screen. At a ratio of 1.5
    // the 400 by 640 card gets a 600 by 960 pixel image.
    if (m_backdrop.isNull() || m_backdrop.devicePixelRatio() != ratio) {
        m_backdrop = QImage((card.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        // Set before the painter opens, so the backdrop is drawn in the card's logical
        // coordinates.
        m_backdrop.setDevicePixelRatio(ratio);
        m_backdrop.fill(Qt::transparent);
        QPainter backdrop(&m_backdrop);
        WidgetBackground::paint(backdrop, card);
    }
    // The brush honours the image's own pixel ratio; no further scaling.
    painter.fillPath(shape, QBrush(m_backdrop));

    // The border: 1 wide inside the edge, white fading from 0.16 to 0.035 corner to corner.
    QLinearGradient border(card.topLeft(), card.bottomRight());
    border.setColorAt(0.0, Paint::white(0.16));
    border.setColorAt(1.0, Paint::white(0.035));
    painter.setPen(QPen(QBrush(border), 1.0));
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on its path, half its width inside the edge, so the radius shrinks by the
    // same half, from 26 to 25.5, and the border's corners follow the card's.
    painter.drawPath(Paint::roundedRect(Paint::strokeInside(card, 1.0), kCornerRadius - 0.5));
}
