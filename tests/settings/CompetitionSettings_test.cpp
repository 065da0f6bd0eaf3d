// The competition settings window on a real store over temporary folders, sharing the
// store's settings as the program does.
#include "mainview/ChromeTesting.h"
#include "model/Catalog.h"
#include "platform/DarkPalette.h"
#include "settings/CompetitionSelectButton.h"
#include "settings/CompetitionSettingsRow.h"
#include "settings/CompetitionSettingsSection.h"
#include "settings/CompetitionSettingsView.h"
#include "settings/SymbolButton.h"
#include "settings/VisibilityCheckBox.h"
#include "settings/CompetitionSettingsWindow.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStyle>
#include <QTest>

using namespace ChromeTesting;

namespace {

const Competition& competition(const char* id)
{
    const Competition* found = Catalog::byID(QString::fromLatin1(id));
    EXPECT_NE(found, nullptr) << id;
    return *found;
}

QStringList ids(const QList<Competition>& competitions)
{
    QStringList list;
    for (const Competition& c : competitions)
        list << c.id;
    return list;
}

} // namespace

class CompetitionSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { sandbox.writeFreshMonths(QStringLiteral("eng.1")); }

    CompetitionSettingsWindow& openWindow()
    {
        if (!store)
            store = sandbox.makeStore();
        if (!window)
            window = std::make_unique<CompetitionSettingsWindow>(*store, sandbox.settings());
        window->showAndRaise();
        settle();
        return *window;
    }
    CompetitionSettingsView& view() { return *window->view(); }

    ChromeSandbox sandbox;
    std::unique_ptr<MatchStore> store;
    std::unique_ptr<CompetitionSettingsWindow> window;
};

TEST_F(CompetitionSettingsTest, WindowIsTitledSizedAndListsTheYearsCompetitionsBySection)
{
    CompetitionSettingsWindow& w = openWindow();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("赛事管理"));
    EXPECT_EQ(w.size(), QSize(520, 600));
    EXPECT_EQ(w.minimumSize(), QSize(460, 500));
    // The dark look that the widget's menus and tool tips share.
    EXPECT_EQ(w.palette(), DarkPalette::palette());
    EXPECT_EQ(w.style()->name(), QStringLiteral("fusion"));

    const QList<Competition> active = Catalog::active(2025);
    EXPECT_EQ(view().shownIDs(), ids(active));
    EXPECT_EQ(view().tournamentSection()->title(), QStringLiteral("国际大赛"));
    EXPECT_EQ(view().clubSection()->title(), QStringLiteral("俱乐部赛事"));
    for (const Competition& c : active) {
        CompetitionSettingsRow* row = view().row(c.id);
        const auto* section =
            c.kind == Competition::Kind::tournament ? view().tournamentSection() : view().clubSection();
        EXPECT_TRUE(section->isAncestorOf(row)) << c.id.toStdString();
        EXPECT_EQ(row->selectButton()->subtitle(), c.fullName + QStringLiteral(" · ") + c.id);
    }
    EXPECT_EQ(view().countText(), QStringLiteral("已显示 %1 / %1 个赛事").arg(active.size()));

    // The selected row carries the mark; the default row the filled star.
    CompetitionSettingsRow* england = view().row(QStringLiteral("eng.1"));
    EXPECT_TRUE(england->flags().selected);
    EXPECT_TRUE(england->selectButton()->isCurrent());
    EXPECT_EQ(england->starButton()->systemName(), QStringLiteral("star.fill"));
    EXPECT_EQ(england->starButton()->toolTip(), QStringLiteral("当前默认赛事"));
    CompetitionSettingsRow* spain = view().row(QStringLiteral("esp.1"));
    EXPECT_FALSE(spain->flags().selected);
    EXPECT_EQ(spain->starButton()->systemName(), QStringLiteral("star"));
    EXPECT_EQ(spain->starButton()->toolTip(), QStringLiteral("设为默认赛事"));
    EXPECT_NE(england->background(), spain->background());
}

