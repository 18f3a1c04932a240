#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// What the desktop setters that talk to other programs share: finding a program the way the session would,
// running it with a deadline, and the messages for a failure that repeats on every change.
namespace DesktopTools {

// Long enough for a busy desktop to answer, short enough that the window never looks frozen.
constexpr int defaultTimeoutMs = 4000;

// The program's full path as found on the PATH of `environment`; empty when it is not there (an empty PATH
// finds nothing, unlike QStandardPaths, which falls back to our own PATH).
QString findProgram(const QString& name, const QProcessEnvironment& environment);

struct Run {
    enum class Status { Finished, FailedToStart, TimedOut };
    Status status = Status::FailedToStart;
    int exitCode = -1;
    QString output; // standard output and error together, trimmed
};

// Runs `program` with `arguments` (never through a shell) and waits at most `timeoutMs` for it to end; one that
// does not end by then is killed.
Run run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment, int timeoutMs);

// "4 seconds", "1.5 seconds": for messages about a deadline.
QString seconds(int milliseconds);

// Another program's words as a sentence of ours: trimmed, ended with a full stop.
QString sentence(const QString& words);

// The message for a bitmap that is not there, so that no desktop is pointed at a missing file.
QString missingBitmap(const QString& bitmapPath);

// The sentence that ends every refusal: where the picture is, and that the desktop keeps what it shows.
QString keptWallpaper(const QString& bitmapPath);

} // namespace DesktopTools
