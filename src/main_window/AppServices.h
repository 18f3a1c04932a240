#pragma once

#include "platform/Folders.h"

class Clock;
class Dialogs;
class WallpaperSetter;

// What the windows are given rather than reach for: the dialogs, the clock, the folders and the desktop's
// wallpaper setter.
struct AppServices {
    Dialogs& dialogs;
    const Clock& clock;
    Folders folders;
    WallpaperSetter& wallpaperSetter;
};
