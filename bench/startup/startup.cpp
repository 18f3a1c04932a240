// Tapestrel's start-up as the program does it, over the program folder given as the argument; ends as soon as
// MainForm is on screen with its list filled. Like the reference, it ends there without tearing down: the figure is
// the start, not the exit.
#include "core/app/AppCore.h"
#include "platform/Clock.h"
#include "platform/FontWarmUp.h"
#include "platform/WallpaperSetter.h"
#include "ui/dialogs/QtDialogs.h"
#include "ui/library/PictureList.h"
#include "core/app/SessionStart.h"
#include "platform/Autostart.h"
#include "ui/main_window/AppServices.h"
#include "ui/main_window/MainForm.h"
#include "ui/widgets/Assets.h"

#include <QApplication>
#include <QTest>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const FontWarmUp fonts;
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_startup PROGRAM_FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QtDialogs dialogs;
    SystemClock clock;
    const std::unique_ptr<WallpaperSetter> setter = makeWallpaperSetter(QProcessEnvironment::systemEnvironment());
    const std::unique_ptr<Autostart> autostart = makeAutostart();
    SessionStart sessionStart(*autostart, QCoreApplication::applicationFilePath());
    AppServices services{dialogs, clock, Folders{folder, folder, folder + QStringLiteral("/user-data")}, sessionStart};
    AppCore core(services.folders, clock, *setter);
    MainForm form(core, services);
    QObject::connect(&form, &MainForm::firstFrameShown, &form, [] { QApplication::setWindowIcon(applicationIcon()); });
    form.start();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    if (qEnvironmentVariableIsSet("BENCH_VERBOSE"))
        std::printf("%d pictures listed\n", form.lstPic->count());
    std::fflush(stdout);
    std::_Exit(0);
}
