#include "platform/CallerConsole.h"

#ifdef Q_OS_WIN
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#endif

namespace CallerConsole {

QStringList arguments(int argc, char** argv)
{
    QStringList list;
#ifdef Q_OS_WIN
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    int count = 0;
    if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int n = 0; n < count; ++n)
            list << QString::fromWCharArray(wide[n]);
        LocalFree(wide);
        return list;
    }
#endif
    for (int n = 0; n < argc; ++n)
        list << QString::fromLocal8Bit(argv[n]);
    return list;
}

void attach()
{
#ifdef Q_OS_WIN
    auto unset = [](DWORD which) {
        const HANDLE handle = GetStdHandle(which);
        return handle == nullptr || handle == INVALID_HANDLE_VALUE || GetFileType(handle) == FILE_TYPE_UNKNOWN;
    };
    const bool out = unset(STD_OUTPUT_HANDLE);
    const bool err = unset(STD_ERROR_HANDLE);
    if ((!out && !err) || !AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    if (out)
        static_cast<void>(std::freopen("CONOUT$", "w", stdout));
    if (err)
        static_cast<void>(std::freopen("CONOUT$", "w", stderr));
#endif
}

} // namespace CallerConsole
