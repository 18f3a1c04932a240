// What `tapestrel` makes of its arguments, before anything is started or sent.
#include "core/remote/CommandLine.h"

#include <QCoreApplication>
#include <QTest>

using Kind = Invocation::Kind;
using Remote::Verb;

namespace {
// Where the caller's folder and full paths start on this system.
#ifdef Q_OS_WIN
const QString root = QStringLiteral("C:");
#else
// Off Windows the root is empty, so root + "/home/me" is just "/home/me". On Windows it becomes
// "C:/home/me".
const QString root;
#endif
} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    // The name and version set here are what the --version row expects to find in the text
    // ("tapestrel 9.8.7").
    void initTestCase()
    {
        QCoreApplication::setApplicationName("tapestrel");
        QCoreApplication::setApplicationVersion("9.8.7");
    }
    void argumentsAreRead_data();
    void argumentsAreRead();
    void startsInTheTrayOrTurnsStartingWithTheSession_data();
    void startsInTheTrayOrTurnsStartingWithTheSession();
    void helpNamesEveryOption();
};

void TestCommandLine::argumentsAreRead_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Kind and Verb are stored as int and cast back for the comparisons. The value none (-1) marks
    // rows that carry no request.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("verb");
    QTest::addColumn<QString>("text"); // the path sent, or a piece of what is printed
    const int none = -1;
    QTest::newRow("nothing: the program as always") << QStringList{} << int(Kind::Run) << none << QString();
    QTest::newRow("--next") << QStringList{"--next"} << int(Kind::Send) << int(Verb::Next) << QString();
    QTest::newRow("--previous") << QStringList{"--previous"} << int(Kind::Send) << int(Verb::Previous) << QString();
    QTest::newRow("--start") << QStringList{"--start"} << int(Kind::Send) << int(Verb::Start) << QString();
    QTest::newRow("--stop") << QStringList{"--stop"} << int(Kind::Send) << int(Verb::Stop) << QString();
    QTest::newRow("--show") << QStringList{"--show"} << int(Kind::Send) << int(Verb::Show) << QString();
    QTest::newRow("--quit") << QStringList{"--quit"} << int(Kind::Send) << int(Verb::Quit) << QString();
    QTest::newRow("--status") << QStringList{"--status"} << int(Kind::Send) << int(Verb::Status) << QString();
    // Repeating one option gives a single request instead of an error, unlike two different
    // options below.
    QTest::newRow("the same option twice is one request")
        << QStringList{"--next", "--next"} << int(Kind::Send) << int(Verb::Next) << QString();
    QTest::newRow("--set with a full path") << QStringList{"--set", root + "/pics/sea.png"} << int(Kind::Send)
                                            << int(Verb::Set) << root + "/pics/sea.png";
    // A relative file is resolved against the folder passed as parseCommandLine's second argument,
    // so "sea.png" becomes root + "/home/me/sea.png".
    QTest::newRow("--set=FILE relative to the caller's folder")
        << QStringList{"--set=sea.png"} << int(Kind::Send) << int(Verb::Set) << root + "/home/me/sea.png";
    // From /home/me, ".." climbs to /home and "./" is dropped, giving /home/you/sea.png. The path
    // is cleaned, not just joined.
    QTest::newRow("--set FILE going up from the caller's folder")
        << QStringList{"--set", "../you/./sea.png"} << int(Kind::Send) << int(Verb::Set) << root + "/home/you/sea.png";
    // The word after --set is taken as the file even when it starts with a dash.
    QTest::newRow("--set a file whose name starts with a dash")
        << QStringList{"--set", "-sea.png"} << int(Kind::Send) << int(Verb::Set) << root + "/home/me/-sea.png";
#ifdef Q_OS_WIN
    // Backslashes come back as forward slashes in the path that is sent.
    QTest::newRow("--set with the system's own separators")
        << QStringList{"--set", "D:\\pics\\sea.png"} << int(Kind::Send) << int(Verb::Set) << "D:/pics/sea.png";
    // A path starting at the drive's root takes the drive of the caller's folder, C: here.
    QTest::newRow("--set from the root of the caller's drive")
        << QStringList{"--set", "\\pics\\sea.png"} << int(Kind::Send) << int(Verb::Set) << "C:/pics/sea.png";
