#pragma once

#include "platform/Folders.h"

class Clock;
class Dialogs;
class SessionStart;

// What the windows are given rather than reach for: the dialogs, the clock, the folders and the start with the
// session.
struct AppServices {
    Dialogs& dialogs;
    const Clock& clock;
    Folders folders;
    SessionStart& sessionStart;
};
