#pragma once
#include "DetailMode.h"

#include <QList>
#include <QString>
#include <optional>

// Everything the main view decides per mode, in one place: the rail chip, the detail stores
// the loading task asks (in order), those the header's refresh reloads, those whose loading
// turns the rail's spinner, and whether the first-load placeholder may stand in for the page.
struct ModeSpec {
    DetailMode mode;
    // Equal to the case name ("fixtures"); part of the detail task's key.
    QString raw;
    QString railTitle;
    QString railSymbol;
    // The news feed takes the selection or every visible competition; the others need a
    // selected catalogue competition. The club statistics feed asks for the clubs of the
    // standings the feed before it loaded.
    QList<DetailFeed> loads;
    QList<DetailFeed> reloads;
    QList<DetailFeed> spinners;
    bool waitsForFirstMatches = true;
};

namespace ModeTable {

// All eight, in rail order.
const QList<ModeSpec>& all();
const QList<DetailMode>& modes();
const ModeSpec& spec(DetailMode mode);
// The mode of a raw value; nothing for any other text.
std::optional<DetailMode> fromRawValue(const QString& raw);

} // namespace ModeTable
