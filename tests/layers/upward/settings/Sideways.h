#pragma once
// Stands for the settings window reaching sideways into the main view.
#include "mainview/ContentView.h"
#include "modes/ModeTable.h"