TEST_F(CompetitionSettingsTest, SearchFiltersByNameFullNameAndIdIgnoringCase)
{
    CompetitionSettingsWindow& w = openWindow();
    const QList<Competition> active = Catalog::active(2025);
    const QString total = QStringLiteral("已显示 %1 / %1 个赛事").arg(active.size());

    const struct {
        QString search;
        QStringList mustHave;
        bool tournaments;
        bool clubs;
        bool clear;
    } cases[] = {
        {QString(), ids(active), true, true, false},
        // Spaces alone show the clear button but filter nothing.
        {QStringLiteral("   "), ids(active), true, true, true},
        {QStringLiteral("ENG"), {"eng.1", "eng.fa", "eng.league_cup"}, false, true, true},
        // The first four characters of a full name that neither the name nor the id holds.
        {QStringLiteral("澳大利亚"), {"aus.1"}, false, true, true},
        {QStringLiteral("世俱"), {"fifa.cwc"}, true, false, true},
        {QStringLiteral("zzzz"), {}, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.search.toStdString());
        view().searchField()->setText(c.search);
        const QStringList shown = view().shownIDs();
        for (const QString& id : c.mustHave)
            EXPECT_TRUE(shown.contains(id)) << id.toStdString();
        // Nothing shown that does not hold the text, and the catalogue order is kept.
        EXPECT_EQ(shown, ids(CompetitionSettingsView::filtered(active, c.search)));
        for (const QString& id : shown) {
            const Competition& found = *Catalog::byID(id);
            const QString q = c.search.trimmed();
            EXPECT_TRUE(q.isEmpty() || found.name.contains(q, Qt::CaseInsensitive) ||
                        found.fullName.contains(q, Qt::CaseInsensitive) ||
                        found.id.contains(q, Qt::CaseInsensitive));
        }
        EXPECT_EQ(view().tournamentSection()->isVisibleTo(&w), c.tournaments);
        EXPECT_EQ(view().clubSection()->isVisibleTo(&w), c.clubs);
        EXPECT_EQ(view().noMatchLabel()->isVisibleTo(&w), !c.tournaments && !c.clubs);
        EXPECT_EQ(view().clearButton()->isVisibleTo(&w), c.clear);
        // The count never follows the search.
        EXPECT_EQ(view().countText(), total);
    }
    EXPECT_EQ(ids(CompetitionSettingsView::filtered(active, QStringLiteral("澳大利亚"))),
              QStringList{"aus.1"});

    QTest::mouseClick(view().clearButton(), Qt::LeftButton);
    EXPECT_TRUE(view().searchField()->text().isEmpty());
    EXPECT_FALSE(view().clearButton()->isVisibleTo(&w));
    EXPECT_EQ(view().shownIDs(), ids(active));
}

TEST_F(CompetitionSettingsTest, TheLastVisibleCompetitionCannotBeHidden)
{
    openWindow();
    for (const Competition& c : Catalog::active(2025)) {
        if (c.id != QLatin1String("eng.1"))
            store->setCompetitionVisible(c, false);
    }
    settle();
    EXPECT_EQ(view().countText(), QStringLiteral("已显示 1 / %1 个赛事").arg(Catalog::active(2025).size()));
    for (const Competition& c : Catalog::active(2025)) {
        VisibilityCheckBox* box = view().row(c.id)->checkBox();
        const bool last = c.id == QLatin1String("eng.1");
        EXPECT_EQ(box->isChecked(), last) << c.id.toStdString();
        EXPECT_EQ(box->isEnabled(), !last) << c.id.toStdString();
        EXPECT_EQ(box->toolTip(), QStringLiteral("至少保留一个赛事"));
    }

    // Should a click reach the box anyway, the store refuses and the box shows it again.
    VisibilityCheckBox* box = view().row(QStringLiteral("eng.1"))->checkBox();
    box->setEnabled(true);
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_FALSE(store->hiddenCompetitionIDs().contains(QStringLiteral("eng.1")));
    EXPECT_TRUE(box->isChecked());
    EXPECT_FALSE(box->isEnabled());

    // A hidden one comes back with its box, and the last one's box is free again.
    QTest::mouseClick(view().row(QStringLiteral("esp.1"))->checkBox(), Qt::LeftButton);
    EXPECT_FALSE(store->hiddenCompetitionIDs().contains(QStringLiteral("esp.1")));
    EXPECT_TRUE(box->isEnabled());
    EXPECT_EQ(sandbox.settings()->value(QStringLiteral("hiddenCompetitionIDs")).toStringList().size(),
              Catalog::active(2025).size() - 2);
}

