#include "Symbols.h"

#include "Fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QPainter>

namespace Symbols {

namespace {

const QHash<QString, Glyph>& table()
{
    static const QHash<QString, Glyph> glyphs{
        {QStringLiteral("soccerball"), {0xEA2F}},                // sports_soccer
        {QStringLiteral("sportscourt"), {0xEB90}},               // stadium
        {QStringLiteral("person.fill"), {0xE7FD}},               // person
        {QStringLiteral("newspaper"), {0xEB81}},                 // newspaper
        {QStringLiteral("calendar"), {0xE935}},                  // calendar_today
        {QStringLiteral("flag.checkered"), {0xF06E}},            // sports_score
        {QStringLiteral("sparkles"), {0xE65F}},                  // auto_awesome
        {QStringLiteral("list.number"), {0xE242}},               // format_list_numbered
        {QStringLiteral("shield.lefthalf.filled"), {0xE9E0}},    // shield
        {QStringLiteral("person.2"), {0xE7FB}},                  // people (two figures)
        {QStringLiteral("chart.line.uptrend.xyaxis"), {0xE6E1}}, // show_chart
        {QStringLiteral("gearshape"), {0xE8B8}},                 // settings
        {QStringLiteral("arrow.clockwise"), {0xE5D5}},           // refresh
        {QStringLiteral("pin.fill"), {0xF10D}},                  // push_pin
        {QStringLiteral("pin"), {0xF10D, 45}},                   // push_pin, tilted
        {QStringLiteral("chevron.right"), {0xE5CC}},             // chevron_right
        {QStringLiteral("calendar.badge.clock"), {0xEB7B}},      // event_repeat
        {QStringLiteral("chart.bar.xaxis"), {0xE26B}},           // bar_chart
        {QStringLiteral("chevron.down"), {0xE5CF}},              // expand_more
        {QStringLiteral("magnifyingglass"), {0xE8B6}},           // search
        {QStringLiteral("xmark.circle.fill"), {0xE5C9}},         // cancel
        {QStringLiteral("star.fill"), {0xE838}},                 // star
        {QStringLiteral("star"), {0xE83A}},                      // star_border
    };
    return glyphs;
}

constexpr char kFontFile[] =
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";

} // namespace

std::optional<Glyph> glyph(const QString& name)
{
    const auto it = table().constFind(name);
    if (it == table().constEnd())
        return std::nullopt;
    return *it;
}

QStringList names()
{
    QStringList list = table().keys();
    list.sort();
    return list;
}

QString family()
{
    // Loaded once; the file is the Debian package's, also known to fontconfig, but adding it
    // by path makes the glyphs independent of the desktop's font configuration.
    static const QString loaded = [] {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(kFontFile));
        if (id >= 0) {
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (!families.isEmpty())
                return families.first();
        }
        if (QFontDatabase::families().contains(QStringLiteral("Material Icons")))
            return QStringLiteral("Material Icons");
        return QString();
    }();
    return loaded;
}

bool available()
{
    return !family().isEmpty();
}

QFont font(double px)
{
    QFont f;
    f.setFamily(family());
    f.setPointSizeF(Fonts::pointSizeForPixels(px * kSizeFactor, Fonts::logicalDpi()));
    f.setHintingPreference(QFont::PreferNoHinting);
    // A missing glyph must not come from another family.
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

void paint(QPainter& painter, const QRectF& rect, const QString& name, double px, const QColor& color,
           double extraRotation)
{
    const std::optional<Glyph> g = glyph(name);
    if (!g || !available())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(color);
    painter.setFont(font(px));
    const double turn = g->rotation + extraRotation;
    const QPointF centre = rect.center();
    painter.translate(centre);
    if (turn != 0)
        painter.rotate(turn);
    const QString text = QString::fromUcs4(&g->codepoint, 1);
    const QRectF box(-rect.width() / 2, -rect.height() / 2, rect.width(), rect.height());
    painter.drawText(box, Qt::AlignCenter, text);
    painter.restore();
}

} // namespace Symbols
