#include "model/TeamNames.h"

#include <QSet>
#include <gtest/gtest.h>
#include <vector>

namespace {

QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

struct Case {
    const char* name;
    const char* fallback;
    const char* expected;
};

void expectLocalized(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        EXPECT_EQ(TeamNames::localized(u8(c.name), u8(c.fallback)), u8(c.expected))
            << "name: " << c.name << ", fallback: " << c.fallback;
    }
}

// Every Chinese name that several keys share, with all of its keys.
struct SharedValue {
    const char* value;
    std::vector<const char*> keys;
};

const std::vector<SharedValue>& sharedValues()
{
    static const std::vector<SharedValue> table = {
        {"伯恩茅斯", {"Bournemouth", "AFC Bournemouth"}},
        {"布莱顿", {"Brighton & Hove Albion", "Brighton and Hove Albion"}},
        {"马德里竞技", {"Atlético Madrid", "Atletico Madrid"}},
        {"阿拉维斯", {"Alavés", "Alaves"}},
        {"莱加内斯", {"Leganés", "Leganes"}},
        {"阿尔梅里亚", {"Almería", "Almeria"}},
        {"加的斯", {"Cádiz", "Cadiz"}},
        {"拉科鲁尼亚", {"Deportivo La Coruña", "Deportivo La Coruna", "Deportivo"}},
        {"国际米兰", {"Inter Milan", "Internazionale"}},
        {"AC米兰", {"AC Milan", "Milan"}},
        {"罗马", {"Roma", "AS Roma"}},
        {"拜仁慕尼黑", {"Bayern Munich", "Bayern München"}},
        {"门兴格拉德巴赫", {"Borussia Mönchengladbach", "Borussia Monchengladbach"}},
        {"沃尔夫斯堡", {"VfL Wolfsburg", "Wolfsburg"}},
        {"弗赖堡", {"SC Freiburg", "Freiburg"}},
        {"柏林联合", {"Union Berlin", "1. FC Union Berlin"}},
        {"奥格斯堡", {"Augsburg", "FC Augsburg"}},
        {"霍芬海姆", {"Hoffenheim", "TSG Hoffenheim"}},
        {"汉堡", {"Hamburg", "Hamburg SV"}},
        {"科隆", {"Köln", "Koln", "FC Cologne"}},
        {"杜塞尔多夫", {"Fortuna Düsseldorf", "Fortuna Dusseldorf"}},
        {"巴黎圣日耳曼", {"Paris Saint-Germain", "Paris SG"}},
        {"摩纳哥", {"Monaco", "AS Monaco"}},
        {"雷恩", {"Rennes", "Stade Rennais"}},
        {"欧塞尔", {"Auxerre", "AJ Auxerre"}},
        {"勒阿弗尔", {"Le Havre", "Le Havre AC"}},
        {"圣埃蒂安", {"Saint-Étienne", "Saint-Etienne"}},
        {"波尔图", {"Porto", "FC Porto"}},
        {"葡萄牙体育", {"Sporting CP", "Sporting Lisbon"}},
        {"埃因霍温", {"PSV Eindhoven", "PSV"}},
        {"费耶诺德", {"Feyenoord", "Feyenoord Rotterdam"}},
        {"费内巴切", {"Fenerbahçe", "Fenerbahce"}},
        {"贝西克塔斯", {"Beşiktaş", "Besiktas"}},
        {"萨尔茨堡", {"Salzburg", "RB Salzburg"}},
        {"博多格林特", {"Bodø/Glimt", "Bodo/Glimt"}},
        {"马尔默", {"Malmö", "Malmo"}},
        {"卡拉巴赫", {"Qarabağ", "Qarabag"}},
        {"费伦茨瓦罗斯", {"Ferencváros", "Ferencvaros"}},
        {"圣吉尔联合", {"Union Saint-Gilloise", "Union St.-Gilloise"}},
        {"吉马良斯", {"Vitória Guimarães", "Vitoria Guimaraes"}},
        {"维京", {"Viking FK", "Viking"}},
        {"马拉加", {"Málaga", "Malaga"}},
        {"北京国安", {"Beijing", "Beijing Guoan"}},
        {"重庆铜梁龙", {"Chongqing", "Chongqing Tonglianglong"}},
        {"大连英博", {"Yingbo", "Dalian Yingbo"}},
        {"天津津门虎", {"Tianjin", "Tianjin Jinmen Tiger"}},
        {"深圳新鹏城", {"Shenzhen", "Shenzhen Peng City"}},
        {"山东泰山", {"Shandong", "Shandong Taishan"}},
        {"成都蓉城", {"Chengdu", "Chengdu Rongcheng"}},
        {"青岛西海岸", {"Qingdao WC", "Qingdao West Coast"}},
        {"云南玉昆", {"Yunnan", "Yunnan Yukun"}},
        {"武汉三镇", {"Wuhan TT", "Wuhan Three Towns"}},
        {"梅州客家", {"Meizhou", "Meizhou Hakka"}},
        {"长春亚泰", {"Changchun", "Changchun Yatai"}},
        {"横滨水手", {"Yokohama F. Marinos", "Yokohama F Marinos"}},
        {"全北现代", {"Jeonbuk Hyundai Motors", "Jeonbuk"}},
        {"柔佛DT", {"Johor Darul Ta'zim", "Johor Darul Takzim"}},
        {"圣保罗", {"São Paulo", "Sao Paulo"}},
        {"格雷米奥", {"Grêmio", "Gremio"}},
        {"米内罗竞技", {"Atlético Mineiro", "Atletico Mineiro"}},
        {"萨斯菲尔德", {"Vélez Sarsfield", "Velez Sarsfield"}},
        {"纽维尔老男孩", {"Newell's Old Boys", "Newells Old Boys"}},
        {"基多大学", {"LDU Quito", "Liga de Quito"}},
        {"波特诺山丘", {"Cerro Porteño", "Cerro Porteno"}},
        {"佩纳罗尔", {"Peñarol", "Penarol"}},
        {"国民竞技", {"Atlético Nacional", "Atletico Nacional"}},
        {"卡利美洲", {"América de Cali", "America de Cali"}},
        {"墨西哥美洲", {"Club América", "Club America"}},
        {"老虎大学", {"Tigres UANL", "Tigres"}},
        {"莱昂", {"León", "Leon"}},
        {"洛杉矶FC", {"LAFC", "Los Angeles FC"}},
        {"迈阿密国际", {"Inter Miami", "Inter Miami CF"}},
        {"金字塔", {"Pyramids FC", "Pyramids"}},
        {"突尼斯希望", {"ES Tunis", "Espérance de Tunis", "Esperance de Tunis"}},
        {"萨赫勒之星", {"Étoile du Sahel", "Etoile du Sahel"}},
        {"卡萨布兰卡维达德", {"Wydad Casablanca", "Wydad AC"}},
        {"马梅洛迪日落", {"Mamelodi Sundowns", "Sundowns"}},
        {"奥兰多海盗", {"Orlando Pirates", "O Pirates"}},
        {"辛巴", {"Simba SC", "Simba"}},
        {"非洲人", {"Club Africain", "C. Africain"}},
        {"美国", {"United States", "USA"}},
        {"韩国", {"South Korea", "Korea Republic"}},
        {"科特迪瓦", {"Ivory Coast", "Côte d'Ivoire"}},
        {"刚果民主共和国", {"DR Congo", "Congo DR"}},
        {"土耳其", {"Turkey", "Türkiye"}},
        {"捷克", {"Czech Republic", "Czechia"}},
        {"爱尔兰", {"Ireland", "Republic of Ireland"}},
        {"波黑", {"Bosnia-Herzegovina", "Bosnia and Herzegovina"}},
        {"阿联酋", {"United Arab Emirates", "UAE"}},
        {"库拉索", {"Curaçao", "Curacao"}},
    };
    return table;
}

} // namespace

