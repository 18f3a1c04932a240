/*
 * Sets the LXDE wallpaper by running pcmanfm --set-wallpaper with the bitmap path, and turns each
 * outcome into a Result. Every failure message after the missing-file check ends with the
 * keptWallpaper sentence. A timeout is stored in m_givenUp and returned on every later call
 * without starting pcmanfm again, while a missing program, a failed start or a nonzero exit is
 * tried again on the next call.
 */
#include "platform/linux/LxdeWallpaper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("LxdeWallpaper", text);
}

} // namespace

LxdeWallpaper::LxdeWallpaper(QProcessEnvironment environment, int timeoutMs)
    : m_environment(std::move(environment)), m_timeoutMs(timeoutMs)
{
}

QString LxdeWallpaper::desktopName() const
{
    return QStringLiteral("LXDE");
}

WallpaperSetter::Result LxdeWallpaper::apply(const QString& bitmapPath)
{
    // The missing-file check comes before m_givenUp, so an absent bitmap is reported even after
    // pcmanfm has timed out.
    if (!QFileInfo::exists(bitmapPath))
        return Result{false, DesktopTools::missingBitmap(bitmapPath), false};
    if (m_givenUp)
        return *m_givenUp;
    const QString kept = DesktopTools::keptWallpaper(bitmapPath);
    // The lookup uses the PATH of m_environment, not this process's; when that PATH is empty,
    // nothing is found and the not-installed message is returned.
    const QString program = DesktopTools::findProgram(QStringLiteral("pcmanfm"), m_environment);
    if (program.isEmpty())
        return Result{false, tr("The LXDE desktop program pcmanfm is not installed.") + u' ' + kept, true};

    // pcmanfm reloads a picture it already shows, so the bitmap's own name will do.
    const DesktopTools::Run run =
        DesktopTools::run(program, {QStringLiteral("--set-wallpaper=") + bitmapPath}, m_environment, m_timeoutMs);
    switch (run.status) {
    case DesktopTools::Run::Status::Finished:
        if (run.exitCode == 0)
            return {};
        // The exit code and pcmanfm's merged output, made into a sentence, come before the kept
        // sentence, as in "exit code 1: Unknown option."
        return Result{false,
                      tr("pcmanfm could not set the wallpaper (exit code %1): %2")
                              .arg(run.exitCode)
                              .arg(DesktopTools::sentence(run.output)) +
                          u' ' + kept,
                      true};
    case DesktopTools::Run::Status::FailedToStart:
        return Result{
            false, tr("pcmanfm could not be started: %1").arg(DesktopTools::sentence(run.output)) + u' ' + kept, true};
    case DesktopTools::Run::Status::TimedOut:
        // Leaves the switch so that the timeout is recorded below.
        break;
    }
    // Without its desktop running, pcmanfm waits on an error box of its own.
    m_givenUp = Result{false,
                       tr("pcmanfm did not finish within %1; is the LXDE desktop (pcmanfm --desktop) running? "
                          "Tapestrel will not start pcmanfm again during this run.")
                               .arg(DesktopTools::seconds(m_timeoutMs)) +
                           u' ' + kept,
                       true};
    // Later calls return this same stored Result at once.
    return *m_givenUp;
}
