// The program's bitmap writer and its Windows wallpaper calls, cross-built and run under Wine, checked from inside
// Windows: what the system and the registry then report, and whether Windows' own reader takes the bitmap.
//
//   wine_wallpaper check          two bitmaps, one after the other, in a folder whose name the ANSI code page
//                                 cannot spell; prints a line a check, exits 1 at the first fault
//   wine_wallpaper paint SECONDS  an 800 × 600 bitmap of four coloured quarters as the wallpaper, then waits so
//                                 that the test can read what the desktop paints

#include "core/wallpaper/BitmapFile.h"
#include "platform/windows/WindowsWallpaperApi.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Colour {
    std::uint8_t red, green, blue;
};

// Quarters: top left, top right, bottom left, bottom right. Kept in step with the test script.
constexpr Colour quarters[4] = {{200, 30, 30}, {30, 200, 30}, {30, 30, 200}, {220, 200, 40}};

Colour quarterColour(const Colour (&colours)[4], std::uint32_t x, std::uint32_t y, std::uint32_t width,
                     std::uint32_t height)
{
    return colours[(y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0)];
}

int failures = 0;

void check(bool ok, const char* what)
{
    std::printf("%s: %s\n", ok ? "ok" : "FAIL", what);
    std::fflush(stdout);
    if (!ok)
        ++failures;
}

// Writes a bitmap of four quarters through the program's writer, in bands as the program does.
bool writeQuarters(const std::wstring& path, std::uint32_t width, std::uint32_t height, const Colour (&colours)[4])
{
    BitmapFile bitmap;
    if (!bitmap.open(std::filesystem::path(path), width, height)) {
        std::printf("bitmap: %s\n", bitmap.error().c_str());
        return false;
    }
    const std::uint32_t bandRows = 16;
    std::vector<std::uint8_t> band(bitmap.bandBytes(bandRows));
    for (std::uint32_t top = 0; top < height; top += bandRows) {
        const std::uint32_t count = std::min(bandRows, height - top);
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint8_t* row = band.data() + bitmap.bandOffset(i, count);
            for (std::uint32_t x = 0; x < width; ++x) {
                const Colour c = quarterColour(colours, x, top + i, width, height);
                row[x * 3] = c.blue;
                row[x * 3 + 1] = c.green;
                row[x * 3 + 2] = c.red;
            }
        }
        if (!bitmap.writeBand(top, count, band.data())) {
            std::printf("bitmap: %s\n", bitmap.error().c_str());
            return false;
        }
    }
    if (!bitmap.commit()) {
        std::printf("bitmap: %s\n", bitmap.error().c_str());
        return false;
    }
    return true;
}

// Windows' own bitmap reader: the size it sees and the colour of each quarter's centre.
bool windowsReadsQuarters(const std::wstring& path, std::uint32_t width, std::uint32_t height,
                          const Colour (&colours)[4])
{
    HANDLE loaded = LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    if (!loaded)
        return false;
    auto* bitmap = static_cast<HBITMAP>(loaded);
    DIBSECTION section{};
    bool ok = GetObjectW(bitmap, sizeof section, &section) == sizeof section && section.dsBm.bmBitsPixel == 24 &&
              std::uint32_t(section.dsBm.bmWidth) == width && std::uint32_t(std::abs(section.dsBm.bmHeight)) == height;
    for (int quarter = 0; ok && quarter < 4; ++quarter) {
        const std::uint32_t x = (quarter % 2) ? width * 3 / 4 : width / 4;
        const std::uint32_t y = (quarter / 2) ? height * 3 / 4 : height / 4;
        // A DIB section with a positive height keeps its rows bottom-up, as the file does.
        const auto* bits = static_cast<const std::uint8_t*>(section.dsBm.bmBits) +
                           std::size_t(height - 1 - y) * section.dsBm.bmWidthBytes + x * 3;
        const Colour want = colours[quarter];
        ok = bits[0] == want.blue && bits[1] == want.green && bits[2] == want.red;
    }
    DeleteObject(bitmap);
    return ok;
}

std::wstring registryWallpaper()
{
    std::vector<wchar_t> value(32768);
    DWORD bytes = DWORD(value.size() * sizeof(wchar_t));
    if (RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"Wallpaper", RRF_RT_REG_SZ, nullptr, value.data(),
                     &bytes) != ERROR_SUCCESS)
        return std::wstring();
    return std::wstring(value.data());
}

std::wstring localData()
{
    std::vector<wchar_t> value(32768);
    const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", value.data(), DWORD(value.size()));
    return length && length < value.size() ? std::wstring(value.data(), length) : std::wstring();
}

int runChecks()
{
    // Letters no ANSI code page holds all of: the 8-bit calls would have mangled this path.
    const std::wstring base = localData();
    check(!base.empty(), "LOCALAPPDATA is set");
    const std::wstring folder = base + L"\\Tapestrel \u00DCbung \u65E5\u672C \u0416 \u00BD";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring path = folder + L"\\Tapestrel.bmp";

    const Colour first[4] = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {100, 110, 120}};
    check(writeQuarters(path, 63, 47, first), "the writer makes a bitmap in a Unicode folder");
    check(windowsReadsQuarters(path, 63, 47, first), "Windows reads it: size, depth and pixels");
    const WindowsWallpaperApi::Result set = WindowsWallpaperApi::setDesktopWallpaper(path);
    check(set.ok, "SystemParametersInfoW takes it");
    check(WindowsWallpaperApi::desktopWallpaper() == path, "SPI_GETDESKWALLPAPER gives the same path back");
    check(registryWallpaper() == path, "HKCU\\Control Panel\\Desktop\\Wallpaper holds the same path");

    // The next wallpaper replaces the file in place: the rename must succeed over an existing file.
    check(writeQuarters(path, 64, 48, quarters), "a second bitmap replaces the first");
    check(windowsReadsQuarters(path, 64, 48, quarters), "Windows reads the second one");
    check(WindowsWallpaperApi::setDesktopWallpaper(path).ok && WindowsWallpaperApi::desktopWallpaper() == path &&
              registryWallpaper() == path,
          "setting it again keeps the path");
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    int entries = 0;
    if (search != INVALID_HANDLE_VALUE) {
        do
            ++entries;
        while (FindNextFileW(search, &found));
        FindClose(search);
    }
    check(entries == 3, "nothing but the bitmap is left in the folder"); // ".", ".." and Tapestrel.bmp
    return failures == 0 ? 0 : 1;
}

int paint(int seconds)
{
    const std::wstring folder = localData() + L"\\Tapestrel";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring path = folder + L"\\Tapestrel.bmp";
    check(writeQuarters(path, 800, 600, quarters), "an 800 x 600 bitmap is written");
    check(WindowsWallpaperApi::setDesktopWallpaper(path).ok, "and made the wallpaper");
    std::printf("painted\n");
    std::fflush(stdout);
    Sleep(DWORD(seconds) * 1000);
    return failures == 0 ? 0 : 1;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc >= 2 && std::wstring(argv[1]) == L"check")
        return runChecks();
    if (argc >= 3 && std::wstring(argv[1]) == L"paint")
        return paint(_wtoi(argv[2]));
    std::printf("usage: wine_wallpaper check | paint SECONDS\n");
    return 2;
}
