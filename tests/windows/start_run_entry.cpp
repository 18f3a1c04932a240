// Starts the command of the value "Tapestrel" in the user's Run key as Windows starts it at logon: the whole value
// handed to CreateProcess as its command line, which finds the program in it. Prints the command in UTF-8, and ends
// without waiting for the program.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

int wmain()
{
    const wchar_t* key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    DWORD bytes = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, key, L"Tapestrel", RRF_RT_REG_SZ, nullptr, nullptr, &bytes) != ERROR_SUCCESS) {
        std::fputs("no value Tapestrel in the Run key\n", stderr);
        return 1;
    }
    std::vector<wchar_t> command(bytes / sizeof(wchar_t) + 1);
    bytes = DWORD(command.size() * sizeof(wchar_t));
    RegGetValueW(HKEY_CURRENT_USER, key, L"Tapestrel", RRF_RT_REG_SZ, nullptr, command.data(), &bytes);

    const int length = WideCharToMultiByte(CP_UTF8, 0, command.data(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(size_t(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, command.data(), -1, utf8.data(), length, nullptr, nullptr);
    std::printf("%s\n", utf8.c_str());

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        std::fprintf(stderr, "CreateProcess failed: error %lu\n", GetLastError());
        return 1;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return 0;
}
