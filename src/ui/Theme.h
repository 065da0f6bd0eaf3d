#pragma once
#include <QColor>

// The widget's fixed palette; each colour is made once and shared.
namespace Theme {

const QColor& accent();        // highlights
const QColor& live();          // matches in play
const QColor& warning();       // warnings, status notes, negative deviations
const QColor& textPrimary();   // white at 0.96
const QColor& textSecondary(); // white at 0.56
const QColor& textTertiary();  // white at 0.34
const QColor& separator();     // white at 0.075

} // namespace Theme
