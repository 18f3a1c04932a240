/*
 * Gives the program's arguments, a console to write to and a way to write whole lines to standard
 * output or error, each handled its own way on Windows and the same way on other systems. attach
 * is meant to run before any write, so that write finds the console's handles.
 */
#include "platform/CallerConsole.h"

#ifdef Q_OS_WIN
#include <windows.h>

#include <shellapi.h>
#endif

#include <cstdio>

namespace CallerConsole {

QStringList arguments(int argc, char** argv)
{
    QStringList list;
#ifdef Q_OS_WIN
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    int count = 0;
    // The whole command line, program name included, is parsed again as UTF-16 and the array is
    // freed with LocalFree. If the parse fails, argv is used instead.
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

#ifdef Q_OS_WIN
namespace {

bool unset(HANDLE handle)
{
    // A null or invalid handle, or one whose type the system cannot tell, counts as no stream; a
    // file or a pipe is kept as it is.
    return handle == nullptr || handle == INVALID_HANDLE_VALUE || GetFileType(handle) == FILE_TYPE_UNKNOWN;
}

// The console's own screen buffer, for a stream that had none.
void useConsoleFor(DWORD which, FILE* stream)
{
    const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
    if (console != INVALID_HANDLE_VALUE)
        SetStdHandle(which, console);
    // Whatever else writes through the C library (Qt's warnings) reaches the console too.
    static_cast<void>(std::freopen("CONOUT$", "w", stream));
}

} // namespace
#endif

void attach()
{
#ifdef Q_OS_WIN
    const bool out = unset(GetStdHandle(STD_OUTPUT_HANDLE));
    const bool err = unset(GetStdHandle(STD_ERROR_HANDLE));
    // Attaches only when at least one stream has nowhere to go and the parent process has a
    // console: with both streams redirected to files, nothing changes.
    if ((!out && !err) || !AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    if (out)
        useConsoleFor(STD_OUTPUT_HANDLE, stdout);
    if (err)
        useConsoleFor(STD_ERROR_HANDLE, stderr);
#endif
}

void write(Stream stream, const QString& text)
{
    if (text.isEmpty())
        return;
    // "ok" becomes "ok\n"; "ok\n" is left as it is.
    const QString lines = text.endsWith(u'\n') ? text : text + u'\n';
#ifdef Q_OS_WIN
    const HANDLE handle = GetStdHandle(stream == Stream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    if (unset(handle))
        return;
    const QString windowsLines = QString(lines).replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    DWORD mode = 0;
    // GetConsoleMode succeeds only for a console handle; the count passed to WriteConsoleW is in
    // UTF-16 units, not bytes.
    if (GetConsoleMode(handle, &mode)) {
        const auto* next = reinterpret_cast<const wchar_t*>(windowsLines.utf16());
        DWORD left = DWORD(windowsLines.size());
        DWORD written = 0;
        // The loop goes on only while each call succeeds and writes something, so a failing or
        // stalled handle ends it instead of spinning.
        while (left > 0 && WriteConsoleW(handle, next, left, &written, nullptr) && written > 0) {
            next += written;
            left -= written;
        }
        return;
    }
    const QByteArray bytes = windowsLines.toUtf8();
    const char* next = bytes.constData();
    DWORD left = DWORD(bytes.size());
    DWORD written = 0;
    while (left > 0 && WriteFile(handle, next, left, &written, nullptr) && written > 0) {
        next += written;
        left -= written;
    }
#else
    FILE* file = stream == Stream::Output ? stdout : stderr;
    const QByteArray bytes = lines.toUtf8();
    // Flushed at once, so each answer reaches the caller even if the program ends before the C
    // library flushes on its own.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), file);
    std::fflush(file);
#endif
}

} // namespace CallerConsole
