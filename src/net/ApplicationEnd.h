#pragma once

namespace ApplicationEnd {

// Runs `end` as the application's event loop ends, or as the application object goes when there
// never was a loop: not later, since whatever is resumed from then on would wait for a loop that
// never runs again. Once per function, however often it is called; main thread, with the
// application object made.
void arrange(void (*end)());

} // namespace ApplicationEnd
