#pragma once
#include "TextPool.h"
#include "model/Match.h"

#include <QString>
#include <QtGlobal>

// A match as the store keeps it in memory, less than half the size of a Match: the texts that
// repeat from match to match (league, teams, logos, colours, states, venues, rounds) are
// pointers into a TextPool, which must outlive it; an absent optional text is a null pointer.
// It is turned back into a Match whenever one is asked for.
struct PackedMatch {
    QString id;
    QString date;
    const QString* leagueID = nullptr;
    const QString* home = nullptr;
    const QString* away = nullptr;
    const QString* homeShort = nullptr;
    const QString* awayShort = nullptr;
    const QString* homeLogo = nullptr;
    const QString* awayLogo = nullptr;
    const QString* homeColor = nullptr;
    const QString* awayColor = nullptr;
    const QString* state = nullptr;
    const QString* detail = nullptr;
    const QString* venue = nullptr;
    const QString* round = nullptr;
    qint64 homeScore = 0;
    qint64 awayScore = 0;
    qint64 homeShootout = 0;
    qint64 awayShootout = 0;
    double timestamp = 0;
    SharedOdds odds;
    quint8 present = 0; // the bits of the four optional integers that have a value
    bool homeWinner = false;
    bool awayWinner = false;

    static PackedMatch pack(const Match& match, TextPool& pool);
    Match unpack() const;
};
