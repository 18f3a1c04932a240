/*
 * Turns the program's arguments into an Invocation. Qt's own start-up options are stripped first,
 * then QCommandLineParser reads the verb options, --tray and --autostart. Help and version win
 * over everything else. A positional argument, two different options, or a repeated --set or
 * --autostart value is an error. A single verb yields a Send carrying its Remote::Request, with a
 * relative --set file resolved against the caller's working folder. startsProgram says which verbs
 * are worth launching a program for when none is running.
 */
#include "core/remote/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <array>

namespace {

// One command-line verb: its Remote::Verb, the option's name without dashes, and its untranslated
// help text, which goes through tr() when the option is built.
struct Option {
    Remote::Verb verb;
    const char* name;
    const char* description;
};

// parseCommandLine adds the options in this order and maps each parsed option back to its verb by
// the same index, so this order is also the order of the help text.
constexpr std::array<Option, 8> verbOptions{{
    {Remote::Verb::Next, "next", "Change the wallpaper to the next picture."},
    {Remote::Verb::Previous, "previous", "Change the wallpaper back to the picture before."},
    {Remote::Verb::Start, "start", "Start the timed changes with the current timer settings."},
    {Remote::Verb::Stop, "stop", "Stop the timed changes."},
    {Remote::Verb::Show, "show", "Bring the Tapestrel window forward."},
    {Remote::Verb::Quit, "quit", "Save the picture list and end Tapestrel."},
    {Remote::Verb::Set, "set", "Make the picture FILE the wallpaper now, without adding it to the library."},
    {Remote::Verb::Status, "status",
     "Print the current picture, whether the changes run, the next change, the desktop and whether Tapestrel starts "
     "with the session."},
}};

QString tr(const char* text) { return QCoreApplication::translate("CommandLine", text); }

// Qt reads these itself when the program starts (QGuiApplication's and QApplication's options); they are not ours
// to refuse. Those in the first list take a value, as the next argument or after "=".
const QStringList qtOptionsWithValue{"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
                                     "qwindowicon", "qwindowtitle", "session", "style", "stylesheet", "display",
                                     "geometry", "qmljsdebugger"};
const QStringList qtFlags{"reverse", "widgetcount", "nograb", "dograb", "sync"};

// Drops Qt's own options so the parser does not refuse them as unknown. Element 0 (the program's
// name), arguments not starting with '-' and "--" itself pass through, and both the "-style" and
// "--style" spellings match. Example: ["tapestrel", "-style", "fusion", "--next"] becomes
// ["tapestrel", "--next"], while "--style=fusion" drops only itself.
QStringList withoutQtOptions(const QStringList& arguments)
{
    QStringList ours;
    for (qsizetype n = 0; n < arguments.size(); ++n) {
        const QString& argument = arguments.at(n);
        if (n == 0 || !argument.startsWith(u'-') || argument == QLatin1String("--")) {
            ours << argument;
            continue;
        }
        // The dashes are stripped and any "=value" is cut off, so "--platform=xcb" is looked up as
        // "platform". `joined` records that the value was inside this same argument.
        QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
        const bool joined = name.contains(u'=');
        name = name.section(u'=', 0, 0);
        if (qtOptionsWithValue.contains(name)) {
            // A separate value is the next argument and is skipped along with the option. When the
            // option is last, the increment just ends the loop.
            if (!joined)
                ++n; // its value
        } else if (!qtFlags.contains(name)) {
            ours << argument;
        }
    }
    return ours;
}

} // namespace

