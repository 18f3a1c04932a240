#include "platform/linux/DesktopEntryAutostart.h"

#include <QDir>
#include <QStandardPaths>

#include <algorithm>

namespace {

// The characters that make an argument of a desktop entry's Exec line need quotes.
constexpr QStringView reservedInExec = u" \t\n\"'\\><~|&;$*?#()`";
// Inside quotes these take a backslash.
constexpr QStringView escapedInQuotes = u"\"`$\\";

// One argument of an Exec line: quoted when it holds a reserved character, and every literal % doubled, since a
// single one starts a field code.
QString execArgument(const QString& argument)
{
    QString written = argument;
    if (argument.isEmpty() ||
        std::any_of(argument.begin(), argument.end(), [](QChar c) { return reservedInExec.contains(c); })) {
        written = QStringLiteral("\"");
        for (const QChar c : argument) {
            if (escapedInQuotes.contains(c))
                written += u'\\';
            written += c;
        }
        written += u'"';
    }
    return written.replace(u'%', QLatin1String("%%"));
}

// A value of the key file: a backslash and the characters that would end or bend its line become escapes. This
// comes on top of the Exec line's own quoting, so a backslash in a quoted argument ends up as four.
QString keyFileValue(const QString& value)
{
    QString written;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'\\':
            written += QLatin1String("\\\\");
            break;
        case u'\n':
            written += QLatin1String("\\n");
            break;
        case u'\t':
            written += QLatin1String("\\t");
            break;
        case u'\r':
            written += QLatin1String("\\r");
            break;
        default:
            written += c;
        }
    }
    if (written.startsWith(u' '))
        written.replace(0, 1, QLatin1String("\\s"));
    return written;
}

QString keyFileString(QStringView value)
{
    QString read;
    for (qsizetype n = 0; n < value.size(); ++n) {
        if (value[n] != u'\\' || n + 1 == value.size()) {
            read += value[n];
            continue;
        }
        switch (value[++n].unicode()) {
        case u's':
            read += u' ';
            break;
        case u'n':
            read += u'\n';
            break;
        case u't':
            read += u'\t';
            break;
        case u'r':
            read += u'\r';
            break;
        case u'\\':
            read += u'\\';
            break;
        default:
            // Not an escape of the key file: left for the Exec line's own rules.
            read += u'\\';
            read += value[n];
        }
    }
    return read;
}

// An Exec line split into its arguments as a session does: no shell, quotes group, and
// %% is a literal %.
QStringList execArguments(QStringView exec)
{
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype n = 0; n < exec.size(); ++n) {
        const QChar c = exec[n];
        if (quoted) {
            if (c == u'\\' && n + 1 < exec.size() && escapedInQuotes.contains(exec[n + 1]))
                current += exec[++n];
            else if (c == u'"')
                quoted = false;
            else
                current += c;
        } else if (c == u' ' || c == u'\t' || c == u'\n') {
            if (inArgument)
                arguments << current;
            current.clear();
            inArgument = false;
        } else {
            if (c == u'"')
                quoted = true;
            else
                current += c;
            inArgument = true;
        }
    }
    if (inArgument)
        arguments << current;
    for (QString& argument : arguments)
        argument.replace(QLatin1String("%%"), QLatin1String("%"));
    return arguments;
}

} // namespace

DesktopEntryAutostart::DesktopEntryAutostart(const QString& autostartFolder)
    : AutostartFile(QDir(autostartFolder).filePath(QStringLiteral("tapestrel.desktop")))
{
}

QString DesktopEntryAutostart::userFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("autostart"));
}

QByteArray DesktopEntryAutostart::entryFor(const QString& programPath) const
{
    // TryExec: once the program is deleted or moved, the session skips the entry instead of reporting a failure.
    // The icon is the one the installation puts in the icon theme.
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Tapestrel\n"
                                         "Comment=Changes the desktop wallpaper from the notification area\n"
                                         "Exec=%1\n"
                                         "TryExec=%2\n"
                                         "Icon=tapestrel\n"
                                         "Terminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(keyFileValue(execArgument(programPath) + QStringLiteral(" --tray")),
                                   keyFileValue(programPath));
    return entry.toUtf8();
}

AutostartFile::Reading DesktopEntryAutostart::read(const QByteArray& entry) const
{
    Reading reading;
    bool hidden = false;
    bool gnomeEnabled = true;
    bool inMainGroup = false;
    const QString text = QString::fromUtf8(entry);
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.startsWith(u'[')) {
            inMainGroup = line == u"[Desktop Entry]";
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inMainGroup || line.startsWith(u'#') || equals < 0)
            continue;
        const QStringView key = line.left(equals).trimmed();
        const QStringView value = line.mid(equals + 1).trimmed();
        if (key == u"Exec") {
            const QStringList arguments = execArguments(keyFileString(value));
            reading.program = arguments.isEmpty() ? QString() : arguments.constFirst();
        } else if (key == u"Hidden") {
            // How desktops switch an entry off (KDE Plasma's settings, a system-wide entry overridden).
            hidden = value == u"true";
        } else if (key == u"X-GNOME-Autostart-enabled") {
            gnomeEnabled = value != u"false";
        }
    }
    reading.enabled = !hidden && gnomeEnabled;
    return reading;
}

std::unique_ptr<Autostart> makeAutostart()
{
    return std::make_unique<DesktopEntryAutostart>(DesktopEntryAutostart::userFolder());
}
