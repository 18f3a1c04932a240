#pragma once

#include "main_window/Module1.h"
#include "platform/Folders.h"

class Clock;
class Dialogs;
class WallpaperSetter;

// What the windows are given rather than reach for: the dialogs, the clock, the folders, the desktop's wallpaper
// setter and the shared state.
struct AppServices {
    Dialogs& dialogs;
    const Clock& clock;
    Folders folders;
    WallpaperSetter& wallpaperSetter;
    Module1 module;
};
