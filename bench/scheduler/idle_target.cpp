// One idle program for run.sh to watch: prints "ready" once it is set up, then sits in its event loop.
//
//   bench_scheduler_idle bare        a plain window, no timer
//   bench_scheduler_idle timer-1s    a plain window with a 1-second timer
//   bench_scheduler_idle timer-1ms   a plain window with a 1-millisecond timer (polling)
//   bench_scheduler_idle scheduler   Tapestrel's main window with its timer running every 10 minutes, minimized and
//                                    hidden as the notification area keeps it

#include "core/app/AppCore.h"
#include "platform/Clock.h"
#include "platform/WallpaperSetter.h"
#include "ui/dialogs/QtDialogs.h"
#include "ui/library/PictureList.h"
#include "core/app/SessionStart.h"
#include "platform/Autostart.h"
#include "ui/main_window/AppServices.h"
#include "ui/main_window/MainForm.h"
#include "ui/main_window/SchedulerController.h"
#include "ui/scheduler/frmTimer.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

// The desktop is not what is measured: a setter that only says yes.
struct QuietDesktop final : WallpaperSetter {
    QString desktopName() const override { return QStringLiteral("a benchmark"); }
    Result apply(const QString&) override { return {}; }
};

void ready()
{
    std::printf("ready\n");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("bare");

    if (mode != QLatin1String("scheduler")) {
        QWidget window;
        window.setWindowTitle(mode);
        window.resize(414, 289);
        window.show();
        QTimer timer;
        if (mode == QLatin1String("timer-1s"))
            timer.start(1000);
        else if (mode == QLatin1String("timer-1ms"))
            timer.start(1);
        else if (mode != QLatin1String("bare"))
            return 2;
        QTimer::singleShot(500, &ready);
        return QApplication::exec();
    }

    QTemporaryDir folder;
    QDir().mkpath(folder.filePath(QStringLiteral("Images")));
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) {
        QImage picture(320, 200, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        picture.save(folder.filePath(QStringLiteral("Images/") + QLatin1String(name)), "BMP");
    }
    QtDialogs dialogs;
    SystemClock clock;
    QuietDesktop desktop;
    const std::unique_ptr<Autostart> autostart = makeAutostart();
    SessionStart sessionStart(*autostart, QCoreApplication::applicationFilePath());
    AppServices services{dialogs, clock, Folders{folder.path(), folder.path(), folder.filePath("user-data")},
                         sessionStart};
    AppCore core(services.folders, clock, desktop);
    MainForm form(core, services);
    form.start();
    // The user's way: the box, "Ok" with the default ten minutes, then "Ok (Minimize)".
    form.chkRnd->click();
    form.scheduler().settingsWindow().cmdOK->click();
    form.cmdOK->click();
    if (!core.changesRunning())
        return 3;
    // The notification area hides a minimized window.
    QTimer::singleShot(300, &form, [&form] {
        form.hide();
        QTimer::singleShot(200, &ready);
    });
    return QApplication::exec();
}
