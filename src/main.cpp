#include "Version.h"
#include "app/AppCore.h"
#include "app/CoreCommands.h"
#include "main_window/AppServices.h"
#include "main_window/MainForm.h"
#include "platform/CallerConsole.h"
#include "platform/Clock.h"
#include "platform/FontWarmUp.h"
#include "platform/QtDialogs.h"
#include "platform/WallpaperSetter.h"
#include "remote/CommandLine.h"
#include "remote/RemoteClient.h"
#include "tray/SingleInstance.h"
#include "tray/Tray.h"
#include "widgets/Assets.h"

#include <QApplication>
#include <QDir>
#include <QIcon>

namespace {

using CallerConsole::Stream;

void describe()
{
    QCoreApplication::setApplicationName(QStringLiteral("tapestrel"));
    QCoreApplication::setApplicationVersion(QString::fromUtf16(TapestrelVersion));
}

// A later start with an option: no window, only the request to the running Tapestrel and its answer.
int request(const Invocation& invocation)
{
    const Folders folders = Folders::forRunningProgram();
    const QString socket = SingleInstance::socketPath(folders.data, SingleInstance::defaultRuntimeFolder());
    if (socket.isEmpty()) {
        // The running program listens in the same place, so it has none either.
        CallerConsole::write(
            Stream::Error,
            QObject::tr("Tapestrel cannot be reached: there is no private runtime folder ($XDG_RUNTIME_DIR)."));
        return 1;
    }
    const RemoteClient client(socket);
    if (!client.running()) {
        if (!startsProgram(invocation.request.verb)) {
            CallerConsole::write(Stream::Error, QObject::tr("Tapestrel is not running."));
            return 1;
        }
        QString problem;
        if (!client.startProgram(QCoreApplication::applicationFilePath(), {}, RemoteClient::startBound, &problem)) {
            CallerConsole::write(Stream::Error, problem);
            return 1;
        }
    }
    const Remote::Reply reply = client.send(invocation.request, RemoteClient::replyBound);
    CallerConsole::write(reply.ok ? Stream::Output : Stream::Error, reply.message);
    return reply.ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const QStringList arguments = CallerConsole::arguments(argc, argv);
    // Read before any window system is reached: a request from cron or a shortcut needs no display of its own.
    const Invocation invocation = parseCommandLine(arguments, QDir::currentPath());
    if (invocation.kind != Invocation::Kind::Run) {
        CallerConsole::attach();
        QCoreApplication core(argc, argv);
        describe();
        switch (invocation.kind) {
        case Invocation::Kind::Send:
            return request(invocation);
        case Invocation::Kind::Help:
        case Invocation::Kind::Version:
            // Formatted now, with the program's name and version known.
            CallerConsole::write(Stream::Output, parseCommandLine(arguments, QDir::currentPath()).text);
            return 0;
        default:
            CallerConsole::write(Stream::Error, invocation.text + QStringLiteral("\n") +
                                                    QObject::tr("Try \"tapestrel --help\" for the options."));
            return 2;
        }
    }

    const FontWarmUp fonts;
    QApplication app(argc, argv);
    describe();
    QApplication::setDesktopFileName(QStringLiteral("org.example.tapestrel"));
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
        QApplication::setWindowIcon(applicationIcon());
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
    // Every size of the icon, for the desktop's task switcher and the dialogs; the window's first frame has its own.
    QObject::connect(&mainForm, &MainForm::firstFrameShown, &mainForm,
                     [] { QApplication::setWindowIcon(applicationIcon()); });
    QObject::connect(&mainForm, &MainForm::quitRequested, &app, &QApplication::quit, Qt::QueuedConnection);
    QObject::connect(&instance, &SingleInstance::showRequested, &mainForm, [&mainForm] { mainForm.tray().bringToFront(); });
    CoreCommands commands(core);
    QObject::connect(&commands, &CoreCommands::showRequested, &mainForm, [&mainForm] { mainForm.tray().bringToFront(); });
    QObject::connect(&commands, &CoreCommands::exitRequested, &mainForm, &MainForm::exitProgram);
    instance.setRequestHandler(
        [&commands](const QByteArray& line, const SingleInstance::Reply& reply) { answerLine(commands, line, reply); });
    mainForm.start();
    const int status = QApplication::exec();
    // The wallpaper being applied gets a few seconds to finish; a desktop that hangs longer keeps its setter (the
    // thread inside it must not see it go) and the program ends without it.
    if (!core.wallpaper().finish(Wallpaper::finishBound))
        static_cast<void>(wallpaperSetter.release());
    return status;
}
