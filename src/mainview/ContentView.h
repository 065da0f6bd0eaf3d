#pragma once
#include "DetailTask.h"
#include "detail/PlayerStatCategory.h"
#include "modes/DetailMode.h"
#include "modes/ModePages.h"
#include "modes/ModeStores.h"
#include "net/CancelToken.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class ContentArea;
class MatchStore;
class ModeRail;
class NewsStore;
class PlayerBoard;
class PlayerLeadersStore;
class QBoxLayout;
class StandingsStore;
class TeamStatsStore;

// The whole face of the widget: a 400 by 640 card with rounded corners (radius 26) over the
// dark backdrop, a thin gradient border, and inside it, top to bottom, the header, the
// competition chips, the champion row (only while there are champions), a rule and the body
// row: the mode rail, a vertical rule, and the content of the selected mode above the footer.
//
// The header, chip row, champion row and footer are places (slots) that other parts of the
// widget fill; an empty slot takes no space. Each mode's content is built once, by the builder
// installed for it from the stores it reads (ModeStores), and then updates itself from them.
// What each mode loads, reloads and waits for comes from the mode table.
//
// The view owns the four detail stores. It reacts to a changed selection (players board back
// to goals, an unforced match refresh), and runs the detail-loading task keyed by detailKey():
// a new key cancels the loads of the old one.
class ContentView : public QWidget {
    Q_OBJECT
public:
    using DetailMode = ::DetailMode;

    enum class Slot { header, chips, champions, footer };

    // Builds the page of one mode; called once, when the mode is first shown.
    using ModeBuilder = ModePages::Builder;

    static constexpr int kWidth = 400;
    static constexpr int kHeight = 640;
    static constexpr double kCornerRadius = 26;

    // The builders the view starts with: none (a mode shows an empty page until one is
    // installed) or every mode's own, so that the first page shown is built only once.
    enum class Pages { none, own };

    explicit ContentView(MatchStore& store, QWidget* parent = nullptr);
    ContentView(MatchStore& store, Pages pages, QWidget* parent = nullptr);
    ~ContentView() override;

    MatchStore& store() const { return m_store; }
    StandingsStore& standingsStore() const { return *m_standingsStore; }
    TeamStatsStore& teamStatsStore() const { return *m_teamStatsStore; }
    PlayerLeadersStore& playerStore() const { return *m_playerStore; }
    NewsStore& newsStore() const { return *m_newsStore; }
    // The stores the pages and controls reach.
    const ModeStores& modeStores() const { return m_stores; }

    DetailMode selectedMode() const { return m_selectedMode; }
    // Shows the mode; choosing the mode on show changes nothing.
    void setSelectedMode(DetailMode mode);
    PlayerStatCategory playerCategory() const;
    void setPlayerCategory(PlayerStatCategory category);

    // "<selected id or all>|<mode>|<calendar year of the store's clock>".
    QString detailKey() const;
    // Whether the data behind the shown mode are loading (the rail's spinner).
    bool isModeLoading() const;
    // Whether the content shows the first-load placeholder instead of the mode.
    bool showsFirstLoadPlaceholder() const;

    // The slots. Content is owned by the view; nullptr empties the slot.
    void setSlotContent(Slot slot, QWidget* content);
    QWidget* slotContent(Slot slot) const;
    // The frame around a slot's content (its paddings and visibility).
    QWidget* slotFrame(Slot slot) const;

    // Installs the builder of a mode's page; a page already built for the mode is replaced.
    void setModeBuilder(DetailMode mode, ModeBuilder builder);
    // Installs the page of every mode that has one (as Pages::own does from the start).
    void installModePages();
    // The page of a mode, built when needed.
    QWidget* modePage(DetailMode mode);

    ModeRail* modeRail() const { return m_rail; }
    ContentArea* contentArea() const { return m_content; }

    // Replaces how the detail task reaches the stores (tests record the loads).
    void setDetailLoads(DetailLoads loads);
    // The key of the detail task started last; nothing before the first show.
    const std::optional<QString>& runningDetailKey() const { return m_taskKey; }

    QSize sizeHint() const override { return {kWidth, kHeight}; }

signals:
    // The header's gear button: the shell opens the competition settings.
    void settingsRequested();
    void selectedModeChanged();
    void playerCategoryChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct SlotFrame;

    QWidget* buildCard();
    void connectStores();
    DetailLoads storeLoads();

    void onSelectedIDChanged();
    void restartDetailTask();
    void updateRail();
    void updateContent();
    void updateChampionRow();

    MatchStore& m_store;
    // Made with the view and kept for its life (they are its children).
    StandingsStore* m_standingsStore;
    TeamStatsStore* m_teamStatsStore;
    PlayerLeadersStore* m_playerStore;
    NewsStore* m_newsStore;
    PlayerBoard* m_board;
    const ModeStores m_stores;

    DetailMode m_selectedMode = DetailMode::fixtures;

    QHash<Slot, QWidget*> m_slotFrames;
    QHash<Slot, QPointer<QWidget>> m_slotContent;
    QHash<DetailMode, ModeBuilder> m_builders;
    ModeRail* m_rail = nullptr;
    ContentArea* m_content = nullptr;
    QImage m_backdrop;

    DetailLoads m_loads;
    std::optional<QString> m_taskKey;
    CancelToken m_taskCancel;
    std::optional<QString> m_lastSelectedID;
    bool m_shownOnce = false;
};
