/*
 * Sets the LXQt wallpaper by running pcmanfm-qt --set-wallpaper, after checking that the program
 * is on the environment's PATH and, when a session bus is connected, that the desktop's D-Bus
 * service is registered. The picture is passed under a fresh name from FreshName, which is handed
 * over only when pcmanfm-qt exits with code 0. A timeout is stored in m_givenUp and returned on
 * every later call, while other failures are tried again on the next call.
 */
#include "platform/linux/LxqtWallpaper.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFileInfo>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("LxqtWallpaper", text);
}

} // namespace

LxqtWallpaper::LxqtWallpaper(QProcessEnvironment environment, QDBusConnection bus, int timeoutMs)
    : m_environment(std::move(environment)), m_bus(std::move(bus)), m_timeoutMs(timeoutMs)
{
}

QString LxqtWallpaper::desktopName() const
{
    return QStringLiteral("LXQt");
}

WallpaperSetter::Result LxqtWallpaper::apply(const QString& bitmapPath)
{
    if (!QFileInfo::exists(bitmapPath))
        return Result{false, DesktopTools::missingBitmap(bitmapPath), false};
    // A stored give-up is returned before the PATH lookup and the bus check, so pcmanfm-qt is
    // never looked for or started again.
    if (m_givenUp)
        return *m_givenUp;
    const QString kept = DesktopTools::keptWallpaper(bitmapPath);
    const QString program = DesktopTools::findProgram(QStringLiteral("pcmanfm-qt"), m_environment);
    // A missing program is reported first; when the bus is not connected, the following running
    // check is skipped and pcmanfm-qt is run anyway.
    if (program.isEmpty())
        return Result{false, tr("The LXQt desktop program pcmanfm-qt is not installed.") + u' ' + kept, true};
    // With no pcmanfm-qt running, --set-wallpaper only edits a settings file nobody shows and still succeeds.
    if (m_bus.isConnected() && !m_bus.interface()->isServiceRegistered(QStringLiteral("org.pcmanfm.PCManFM")))
        return Result{false, tr("The LXQt desktop (pcmanfm-qt --desktop) is not running.") + u' ' + kept, true};

    // pcmanfm-qt ignores a picture whose name it already shows.
    FreshName fresh(bitmapPath);
    // Unlike the LXDE setter, this passes fresh.path() rather than bitmapPath.
    const DesktopTools::Run run =
        DesktopTools::run(program, {QStringLiteral("--set-wallpaper=") + fresh.path()}, m_environment, m_timeoutMs);
    switch (run.status) {
    case DesktopTools::Run::Status::Finished:
        if (run.exitCode == 0) {
            // Only a zero exit code calls handedOver; every other path below returns without it.
            fresh.handedOver();
            return {};
        }
        // The message carries the exit code and pcmanfm-qt's own output, made into a sentence,
        // followed by the kept sentence.
        return Result{false,
                      tr("pcmanfm-qt could not set the wallpaper (exit code %1): %2")
                              .arg(run.exitCode)
                              .arg(DesktopTools::sentence(run.output)) +
                          u' ' + kept,
                      true};
    case DesktopTools::Run::Status::FailedToStart:
        return Result{false,
                      tr("pcmanfm-qt could not be started: %1").arg(DesktopTools::sentence(run.output)) + u' ' + kept,
                      true};
    case DesktopTools::Run::Status::TimedOut:
        break;
    }
    // Stored so that every later apply returns this Result without running pcmanfm-qt.
    m_givenUp = Result{false,
                       tr("pcmanfm-qt did not finish within %1; Tapestrel will not start it again during this run.")
                               .arg(DesktopTools::seconds(m_timeoutMs)) +
                           u' ' + kept,
                       true};
    return *m_givenUp;
}
