/*
 * Shared helpers for the desktop setters that run other programs: one locates a program on the
 * PATH of a given environment, one runs it with a deadline and returns a Run, and the rest build
 * the message text those setters join into their results. Each setter calls findProgram first and
 * only passes a non-empty path to run.
 */
#include "platform/linux/DesktopTools.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace DesktopTools {

QString findProgram(const QString& name, const QProcessEnvironment& environment)
{
    // An entry list such as "/usr/bin::/bin" searches /usr/bin and then /bin, skipping the empty
    // entry; the first executable file found wins, as in the session's own lookup.
    for (const QString& folder : environment.value(QStringLiteral("PATH")).split(u':', Qt::SkipEmptyParts)) {
        const QFileInfo candidate(QDir(folder), name);
        if (candidate.isFile() && candidate.isExecutable())
            return candidate.absoluteFilePath();
    }
    return {};
}

Run run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment, int timeoutMs)
{
    Run result;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Standard input is the null device, so a program that reads input sees end of file at once
    // instead of waiting until the deadline.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    // When the program cannot start, status stays FailedToStart and output holds Qt's reason,
    // which callers quote in their message.
    if (!process.waitForStarted(timeoutMs)) {
        result.output = process.errorString();
        return result;
    }
    // The deadline applies twice, once to starting and once to finishing; after kill the process
    // gets up to one more second to be reaped, and its output is dropped.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        result.status = Run::Status::TimedOut;
        return result;
    }
    result.status = Run::Status::Finished;
    // A crash still reports Finished, but with exitCode -1.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = QString::fromLocal8Bit(process.readAll()).trimmed();
    return result;
}

QString seconds(int milliseconds)
{
    // Three significant digits: 1500 gives "1.5" and 4000 gives "4"; exactly 1000 takes the
    // singular text.
    const QString amount = QString::number(milliseconds / 1000.0, 'g', 3);
    return milliseconds == 1000 ? QCoreApplication::translate("DesktopTools", "1 second")
                                : QCoreApplication::translate("DesktopTools", "%1 seconds").arg(amount);
}

QString sentence(const QString& words)
{
    QString text = words.trimmed();
    // "failed" becomes "failed." while "done!" stays as it is; empty text stays empty rather than
    // becoming a lone full stop.
    if (!text.isEmpty() && !text.endsWith(u'.') && !text.endsWith(u'!') && !text.endsWith(u'?'))
        text += u'.';
    return text;
}

QString missingBitmap(const QString& bitmapPath)
{
    return QCoreApplication::translate("DesktopTools",
                                       "There is no wallpaper file at %1, so the desktop was not told to change.")
        .arg(QDir::toNativeSeparators(bitmapPath));
}

QString keptWallpaper(const QString& bitmapPath)
{
    return QCoreApplication::translate("DesktopTools",
                                       "The picture was written to %1; the desktop keeps its current wallpaper.")
        .arg(QDir::toNativeSeparators(bitmapPath));
}

} // namespace DesktopTools
