#include "Version.h"
#include "core/app/AppCore.h"
#include "core/app/CoreCommands.h"
#include "core/app/SessionStart.h"
#include "core/instance/SingleInstance.h"
#include "core/remote/CommandLine.h"
#include "core/remote/CommandTarget.h"
#include "core/remote/RemoteClient.h"
#include "platform/Autostart.h"
#include "platform/CallerConsole.h"
#include "platform/Clock.h"
#include "platform/FontWarmUp.h"
#include "platform/SettingsStorage.h"
#include "platform/TerminationRequests.h"
#include "platform/WallpaperSetter.h"
#include "ui/dialogs/QtDialogs.h"
#include "ui/main_window/AppServices.h"
#include "ui/main_window/MainForm.h"
#include "ui/tray/Tray.h"
#include "ui/widgets/Assets.h"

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

// The answer may name a file whose name holds control characters: they are shown escaped.
void print(Stream stream, const QString& text) { CallerConsole::write(stream, printable(text, true)); }

// How long a request waits for its answer. Tests that talk to a program which never answers may shorten it through
// the environment; nobody can make it longer.
std::chrono::milliseconds replyBound()
{
    bool given = false;
    const int shorter = qEnvironmentVariableIntValue("TAPESTREL_REPLY_TIMEOUT_MS", &given);
    if (given && shorter > 0 && shorter < RemoteClient::replyBound.count())
        return std::chrono::milliseconds(shorter);
    return RemoteClient::replyBound;
}

// A later start with an option: no window, only the request to the running Tapestrel and its answer.
int request(const Invocation& invocation)
{
    const Folders folders = Folders::forRunningProgram();
    const QString runtimeFolder = SingleInstance::defaultRuntimeFolder();
    const QString unguarded = SingleInstance::guardProblem(folders.data, runtimeFolder);
    if (!unguarded.isEmpty()) {
        // The running program would listen in the same place, so it could not either: nothing can be asked, and a
        // program started for the request could not be reached.
        print(Stream::Error, QObject::tr("Tapestrel cannot be reached: the single-instance guard cannot be made because %1.")
                          .arg(unguarded));
        return 1;
    }
    const RemoteClient client(SingleInstance::socketPath(folders.data, runtimeFolder));
    switch (client.presence()) {
    case RemoteClient::Presence::Running:
        break;
    case RemoteClient::Presence::NotAnswering:
        // Another start would take over the socket of one that may still wake up: two programs on one library.
        print(Stream::Error, RemoteClient::notAnsweringMessage());
        return 1;
    case RemoteClient::Presence::NotRunning:
        if (!startsProgram(invocation.request.verb)) {
            print(Stream::Error, QObject::tr("Tapestrel is not running."));
            return 1;
        }
        QString problem;
        if (!client.startProgram(QCoreApplication::applicationFilePath(), {}, RemoteClient::startBound, &problem)) {
            print(Stream::Error, problem);
            return 1;
        }
        break;
    }
    const Remote::Reply reply = client.send(invocation.request, replyBound());
    print(reply.ok ? Stream::Output : Stream::Error, reply.message);
    return reply.ok ? 0 : 1;
}

// --autostart on|off: the entry is the user's, not the running program's, so it is written here whether or not a
// Tapestrel runs. It names this program, wherever it was started from.
int turnAutostart(bool on)
{
    const std::unique_ptr<Autostart> autostart = makeAutostart();
    SessionStart sessionStart(*autostart, QCoreApplication::applicationFilePath());
    const Outcome outcome = sessionStart.set(on);
    print(outcome.done ? Stream::Output : Stream::Error, outcome.text());
    return outcome.done ? 0 : 1;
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
        case Invocation::Kind::Autostart:
            return turnAutostart(invocation.autostartOn);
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

    // One Tapestrel per library: a second start brings the running one forward and ends. One started into the tray
    // (by the session, say) leaves the running one as it is: no window is to show.
    SingleInstance instance(folders.data, SingleInstance::defaultRuntimeFolder());
    const auto ifRunning = invocation.inTray ? SingleInstance::IfRunning::LeaveAsIs : SingleInstance::IfRunning::Show;
    switch (instance.claim(ifRunning)) {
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
    const std::unique_ptr<Autostart> autostart = makeAutostart();
    SessionStart sessionStart(*autostart, QCoreApplication::applicationFilePath());
    AppServices services{dialogs, clock, folders, sessionStart};

    // Beside the library when that is carried around with the program, else in the user's own settings.
    const std::unique_ptr<SettingsStorage> settings = SettingsStorage::forLibrary(folders);
    AppCore core(folders, clock, *wallpaperSetter, settings.get());
    MainForm mainForm(core, services);
    // Every size of the icon, for the desktop's task switcher and the dialogs; the window's first frame has its own.
    QObject::connect(&mainForm, &MainForm::firstFrameShown, &mainForm,
                     [] { QApplication::setWindowIcon(applicationIcon()); });
    QObject::connect(&core, &AppCore::quitting, &app, &QApplication::quit, Qt::QueuedConnection);
    QObject::connect(&instance, &SingleInstance::showRequested, &mainForm, [&mainForm] { mainForm.tray().bringToFront(); });
    // Ended by the system (a log-out, a shut-down), it ends as "Exit" does: the list and the settings are kept.
    TerminationRequests ends;
    QObject::connect(&ends, &TerminationRequests::requested, &core, &AppCore::quit);
    CoreCommands commands(core, sessionStart);
    QObject::connect(&commands, &CoreCommands::showRequested, &mainForm, [&mainForm] { mainForm.tray().bringToFront(); });
    instance.setRequestHandler(
        [&commands](const QByteArray& line, const SingleInstance::Reply& reply) { answerLine(commands, line, reply); });
    mainForm.start(invocation.inTray ? MainForm::Opening::InTray : MainForm::Opening::Window);
    const int status = QApplication::exec();
    // The wallpaper being applied gets a few seconds to finish; a desktop that hangs longer keeps its setter (the
    // thread inside it must not see it go) and the program ends without it.
    if (!core.wallpaper().finish(Wallpaper::finishBound))
        static_cast<void>(wallpaperSetter.release());
    return status;
}