Invocation parseCommandLine(const QStringList& arguments, const QString& workingFolder)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        tr("Tapestrel changes the desktop wallpaper.\n"
           "Without options it starts, or brings the running Tapestrel forward; with --tray it starts in the "
           "notification area. --autostart turns starting with the session on or off. Any other option asks the "
           "running Tapestrel to do that, prints the answer and ends: 0 when it was done, 1 when not."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    QList<QCommandLineOption> verbs;
    for (const Option& option : verbOptions) {
        QCommandLineOption added(QString::fromLatin1(option.name), tr(option.description));
        if (option.verb == Remote::Verb::Set)
            added.setValueName(QStringLiteral("FILE"));
        verbs << added;
        parser.addOption(added);
    }
    const QCommandLineOption tray(
        QStringLiteral("tray"),
        tr("Start in the notification area with no window shown (where there is none, the window shows)."));
    parser.addOption(tray);
    const QCommandLineOption autostart(
        QStringLiteral("autostart"),
        tr("Turn starting with the session on or off: on, the session starts this program in the notification area."),
        QStringLiteral("on|off"));
    parser.addOption(autostart);

    Invocation invocation;
    // The parser sees only what withoutQtOptions leaves, so an unknown option is reported in
    // QCommandLineParser's own error text.
    if (!parser.parse(withoutQtOptions(arguments))) {
        invocation.kind = Invocation::Kind::Error;
        invocation.text = parser.errorText();
        return invocation;
    }
    if (parser.isSet(help)) {
        invocation.kind = Invocation::Kind::Help;
        invocation.text = parser.helpText();
        return invocation;
    }
    if (parser.isSet(version)) {
        invocation.kind = Invocation::Kind::Version;
        invocation.text = QCoreApplication::applicationName() + u' ' + QCoreApplication::applicationVersion();
        return invocation;
    }
    // Any bare word is refused, and only the first one is named in the message.
    if (!parser.positionalArguments().isEmpty()) {
        invocation.kind = Invocation::Kind::Error;
        invocation.text = tr("Unexpected argument: %1").arg(parser.positionalArguments().constFirst());
        return invocation;
    }
    // The last verb set, in verbOptions order, becomes the request's verb. A second, different
    // verb makes `given` longer than one, and that is refused below.
    QStringList given;
    for (qsizetype n = 0; n < verbs.size(); ++n) {
        // Counted by name, so that "--next --next" is one request but "--next --stop" is refused.
        if (parser.isSet(verbs.at(n)) && !given.contains(verbs.at(n).names().constFirst())) {
            given << verbs.at(n).names().constFirst();
            invocation.request.verb = verbOptions.at(n).verb;
        }
    }
    // --tray and --autostart join the same count, so combining either one with a verb, or with
    // each other, is refused too.
    for (const QCommandLineOption& option : {tray, autostart}) {
        if (parser.isSet(option))
            given << option.names().constFirst();
    }
    // No option at all: the default Run kind, a plain start.
    if (given.isEmpty())
        return invocation;
    // isSet counts a name only once, so a repeated --set or --autostart is caught by its values:
    // "--set a --set b" gives two. For "--next --stop" the message reads "Give one of the options
    // at a time, not --next --stop."
    if (given.size() > 1 || parser.values(QStringLiteral("set")).size() > 1 || parser.values(autostart).size() > 1) {
        invocation.kind = Invocation::Kind::Error;
        invocation.text = tr("Give one of the options at a time, not --%1.").arg(given.join(QStringLiteral(" --")));
        return invocation;
    }
    // On its own, --tray only changes how Run starts; the kind stays Run.
    if (parser.isSet(tray)) {
        invocation.inTray = true;
        return invocation;
    }
    if (parser.isSet(autostart)) {
        const QString value = parser.value(autostart);
        if (value != QLatin1String("on") && value != QLatin1String("off")) {
            invocation.kind = Invocation::Kind::Error;
            invocation.text = tr("--autostart takes on or off, not \"%1\".").arg(value);
            return invocation;
        }
        invocation.kind = Invocation::Kind::Autostart;
        invocation.autostartOn = value == QLatin1String("on");
        return invocation;
    }
    invocation.kind = Invocation::Kind::Send;
    // "--set=" hands the parser an empty value, which reaches this point and is refused.
    if (invocation.request.verb == Remote::Verb::Set) {
        const QString file = parser.value(QStringLiteral("set"));
        if (file.isEmpty()) {
            invocation.kind = Invocation::Kind::Error;
            invocation.text = tr("--set needs the picture's file.");
            return invocation;
        }
        // The running program has a working folder of its own.
        invocation.request.path = QDir::cleanPath(QDir(workingFolder).absoluteFilePath(file));
    }
    return invocation;
}

// Status, Stop and Quit give false: asking a program that is not there for its status, to stop, or
// to end needs no start. Every other verb reaches the default and gives true.
bool startsProgram(Remote::Verb verb)
{
    switch (verb) {
    case Remote::Verb::Status:
    case Remote::Verb::Stop:
    case Remote::Verb::Quit:
        return false;
    default:
        return true;
    }
}
