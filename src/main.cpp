#include "Version.h"
#include "app/AppCore.h"
#include "main_window/AppServices.h"
#include "main_window/MainForm.h"
#include "platform/Clock.h"
#include "platform/QtDialogs.h"
#include "platform/WallpaperSetter.h"
#include "tray/SingleInstance.h"
#include "tray/Tray.h"

#include <QApplication>
#include <QDir>
#include <QIcon>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tapestrel"));
    QApplication::setApplicationVersion(QString::fromUtf16(TapestrelVersion));
    QApplication::setDesktopFileName(QStringLiteral("org.example.tapestrel"));
    // Rendered at build time in every size a desktop asks for, so no system needs an SVG reader for it.
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/assets/tapestrel-%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
    // The program ends when MainForm unloads, not when its last window hides: in the tray it has none on screen.
    QApplication::setQuitOnLastWindowClosed(false);

    QtDialogs dialogs;
    const Folders folders = Folders::forRunningProgram();

    // One Tapestrel per library: a second start brings the running one forward and ends.
    SingleInstance instance(folders.data, SingleInstance::defaultRuntimeFolder());
    switch (instance.claim()) {
    case SingleInstance::Claim::First:
        break;
    case SingleInstance::Claim::AlreadyRunning:
        return 0;
    case SingleInstance::Claim::NotAnswering:
        dialogs.message(nullptr,
                        QObject::tr("Tapestrel is already running for the library in %1, but it does not answer.\n"
                                    "End that Tapestrel before starting it again.")
                            .arg(QDir::toNativeSeparators(folders.data)),
                        applicationTitle(), Dialogs::Icon::Warning, Dialogs::Buttons::Ok);
        return 1;
    case SingleInstance::Claim::Unguarded:
        qWarning("Tapestrel cannot make sure it runs only once: %s", qPrintable(instance.problem()));
        break;
    }

    SystemClock clock;
    std::unique_ptr<WallpaperSetter> wallpaperSetter = makeWallpaperSetter(QProcessEnvironment::systemEnvironment());
    AppServices services{dialogs, clock, folders, *wallpaperSetter};

    AppCore core(folders, clock, *wallpaperSetter);
    MainForm mainForm(core, services);
    QObject::connect(&mainForm, &MainForm::quitRequested, &app, &QApplication::quit, Qt::QueuedConnection);
    QObject::connect(&instance, &SingleInstance::showRequested, &mainForm, [&mainForm] { mainForm.tray().bringToFront(); });
    mainForm.start();
    const int status = QApplication::exec();
    // The wallpaper being applied gets a few seconds to finish; a desktop that hangs longer keeps its setter (the
    // thread inside it must not see it go) and the program ends without it.
    if (!core.wallpaper().finish(Wallpaper::finishBound))
        static_cast<void>(wallpaperSetter.release());
    return status;
}
