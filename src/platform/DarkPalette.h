#pragma once
#include <QPalette>

class QWidget;

// The one dark look of the program's standard controls: the settings window, the widget's own
// menus and every tool tip, on the same style whatever the desktop's. Its colours are the card's
// (window green-black, text white at 0.96, dimmed text white at 0.34, highlight the accent green).
namespace DarkPalette {

QPalette palette();

// Gives the widget and the children it has now the dark palette on the Fusion style. A menu,
// being a window of its own, takes nothing from its parent: each one gets it itself.
void apply(QWidget* widget);

// Qt draws every tool tip of the program with one palette of its own: makes it the dark one.
void applyToToolTips();

} // namespace DarkPalette
