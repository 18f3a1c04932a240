#pragma once

#include <QPoint>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>

// The X tools tests drive a real display with: xdotool for the mouse and the keyboard, xwininfo and xprop to see
// what the window manager and the tray host made of the program's windows.
namespace XTools {

// Runs the tool; `ok`, when given, tells whether it ran and ended with status 0.
inline QString run(const QString& program, const QStringList& arguments, bool* ok = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
        qWarning("%s did not finish", qPrintable(program));
        if (ok)
            *ok = false;
        return {};
    }
    const bool succeeded = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!succeeded)
        qWarning("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
    if (ok)
        *ok = succeeded;
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// Clicks `button` `count` times at the global position, as a user's mouse would.
inline void click(QPoint global, int button, int count = 1)
{
    run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(global.x()),
                                    QString::number(global.y()), QStringLiteral("click"), QStringLiteral("--repeat"),
                                    QString::number(count), QStringLiteral("--delay"), QStringLiteral("80"),
                                    QString::number(button)});
}

// Presses and releases the keys (xdotool's names: "Return", "a", "ctrl+a") on whatever window has the keyboard.
inline void key(const QStringList& keys)
{
    run(QStringLiteral("xdotool"), QStringList{QStringLiteral("key")} + keys);
}

// Asks the window manager to minimize the window, as its minimize button does.
inline void minimize(WId window)
{
    run(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), QString::number(window)});
}

// How many windows are docked and mapped in trayer's panel: the icons it shows.
inline int trayerIcons()
{
    const QStringList lines = run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")})
                                  .split(u'\n');
    static const QRegularExpression indent(QStringLiteral("^(\\s*)0x"));
    static const QRegularExpression client(QStringLiteral(": \\(\"[^\"]+\" \"[^\"]+\"\\)"));
    int panelIndent = -1;
    int icons = 0;
    for (const QString& line : lines) {
        const QRegularExpressionMatch match = indent.match(line);
        if (!match.hasMatch())
            continue;
        const int depth = int(match.capturedLength(1));
        if (panelIndent >= 0 && depth <= panelIndent)
            panelIndent = -1;
        // trayer wraps each icon in a nameless window of its own; the icon is the window with a class
        if (panelIndent >= 0 && client.match(line).hasMatch() &&
            run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), line.trimmed().section(u' ', 0, 0)})
                .contains(QLatin1String("IsViewable")))
            ++icons;
        if (line.contains(QLatin1String("\"panel\": (\"panel\" \"trayer\")")))
            panelIndent = depth;
    }
    return icons;
}

// The window the window manager made active (_NET_ACTIVE_WINDOW) and the one with the keyboard, when they agree;
// 0 when they do not or a tool fails.
inline WId activeWindow()
{
    bool managed = false;
    bool focused = false;
    const WId active = run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).trimmed().toULongLong(&managed);
    const WId focus = run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}).trimmed().toULongLong(&focused);
    return managed && focused && active == focus ? active : 0;
}

// The window manager's word on a window: "Normal", "Iconic" or "Withdrawn" (no WM_STATE at all). An xprop that
// fails says nothing about the window and gives "unknown", never one of those.
inline QString wmState(WId window)
{
    bool ok = false;
    const QString out = run(QStringLiteral("xprop"),
                            {QStringLiteral("-id"), QString::number(window), QStringLiteral("WM_STATE")}, &ok);
    if (!ok)
        return QStringLiteral("unknown (xprop failed)");
    static const QRegularExpression state(QStringLiteral("window state: (\\w+)"));
    const QRegularExpressionMatch match = state.match(out);
    if (match.hasMatch())
        return match.captured(1);
    // "not found." for this window; "no such atom on any window." when no window has ever had a WM_STATE.
    if (out.contains(QLatin1String("WM_STATE:  not found.")) || out.contains(QLatin1String("no such atom")))
        return QStringLiteral("Withdrawn");
    return QStringLiteral("unknown (xprop said: %1)").arg(out.trimmed());
}

// What task bars make of a window: "in the task bar", "skips the task bar" (_NET_WM_STATE_SKIP_TASKBAR), or
// "belongs to 0x..." (WM_TRANSIENT_FOR: task bars leave such a window to the one it belongs to).
inline QString taskBar(WId window)
{
    bool ok = false;
    const QString out = run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window),
                                                      QStringLiteral("_NET_WM_STATE"), QStringLiteral("WM_TRANSIENT_FOR")},
                            &ok);
    if (!ok)
        return QStringLiteral("unknown (xprop failed)");
    if (out.contains(QLatin1String("_NET_WM_STATE_SKIP_TASKBAR")))
        return QStringLiteral("skips the task bar");
    static const QRegularExpression owner(QStringLiteral("WM_TRANSIENT_FOR\\(WINDOW\\): window id # (0x[0-9a-f]+)"));
    const QRegularExpressionMatch match = owner.match(out);
    if (match.hasMatch())
        return QStringLiteral("belongs to ") + match.captured(1);
    return QStringLiteral("in the task bar");
}

} // namespace XTools