TEST(TeamNames, PrefersTheNameThenTheFallbackThenTheFallbackText)
{
    expectLocalized({
        {"Bayern München", "zzz", "拜仁慕尼黑"},
        {"Bayern München", "", "拜仁慕尼黑"},
        {"Bayern München", "Arsenal", "拜仁慕尼黑"}, // a known name wins over a known fallback
        {"Nowhere FC", "Bayern Munich", "拜仁慕尼黑"},
        {"", "Arsenal", "阿森纳"},
        {"Nowhere FC", "Nowhere", "Nowhere"},
        {"", "Nowhere", "Nowhere"},
        {"Nowhere FC", "", "Nowhere FC"},
        {"", "", ""},
    });
}

TEST(TeamNames, VariantSpellingsShareOneName)
{
    expectLocalized({
        {"Deportivo", "", "拉科鲁尼亚"},
        {"Deportivo La Coruña", "", "拉科鲁尼亚"},
        {"Deportivo La Coruna", "", "拉科鲁尼亚"},
        {"ES Tunis", "", "突尼斯希望"},
        {"Espérance de Tunis", "", "突尼斯希望"},
        {"Esperance de Tunis", "", "突尼斯希望"},
        {"Atlético Madrid", "", "马德里竞技"},
        {"Atletico Madrid", "", "马德里竞技"},
    });
}