TEST_F(CompetitionSettingsTest, SelectingAHiddenCompetitionShowsSelectsAndCloses)
{
    CompetitionSettingsWindow& w = openWindow();
    store->setCompetitionVisible(competition("ita.1"), false);
    settle();
    QTest::mouseClick(view().row(QStringLiteral("ita.1"))->selectButton(), Qt::LeftButton);
    EXPECT_FALSE(store->hiddenCompetitionIDs().contains(QStringLiteral("ita.1")));
    EXPECT_EQ(store->selectedID(), QStringLiteral("ita.1"));
    EXPECT_FALSE(w.isVisible());
    // Selecting is not making default.
    EXPECT_EQ(view().defaultCompetitionID(), QStringLiteral("eng.1"));
}

TEST_F(CompetitionSettingsTest, StarOfAHiddenCompetitionShowsItMakesItDefaultAndStaysOpen)
{
    CompetitionSettingsWindow& w = openWindow();
    store->setCompetitionVisible(competition("ita.1"), false);
    settle();
    CompetitionSettingsRow* italy = view().row(QStringLiteral("ita.1"));
    QTest::mouseClick(italy->starButton(), Qt::LeftButton);
    EXPECT_FALSE(store->hiddenCompetitionIDs().contains(QStringLiteral("ita.1")));
    EXPECT_EQ(sandbox.settings()->value(QStringLiteral("defaultCompetitionID")).toString(),
              QStringLiteral("ita.1"));
    EXPECT_EQ(store->selectedID(), QStringLiteral("ita.1"));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(italy->starButton()->systemName(), QStringLiteral("star.fill"));
    EXPECT_TRUE(italy->flags().selected);
    EXPECT_EQ(view().row(QStringLiteral("eng.1"))->starButton()->systemName(), QStringLiteral("star"));

    // The star of the competition already selected moves too.
    store->setSelectedID(QStringLiteral("esp.1"));
    settle();
    QTest::mouseClick(view().row(QStringLiteral("esp.1"))->starButton(), Qt::LeftButton);
    EXPECT_EQ(view().row(QStringLiteral("esp.1"))->starButton()->systemName(), QStringLiteral("star.fill"));
    EXPECT_EQ(italy->starButton()->systemName(), QStringLiteral("star"));
}

TEST_F(CompetitionSettingsTest, HidingTheDefaultMovesTheStarWithTheStore)
{
    openWindow();
    store->setCompetitionVisible(competition("eng.1"), false);
    settle();
    // The store wrote the first visible competition as the new default, after announcing the hide.
    const QString next = store->visibleCompetitions().first().id;
    EXPECT_EQ(view().defaultCompetitionID(), next);
    EXPECT_EQ(view().row(next)->starButton()->systemName(), QStringLiteral("star.fill"));
    EXPECT_EQ(view().row(QStringLiteral("eng.1"))->starButton()->systemName(), QStringLiteral("star"));
}

TEST_F(CompetitionSettingsTest, ShowAllIsOfferedWhileAnythingIsHidden)
{
    openWindow();
    const qsizetype total = Catalog::active(2025).size();
    EXPECT_FALSE(view().showAllButton()->isEnabled());
    QTest::mouseClick(view().row(QStringLiteral("ita.1"))->checkBox(), Qt::LeftButton);
    EXPECT_TRUE(view().showAllButton()->isEnabled());
    EXPECT_EQ(view().countText(), QStringLiteral("已显示 %1 / %2 个赛事").arg(total - 1).arg(total));
    QTest::mouseClick(view().showAllButton(), Qt::LeftButton);
    EXPECT_TRUE(store->hiddenCompetitionIDs().isEmpty());
    EXPECT_FALSE(view().showAllButton()->isEnabled());
    EXPECT_TRUE(view().row(QStringLiteral("ita.1"))->checkBox()->isChecked());
}

