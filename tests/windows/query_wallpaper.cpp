// Prints, in UTF-8, the desktop wallpaper Windows reports (SPI_GETDESKWALLPAPER): the package test compares it with
// what the program stored in the registry.
#include "platform/windows/WindowsWallpaperApi.h"

#include <windows.h>

#include <cstdio>
#include <string>

int wmain()
{
    const std::wstring path = WindowsWallpaperApi::desktopWallpaper();
    const int length = WideCharToMultiByte(CP_UTF8, 0, path.data(), int(path.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(size_t(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, path.data(), int(path.size()), utf8.data(), length, nullptr, nullptr);
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fputc('\n', stdout);
    return path.empty() ? 1 : 0;
}
