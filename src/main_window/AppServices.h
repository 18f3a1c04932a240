#pragma once

#include "main_window/Module1.h"
#include "platform/Folders.h"

class Clock;
class Dialogs;

// What the windows are given rather than reach for: the dialogs, the clock, the folders and the shared state.
struct AppServices {
    Dialogs& dialogs;
    const Clock& clock;
    Folders folders;
    Module1 module;
};