TEST(TeamNames, LookupIsExactApartFromUnicodeForm)
{
    // Near misses find nothing, so the fallback is shown.
    expectLocalized({
        {"atletico madrid", "fallback", "fallback"},
        {"ATLETICO MADRID", "fallback", "fallback"},
        {"Atletico Madrid ", "fallback", "fallback"},
        {" Atletico Madrid", "fallback", "fallback"},
        {"Atletico  Madrid", "fallback", "fallback"},
        {"Bayern Munchen", "fallback", "fallback"},
        {"Paris Saint Germain", "fallback", "fallback"},
        {"DC United", "fallback", "fallback"},
        {"Newell\u2019s Old Boys", "fallback", "fallback"}, // typographic apostrophe
        {"Bodø Glimt", "fallback", "fallback"},
    });
}

TEST(TeamNames, CombiningMarksFindThePrecomposedKey)
{
    expectLocalized({
        {"Bayern Mu\u0308nchen", "", "拜仁慕尼黑"},
        {"Atle\u0301tico Madrid", "", "马德里竞技"},
        {"Bes\u0327iktas\u0327", "", "贝西克塔斯"},
        {"Qarabag\u0306", "", "卡拉巴赫"},
        {"Co\u0302te d'Ivoire", "", "科特迪瓦"},
        {"E\u0301toile du Sahel", "", "萨赫勒之星"},
        {"Vito\u0301ria Guimara\u0303es", "", "吉马良斯"},
        {"Nowhere FC", "Curac\u0327ao", "库拉索"},
        {"Nowhere FC", "Fenerbahc\u0327e", "费内巴切"},
    });
    // Keys keep the form they are written in.
    EXPECT_TRUE(TeamNames::zh().contains(u8("Bayern M\u00fcnchen")));
    EXPECT_FALSE(TeamNames::zh().contains(u8("Bayern Mu\u0308nchen")));
}

TEST(TeamNames, SharedNamesBelongToExactlyTheirListedKeys)
{
    QHash<QString, QSet<QString>> keysByValue;
    for (auto it = TeamNames::zh().cbegin(); it != TeamNames::zh().cend(); ++it)
        keysByValue[it.value()].insert(it.key());

    QSet<QString> sharedNames;
    for (const SharedValue& shared : sharedValues()) {
        const QString value = u8(shared.value);
        sharedNames.insert(value);
        QSet<QString> listed;
        for (const char* key : shared.keys) {
            listed.insert(u8(key));
            EXPECT_EQ(TeamNames::zh().value(u8(key)), value) << key;
            EXPECT_EQ(TeamNames::localized(u8(key), u8("fallback")), value) << key;
        }
        EXPECT_EQ(keysByValue.value(value), listed) << shared.value;
    }
    for (auto it = keysByValue.cbegin(); it != keysByValue.cend(); ++it) {
        if (!sharedNames.contains(it.key())) {
            EXPECT_EQ(it.value().size(), 1) << it.key().toStdString() << " is shared unexpectedly";
        }
    }
}

TEST(TeamNames, NamedRowsKeepTheirNames)
{
    expectLocalized({
        {"Manchester City", "", "曼城"},
        {"Manchester United", "", "曼联"},
        {"Wolverhampton Wanderers", "", "狼队"},
        {"Tottenham Hotspur", "", "热刺"},
        {"Rangers", "", "流浪者"},
        {"Young Boys", "", "年轻人"},
        {"Internacional", "", "巴西国际"},
        {"Club America", "", "墨西哥美洲"},
        {"Al Hilal", "", "利雅得新月"},
        {"Al Hilal Omdurman", "", "恩图曼新月"},
        {"Omdurman", "", "恩图曼"},
        {"Ulsan HD", "", "蔚山HD"},
        {"Ulsan Hyundai", "", "蔚山现代"},
        {"Newcastle United", "", "纽卡斯尔"},
        {"Newcastle Jets", "", "纽卡斯尔喷气机"},
        {"Zhejiang", "", "浙江队"},
        {"Henan", "", "河南队"},
        {"Guangzhou", "", "广州队"},
        {"Schalke 04", "", "沙尔克04"},
        {"FC Tokyo", "", "FC东京"},
    });
}

TEST(TeamNames, TableShape)
{
    const QHash<QString, QString>& zh = TeamNames::zh();
    EXPECT_EQ(zh.size(), 545);
    QSet<QString> values;
    for (auto it = zh.cbegin(); it != zh.cend(); ++it) {
        const QString& key = it.key();
        const QString& value = it.value();
        values.insert(value);
        EXPECT_FALSE(value.isEmpty()) << key.toStdString();
        EXPECT_EQ(value, value.trimmed()) << key.toStdString();
        EXPECT_EQ(key, key.trimmed()) << key.toStdString();
        EXPECT_EQ(key, key.normalized(QString::NormalizationForm_C)) << key.toStdString();
        // Every stored key is reachable through the lookup.
        EXPECT_EQ(TeamNames::localized(key, QString()), value) << key.toStdString();
    }
    EXPECT_EQ(values.size(), 452);
}