#endif
    QTest::newRow("Qt's own options are left to Qt")
        << QStringList{"-platform", "xcb", "--style=fusion", "-reverse"} << int(Kind::Run) << none << QString();
    // The value ":3" goes with -display, so it is not reported as an unexpected argument.
    QTest::newRow("Qt's own options along with a request")
        << QStringList{"-display", ":3", "--next"} << int(Kind::Send) << int(Verb::Next) << QString();
    // For rows that are not Send, the text column holds a piece that must appear in the printed
    // text.
    QTest::newRow("--help") << QStringList{"--help"} << int(Kind::Help) << none << "--set <FILE>";
    QTest::newRow("--version") << QStringList{"--version"} << int(Kind::Version) << none << "tapestrel 9.8.7";
    QTest::newRow("--set without a file") << QStringList{"--set"} << int(Kind::Error) << none << "--set";
    // An empty file counts as no file at all: both give an error that names --set.
    QTest::newRow("--set with an empty file") << QStringList{"--set", ""} << int(Kind::Error) << none << "--set";
    QTest::newRow("two requests at once")
        << QStringList{"--next", "--stop"} << int(Kind::Error) << none << "one of the options at a time";
    // Two pictures are refused even though the verb is the same, unlike --next given twice.
    QTest::newRow("two pictures at once")
        << QStringList{"--set", "/a.png", "--set", "/b.png"} << int(Kind::Error) << none << "one of the options";
    QTest::newRow("an unknown option") << QStringList{"--shuffle"} << int(Kind::Error) << none << "shuffle";
    QTest::newRow("a picture without an option")
        << QStringList{"sea.png"} << int(Kind::Error) << none << "Unexpected argument: sea.png";
}

void TestCommandLine::argumentsAreRead()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, kind);
    QFETCH(int, verb);
    QFETCH(QString, text);
    // The program name comes first because the parser is given the whole argument list, with the
    // program name at the front.
    const Invocation invocation = parseCommandLine(QStringList{"tapestrel"} + arguments, root + "/home/me");
    QCOMPARE(int(invocation.kind), kind);
    // Every row in this table has inTray false.
    QVERIFY(!invocation.inTray); // only --tray hides the window
    if (kind == int(Kind::Send)) {
        QCOMPARE(int(invocation.request.verb), verb);
        QCOMPARE(invocation.request.path, text);
    } else {
        // contains() lets the printed text be longer than the piece. For Run rows the piece is
        // empty and matches any text.
        QVERIFY2(invocation.text.contains(text), qPrintable(invocation.text));
    }
}

void TestCommandLine::startsInTheTrayOrTurnsStartingWithTheSession_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("kind");
    // For error rows, on is false, which also keeps the inTray check below consistent.
    QTest::addColumn<bool>("on"); // in the tray, or starting with the session on
    QTest::addColumn<QString>("text");
    QTest::newRow("--tray starts the program in the tray") << QStringList{"--tray"} << int(Kind::Run) << true << "";
    QTest::newRow("--tray along with Qt's own options")
        << QStringList{"-platform", "xcb", "--tray"} << int(Kind::Run) << true << "";
    QTest::newRow("--autostart on") << QStringList{"--autostart", "on"} << int(Kind::Autostart) << true << "";
    QTest::newRow("--autostart=off") << QStringList{"--autostart=off"} << int(Kind::Autostart) << false << "";
    QTest::newRow("--autostart without on or off")
        << QStringList{"--autostart"} << int(Kind::Error) << false << "autostart";
    // The refusal quotes the word it was given.
    QTest::newRow("--autostart with another word")
        << QStringList{"--autostart", "yes"} << int(Kind::Error) << false << "--autostart takes on or off, not \"yes\"";
    // The words are matched with their case, so "ON" is refused just like "yes".
    QTest::newRow("--autostart's words in capitals are other words")
        << QStringList{"--autostart", "ON"} << int(Kind::Error) << false << "not \"ON\"";
    QTest::newRow("--autostart on and off at once")
        << QStringList{"--autostart", "on", "--autostart", "off"} << int(Kind::Error) << false << "one of the options";
    // Across these three rows the conflict is named in a fixed order, request then --tray then
    // --autostart, whatever order the arguments came in.
    QTest::newRow("--tray with a request")
        << QStringList{"--tray", "--next"} << int(Kind::Error) << false << "not --next --tray";
    QTest::newRow("--autostart with a request")
        << QStringList{"--status", "--autostart", "on"} << int(Kind::Error) << false << "not --status --autostart";
    QTest::newRow("--autostart with --tray")
        << QStringList{"--autostart", "on", "--tray"} << int(Kind::Error) << false << "not --tray --autostart";
}

void TestCommandLine::startsInTheTrayOrTurnsStartingWithTheSession()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, kind);
    QFETCH(bool, on);
    QFETCH(QString, text);
    const Invocation invocation = parseCommandLine(QStringList{"tapestrel"} + arguments, root + "/home/me");
    QCOMPARE(int(invocation.kind), kind);
    QVERIFY2(invocation.text.contains(text), qPrintable(invocation.text));
    // Only a Run result with on set may be in the tray. Autostart rows, even with on, must leave
    // inTray false.
    QCOMPARE(invocation.inTray, kind == int(Kind::Run) && on);
    // autostartOn is checked only on Autostart results, where it carries the chosen setting.
    if (kind == int(Kind::Autostart))
        QCOMPARE(invocation.autostartOn, on);
}

void TestCommandLine::helpNamesEveryOption()
{
    // The caller's folder plays no part in help, so "/" is enough.
    const QString help = parseCommandLine({"tapestrel", "--help"}, "/").text;
    for (const char* option : {"--next", "--previous", "--start", "--stop", "--show", "--quit", "--set", "--status",
                               "--tray", "--autostart <on|off>", "--help", "--version"})
        QVERIFY2(help.contains(QLatin1String(option)), option);
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_CommandLine.moc"
