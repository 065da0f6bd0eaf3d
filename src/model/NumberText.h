#pragma once
#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <optional>

// Numbers as the data service's texts carry them, both ways.
namespace NumberText {

// The text of a number as odds and lines show it: a whole number in the signed
// 64-bit range as its integer digits ("3", "-1"; -0.0 gives "0"); any other
// number as the shortest decimal text that reads back as the same double
// ("2.5", "1.91", "0.0001"), with an exponent below 0.0001 and for whole
// numbers beyond the 64-bit range ("1e-05", "1.2e-05", "1e+20").
// No text for NaN and the infinities.
std::optional<QString> decimal(double value);

// A base-10 integer: an optional "+" or "-", then one or more ASCII digits and
// nothing else, within the signed 64-bit range. Spaces, a decimal point, an
// empty text or a lone sign give no value.
std::optional<qint64> integer(QStringView text);

} // namespace NumberText
