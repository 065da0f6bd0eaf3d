#pragma once

class ContentView;

// Fills the main view's header, chip, champion and footer places with their views.
void installChrome(ContentView& view);
