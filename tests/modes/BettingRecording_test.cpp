// The prediction and odds pages over a store holding the recorded World Cup knock-outs of
// 2 July 2026 (DraftKings lines on 11 scheduled matches), before those kick-offs.
#include "BettingTesting.h"
#include "feed/ESPNClient.h"
#include "modes/CardList.h"
#include "modes/ModeEmpty.h"
#include "modes/OtherOddsSection.h"
#include "modes/SectionHeader.h"
#include "support/Fixtures.h"
#include "ui/OddsMath.h"
#include "ui/TextLabel.h"

using namespace BettingTesting;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kPreMatch = u"fifa.world_knockouts_recorded-2026-07-02_pre-match-odds_TBD-placeholders.json"_s;
constexpr double k0702 = 1783013160; // 2026-07-02 17:26 UTC, when it was recorded

// The matches with lines, kick-off order.
const QList<QString> kWithLines{u"760497"_s, u"760496"_s, u"760498"_s, u"760499"_s, u"760500"_s, u"760501"_s,
                                u"760502"_s, u"760503"_s, u"760504"_s, u"760505"_s, u"760507"_s};

QString percents(const OddsMath::Implied& p)
{
    return OddsMath::percentText(p.home) + u" / "_s + OddsMath::percentText(p.draw) + u" / "_s +
           OddsMath::percentText(p.away);
}

} // namespace

class BettingRecordingTest : public BettingPagesTest {
protected:
    void SetUp() override
    {
        BettingPagesTest::SetUp();
        sandbox.clock = k0702;
        // Logos point at the fake server (which has none): nothing leaves this machine.
        QByteArray body = Fixtures::read(u"scoreboard/"_s + kPreMatch);
        body.replace("https://a.espncdn.com", sandbox.server.baseUrl().toString().toUtf8());
        Result<QList<Match>> parsed = ESPNClient::parse(body, u"fifa.world"_s);
        ASSERT_TRUE(parsed.ok());
        hold(u"fifa.world"_s, parsed.value());
        makeView(u"fifa.world"_s);
    }
};

TEST_F(BettingRecordingTest, PredictionsFromTheRecordedLines)
{
    PredictionPage* page = prediction();
    EXPECT_EQ(page->header()->detailLabel()->text(), u"世界杯 · 2026"_s);
    const QList<PredictionCardView*> cards = page->cards();
    // The 12 next matches: the 11 with lines and one without (760506).
    ASSERT_EQ(cards.size(), 12);
    int forecasts = 0;
    for (PredictionCardView* card : cards) {
        const Match& m = card->match();
        const PredictionCardContent& c = card->content();
        if (!kWithLines.contains(m.id)) {
            EXPECT_EQ(m.id, u"760506"_s);
            EXPECT_TRUE(c.note.has_value());
            continue;
        }
        ++forecasts;
        ASSERT_TRUE(c.forecast.has_value()) << m.id.toStdString();
        const OddsMath::Implied p = *OddsMath::implied(m.odds->homeML, m.odds->drawML, m.odds->awayML);
        EXPECT_EQ(c.forecast->labels[0].percent.text, OddsMath::percentText(p.home));
        EXPECT_EQ(c.forecast->labels[1].percent.text, OddsMath::percentText(p.draw));
        EXPECT_EQ(c.forecast->labels[2].percent.text, OddsMath::percentText(p.away));
        EXPECT_EQ(c.forecast->verdict.text, PredictionCardView::verdictText(p));
    }
    EXPECT_EQ(forecasts, 11);

    // Spain against Austria, -340 / +450 / +1100, 94 minutes after the recording (zone UTC).
    const PredictionCardContent& spain = cards.first()->content();
    EXPECT_EQ(cards.first()->match().id, u"760497"_s);
    EXPECT_EQ(spain.header.home.text, u"西班牙"_s);
    EXPECT_EQ(spain.header.away.text, u"奥地利"_s);
    EXPECT_EQ(spain.header.kickoff.text, u"今天 19:00"_s);
    EXPECT_EQ(spain.forecast->labels[0].percent.text, u"74%"_s);
    EXPECT_EQ(spain.forecast->labels[1].percent.text, u"18%"_s);
    EXPECT_EQ(spain.forecast->labels[2].percent.text, u"8%"_s);
    EXPECT_EQ(spain.forecast->verdict.text, u"最可能 主胜 74%"_s);
    EXPECT_EQ(spain.forecast->detail->text, u"让球 主-1.5 · 大小 2.5"_s);
    EXPECT_TRUE(page->footnote()->isVisible());
}

TEST_F(BettingRecordingTest, OddsFromTheRecordedLines)
{
    OddsPage* page = odds();
    EXPECT_EQ(page->header()->detailLabel()->text(), u"世界杯 · 2026"_s);
    EXPECT_FALSE(page->emptyState()->isVisible());
    EXPECT_FALSE(page->otherSection()->isVisible());
    EXPECT_TRUE(page->footnote()->isVisible());
    EXPECT_EQ(page->cardList()->ids(), kWithLines);
    for (OddsCardView* card : page->cards()) {
        const MatchOdds& o = *card->match().odds;
        const OddsCardContent::Lines& l = *card->content().lines;
        const auto dec = [](const std::optional<QString>& line) { return OddsMath::decimalText(line, 2); };
        EXPECT_EQ(l.prices.text, dec(o.homeML) + u" / "_s + dec(o.drawML) + u" / "_s + dec(o.awayML));
        EXPECT_EQ(l.implied->text, u"隐含 "_s + percents(*OddsMath::implied(o.homeML, o.drawML, o.awayML)));
        EXPECT_FALSE(card->content().header.chip.has_value());
    }
    const OddsCardContent::Lines& spain = *page->cards().first()->content().lines;
    EXPECT_EQ(spain.prices.text, u"1.29 / 5.50 / 12.00"_s);
    EXPECT_EQ(spain.implied->text, u"隐含 74% / 18% / 8%"_s);
    EXPECT_EQ(spain.homeSpread->text, u"让球 主 -1.5 @1.83"_s);
    EXPECT_EQ(spain.awaySpread->text, u"客 +1.5 @1.95"_s);
    EXPECT_EQ(spain.total->text, u"大小 2.5  大 1.65 / 小 2.25"_s);
    EXPECT_EQ(spain.opening->text, u"初盘 主1.29 平5.50 客12.00 · 让-1.5 · 大小2.5"_s);
}
