#pragma once

#include "platform/Folders.h"

class Clock;
class Dialogs;

// What the windows are given rather than reach for: the dialogs, the clock and the folders.
struct AppServices {
    Dialogs& dialogs;
    const Clock& clock;
    Folders folders;
};
