#pragma once
// Stands for a model header that reaches up into the shell.
#include "app/AppDelegate.h"
#include "model/Match.h"
