#include "platform/linux/SwayWallpaper.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <csignal>
#include <sys/types.h>

namespace {

struct Process {
    qint64 pid = 0;
    quint64 started = 0; // in clock ticks after boot
};

// A new swaybg that cannot reach the compositor, or finds no background layer there, ends within milliseconds.
constexpr int startupWindowMs = 250;
// Time a new swaybg gets to draw a large picture before the one under or over it goes away.
constexpr int settleMs = 1000;

QString tr(const char* text)
{
    return QCoreApplication::translate("SwayWallpaper", text);
}

struct Status {
    char state = 0;
    quint64 started = 0;
};

std::optional<Status> statusOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = file.readAll();
    // The command name in parentheses may itself hold spaces and parentheses; the fields follow the last ')'.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 20 || fields[0].isEmpty())
        return std::nullopt;
    return Status{fields[0][0], fields[19].toULongLong()};
}

bool isRunning(const Process& process)
{
    const std::optional<Status> status = statusOf(process.pid);
    // A zombie has ended; it only waits for a parent that may never reap it.
    return status && status->started == process.started && status->state != 'Z' && status->state != 'X';
}

void end(const Process& process)
{
    if (isRunning(process))
        ::kill(pid_t(process.pid), SIGTERM);
}

// The socket a Wayland client with this environment connects to.
QString waylandSocket(const QString& display, const QString& runtimeFolder)
{
    const QString name = display.isEmpty() ? QStringLiteral("wayland-0") : display;
    return QDir::cleanPath(name.startsWith(u'/') ? name : runtimeFolder + u'/' + name);
}

QString waylandSocket(const QProcessEnvironment& environment)
{
    return waylandSocket(environment.value(QStringLiteral("WAYLAND_DISPLAY")),
                         environment.value(QStringLiteral("XDG_RUNTIME_DIR")));
}

// Every swaybg drawing on the display behind `socket`, whoever started it.
QList<Process> backgroundClientsOn(const QString& socket)
{
    QList<Process> found;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : pids) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != "swaybg")
            continue;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        if (!environ.open(QIODevice::ReadOnly))
            continue;
        QString display;
        QString runtimeFolder;
        for (const QByteArray& variable : environ.readAll().split('\0')) {
            if (variable.startsWith("WAYLAND_DISPLAY="))
                display = QFile::decodeName(variable.mid(int(qstrlen("WAYLAND_DISPLAY="))));
            else if (variable.startsWith("XDG_RUNTIME_DIR="))
                runtimeFolder = QFile::decodeName(variable.mid(int(qstrlen("XDG_RUNTIME_DIR="))));
        }
        const std::optional<Status> status = statusOf(pid);
        if (status && waylandSocket(display, runtimeFolder) == socket)
            found << Process{pid, status->started};
    }
    return found;
}

// swaymsg's complaint without the time and source file it logs it with.
QString swaymsgWords(const QString& output)
{
    static const QRegularExpression logPrefix(QStringLiteral("^\\d+:\\d+:\\d+\\.\\d+ \\[\\w+\\] \\[[^\\]]*\\] "),
                                              QRegularExpression::MultilineOption);
    return DesktopTools::sentence(QString(output).remove(logPrefix));
}

// How a path is written in sway's command language so that it stays one path: spaces, ';' and ',' would split
// the command, and sway expands the path like a shell word ($, ~, *, quotes).
QString swayQuoted(const QString& path)
{
    // sway keeps a backslash-escaped character in its word and then expands the path like a shell, which turns
    // "\c" into "c"; characters beyond ASCII mean nothing to either and stay as they are.
    QString quoted;
    for (const QChar c : path) {
        const char16_t u = c.unicode();
        const bool plain = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
                           u == u'/' || u == u'.' || u == u'_' || u == u'-' || u > 0x7f;
        if (!plain)
            quoted += u'\\';
        quoted += c;
    }
    return quoted;
}

} // namespace

SwayWallpaper::SwayWallpaper(QProcessEnvironment environment, QString compositor, int timeoutMs)
    : m_environment(std::move(environment)), m_compositor(std::move(compositor)), m_timeoutMs(timeoutMs)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMs);
    QObject::connect(&m_settle, &QTimer::timeout, &m_settle, [this] { requestFollowUp(); });
}

SwayWallpaper::~SwayWallpaper()
{
    // Quitting before the new swaybg settled must not leave the previous one running for the rest of the session.
    if (m_othersUp)
        endOtherBackgroundClients();
}

QString SwayWallpaper::desktopName() const
{
    return m_compositor;
}