TEST_F(CompetitionSettingsTest, HiddenCompetitionOutsideTheYearStillOffersShowAll)
{
    // The World Cup is not played in 2025; its hidden id counts for nothing but the button.
    sandbox.settings()->setValue(QStringLiteral("hiddenCompetitionIDs"),
                                 QStringList{QStringLiteral("fifa.world")});
    openWindow();
    const qsizetype total = Catalog::active(2025).size();
    EXPECT_TRUE(view().showAllButton()->isEnabled());
    EXPECT_EQ(view().countText(), QStringLiteral("已显示 %1 / %1 个赛事").arg(total));
    EXPECT_EQ(view().row(QStringLiteral("fifa.world")), nullptr);
}

TEST_F(CompetitionSettingsTest, ReopeningShowsTheSameWindowWithItsSearch)
{
    CompetitionSettingsWindow& w = openWindow();
    QTest::keyClicks(view().searchField(), QStringLiteral("ENG"));
    const QStringList shown = view().shownIDs();
    QTest::mouseClick(view().doneButton(), Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());

    w.showAndRaise();
    settle();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(view().searchField()->text(), QStringLiteral("ENG"));
    EXPECT_EQ(view().shownIDs(), shown);

    // Return is the done button's key, also while the search field has the keyboard.
    QTest::keyClick(view().searchField(), Qt::Key_Return);
    EXPECT_FALSE(w.isVisible());
    w.showAndRaise();
    QTest::keyClick(&w, Qt::Key_Return);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(store->selectedID(), QStringLiteral("eng.1"));
}

TEST_F(CompetitionSettingsTest, ClockTicksKeepSearchFocusAndScrollPosition)
{
    store = sandbox.makeStore();
    startStore(*store);
    CompetitionSettingsWindow& w = openWindow();
    QApplication::setActiveWindow(&w);
    view().searchField()->setFocus();
    // Every id holds a dot: the list stays long enough to scroll.
    QTest::keyClicks(view().searchField(), QStringLiteral("."));
    settle();
    QScrollBar* bar = view().list()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 100);
    bar->setValue(100);
    CompetitionSettingsRow* row = view().row(QStringLiteral("esp.1"));
    ASSERT_TRUE(view().searchField()->hasFocus());

    for (int i = 0; i < 2; ++i) {
        sandbox.clock += 30;
        ASSERT_TRUE(sandbox.ticks.tick());
        settle();
    }
    EXPECT_EQ(view().searchField()->text(), QStringLiteral("."));
    EXPECT_TRUE(view().searchField()->hasFocus());
    EXPECT_EQ(view().searchField()->cursorPosition(), 1);
    EXPECT_EQ(bar->value(), 100);
    EXPECT_EQ(view().row(QStringLiteral("esp.1")), row);
}

TEST_F(CompetitionSettingsTest, ANewYearBringsItsCompetitions)
{
    store = sandbox.makeStore();
    startStore(*store);
    openWindow();
    EXPECT_EQ(view().row(QStringLiteral("fifa.world")), nullptr);
    CompetitionSettingsRow* england = view().row(QStringLiteral("eng.1"));

    sandbox.clock = 1767268800; // 2026-01-01 12:00 UTC
    ASSERT_TRUE(sandbox.ticks.tick());
    settle();
    const QList<Competition> active = Catalog::active(2026);
    ASSERT_NE(view().row(QStringLiteral("fifa.world")), nullptr);
    EXPECT_EQ(view().shownIDs(), ids(active));
    EXPECT_EQ(view().row(QStringLiteral("eng.1")), england);
    EXPECT_EQ(view().countText(), QStringLiteral("已显示 %1 / %1 个赛事").arg(active.size()));
    ASSERT_TRUE(waitUntil([&] { return !store->isLoading(); }));
}
