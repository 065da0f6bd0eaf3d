#pragma once
#include "DetailMode.h"

#include <QWidget>
#include <functional>

struct ModeStores;

// Where every mode's page is made: the one place a new page is added (with its row in the
// mode table).
namespace ModePages {

// Makes a page from the stores it reads; called once, when the mode is first shown.
using Builder = std::function<QWidget*(const ModeStores& stores)>;

// The builder of the mode's page; an empty one for a mode without a page.
Builder builder(DetailMode mode);

} // namespace ModePages
