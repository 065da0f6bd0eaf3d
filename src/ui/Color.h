#pragma once
#include <QColor>
#include <QString>

// A competition's or team's colour text ("57EB99", "#F80") as an opaque sRGB colour. Never
// fails: a text that is neither three nor six characters long gives a fixed grey.
QColor colorFromHex(const QString& text);

// The grey of an unreadable colour text.
QColor unreadableHexGrey();
