/*
 * Sets and reads the desktop wallpaper with SystemParametersInfoW. On failure the last-error code
 * becomes the system's own message text, with trailing line breaks and periods trimmed so that
 * callers can set it inside a sentence of their own.
 */
#include "platform/windows/WindowsWallpaperApi.h"

#include <windows.h>

#include <vector>

namespace WindowsWallpaperApi {

namespace {

std::wstring systemMessage(DWORD code)
{
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // FormatMessageW returns 0 when it has no text for the code; the message is then just the
    // number, as in "error 5".
    std::wstring message = length ? std::wstring(text, length) : L"error " + std::to_wstring(code);
    LocalFree(text);
    // For example, "The system cannot find the file specified.\r\n" ends as "The system cannot
    // find the file specified".
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L'.'))
        message.pop_back();
    return message;
}

} // namespace

Result setDesktopWallpaper(const std::wstring& path)
{
    Result result;
    // The call takes a writable pointer, yet only reads the path.
    std::wstring argument = path;
    // Cleared first so that a code left by an earlier call is never reported; a failure that sets
    // no code gets a fixed sentence instead.
    SetLastError(ERROR_SUCCESS);
    result.ok = SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, argument.data(), SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);
    if (!result.ok) {
        const DWORD code = GetLastError();
        result.error = code != ERROR_SUCCESS ? systemMessage(code) : L"Windows refused the picture";
    }
    return result;
}

std::wstring desktopWallpaper()
{
    std::vector<wchar_t> buffer(32768);
    // The buffer holds 32768 wide characters. A failed call gives an empty string, and the result
    // ends at the first null.
    if (!SystemParametersInfoW(SPI_GETDESKWALLPAPER, UINT(buffer.size()), buffer.data(), 0))
        return std::wstring();
    return std::wstring(buffer.data());
}

} // namespace WindowsWallpaperApi
