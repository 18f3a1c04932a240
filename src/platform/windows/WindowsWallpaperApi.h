#pragma once

#include <string>

// The Windows calls behind the wallpaper, in their wide forms so that every path the user can have works, not
// only those the ANSI code page can spell. Free of Qt: the Windows test builds it with a bare cross-compiler.
namespace WindowsWallpaperApi {

struct Result {
    bool ok = false;
    std::wstring error; // the system's words, when !ok
};

// Makes the bitmap at `path` the desktop wallpaper, stores the choice in the user's profile and tells every
// window (SPI_SETDESKWALLPAPER with SPIF_UPDATEINIFILE | SPIF_SENDCHANGE).
Result setDesktopWallpaper(const std::wstring& path);

// The wallpaper the system has now (SPI_GETDESKWALLPAPER).
std::wstring desktopWallpaper();

} // namespace WindowsWallpaperApi
