#include "main_window/AppServices.h"
#include "main_window/MainForm.h"
#include "platform/Clock.h"
#include "platform/QtDialogs.h"
#include "platform/WallpaperSetter.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tapestrel"));
    QApplication::setApplicationVersion(QStringLiteral("4.0.1"));
    QApplication::setDesktopFileName(QStringLiteral("org.example.tapestrel"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/tapestrel.svg")));

    QtDialogs dialogs;
    SystemClock clock;
    const std::unique_ptr<WallpaperSetter> wallpaperSetter = makeWallpaperSetter(QProcessEnvironment::systemEnvironment());
    AppServices services{dialogs, clock, Folders::forRunningProgram(), *wallpaperSetter, {}};

    MainForm mainForm(services);
    QObject::connect(&mainForm, &MainForm::quitRequested, &app, &QApplication::quit, Qt::QueuedConnection);
    mainForm.start();
    return QApplication::exec();
}
