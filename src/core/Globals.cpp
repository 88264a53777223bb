#include "core/Globals.h"

// Created before any window and never freed.
TGlobals AppGlobals;