WallpaperSetter::Result SwayWallpaper::apply(const QString& bitmapPath)
{
    const Result result = applyOn(bitmapPath, {});
    applied();
    return result;
}

void SwayWallpaper::applied()
{
    if (m_started.exchange(false))
        m_settle.start();
}

void SwayWallpaper::followUp(const ScreenLayout&)
{
    endOtherBackgroundClients();
}

WallpaperSetter::Result SwayWallpaper::applyOn(const QString& bitmapPath, const ScreenLayout&)
{
    if (!QFileInfo::exists(bitmapPath))
        return Result{false, DesktopTools::missingBitmap(bitmapPath), false};
    const QString picture = QFileInfo(bitmapPath).absoluteFilePath();
    const QString kept = DesktopTools::keptWallpaper(picture);
    const QString swaybg = DesktopTools::findProgram(QStringLiteral("swaybg"), m_environment);
    if (!swaybg.isEmpty())
        return startBackgroundClient(swaybg, picture, kept);
    const QString swaymsg = DesktopTools::findProgram(QStringLiteral("swaymsg"), m_environment);
    if (!swaymsg.isEmpty())
        return askSway(swaymsg, picture, kept);
    return Result{
        false, tr("swaybg, which draws the wallpaper on %1, is not installed.").arg(m_compositor) + u' ' + kept, true};
}

WallpaperSetter::Result SwayWallpaper::startBackgroundClient(const QString& program, const QString& picture,
                                                             const QString& kept)
{
    QProcess starter;
    starter.setProgram(program);
    starter.setArguments({QStringLiteral("-i"), picture, QStringLiteral("-m"), QStringLiteral("fill")});
    starter.setProcessEnvironment(m_environment);
    starter.setWorkingDirectory(QDir::rootPath());
    starter.setStandardInputFile(QProcess::nullDevice());
    starter.setStandardOutputFile(QProcess::nullDevice());
    starter.setStandardErrorFile(QProcess::nullDevice());
    qint64 pid = 0;
    const std::optional<Status> status = starter.startDetached(&pid) ? statusOf(pid) : std::nullopt;
    if (!status)
        return Result{false,
                      tr("swaybg could not be started: %1").arg(DesktopTools::sentence(starter.errorString())) + u' ' +
                          kept,
                      true};
    const Process started{pid, status->started};

    if (!m_clientsProven) {
        // Once one swaybg has stayed up, later ones reach the same compositor, so only the first is waited for.
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < startupWindowMs && isRunning(started))
            QThread::msleep(10);
        if (!isRunning(started))
            return Result{false,
                          tr("swaybg ended at once: %1 (Wayland display %2) did not take a background from it.")
                                  .arg(m_compositor, waylandSocket(m_environment)) +
                              u' ' + kept,
                          true};
        m_clientsProven = true;
    }
    m_currentPid = started.pid;
    m_currentStarted = started.started;
    m_started = true;
    m_othersUp = true;
    return {};
}

void SwayWallpaper::endOtherBackgroundClients()
{
    m_othersUp = false;
    // If the new one died after all, the older ones are all that shows a wallpaper: keep them.
    if (!isRunning(Process{m_currentPid, m_currentStarted}))
        return;
    for (const Process& client : backgroundClientsOn(waylandSocket(m_environment))) {
        if (client.pid != m_currentPid)
            end(client);
    }
}

WallpaperSetter::Result SwayWallpaper::askSway(const QString& program, const QString& picture, const QString& kept)
{
    if (m_givenUp)
        return *m_givenUp;
    const DesktopTools::Run run = DesktopTools::run(program,
                                                    {QStringLiteral("output"), QStringLiteral("*"),
                                                     QStringLiteral("bg"), swayQuoted(picture), QStringLiteral("fill")},
                                                    m_environment, m_timeoutMs);
    switch (run.status) {
    case DesktopTools::Run::Status::Finished:
        if (run.exitCode == 0)
            return {};
        return Result{false, tr("sway could not set the wallpaper: %1").arg(swaymsgWords(run.output)) + u' ' + kept,
                      true};
    case DesktopTools::Run::Status::FailedToStart:
        return Result{
            false, tr("swaymsg could not be started: %1").arg(DesktopTools::sentence(run.output)) + u' ' + kept, true};
    case DesktopTools::Run::Status::TimedOut:
        break;
    }
    m_givenUp = Result{false,
                       tr("sway did not answer swaymsg within %1; Tapestrel will not ask it again during this run.")
                               .arg(DesktopTools::seconds(m_timeoutMs)) +
                           u' ' + kept,
                       true};
    return *m_givenUp;
}
