// The requests and replies between a later `tapestrel --verb` and the running program, as bytes on the socket.
#include "core/remote/CommandTarget.h"
#include "core/remote/Protocol.h"

#include <QDir>
#include <QTest>

using Remote::Verb;

class TestProtocol : public QObject {
    Q_OBJECT
private slots:
    void everyRequestArrivesAsSent_data();
    void everyRequestArrivesAsSent();
    void badRequestsAreRefused_data();
    void badRequestsAreRefused();
    void repliesArriveAsSent_data();
    void repliesArriveAsSent();
    void badRepliesAreNotTaken_data();
    void badRepliesAreNotTaken();
    void theSizeLimitIsExact_data();
    void theSizeLimitIsExact();
    void statusIsOneLinePerFact_data();
    void statusIsOneLinePerFact();
};

// Each verb that takes no path gets one row, named with the protocol's own verbName. Two Set rows
// follow, one of them with awkward characters.
void TestProtocol::everyRequestArrivesAsSent_data()
{
    QTest::addColumn<int>("verb");
    QTest::addColumn<QString>("path");
    for (Verb verb : {Verb::Next, Verb::Previous, Verb::Start, Verb::Stop, Verb::Show, Verb::Quit, Verb::Status})
        QTest::addRow("%s", qPrintable(Remote::verbName(verb))) << int(verb) << QString();
    QTest::newRow("set a plain path") << int(Verb::Set) << "/home/me/sea.png";
    // A newline, quotes, a backslash and a non-Latin letter in the path must survive encoding
    // without breaking the single-line frame.
    QTest::newRow("set a path with a newline, quotes and non-Latin letters")
        << int(Verb::Set) << QString::fromUtf8("/home/me/\"new\"\nline \u6d77 \\ back.jpg");
}

void TestProtocol::everyRequestArrivesAsSent()
{
    QFETCH(int, verb);
    QFETCH(QString, path);
    // The request is encoded and then decoded again, and must come back with the same verb and
    // path.
    const QByteArray line = Remote::encodeRequest({Verb(verb), path});
    // One line: whatever the path holds, the reader's framing stays whole.
    QCOMPARE(line.count('\n'), 1);
    QVERIFY(line.endsWith('\n'));
    const Remote::DecodedRequest decoded = Remote::decodeRequest(line);
    // On failure, the refusal text is printed as the message.
    QVERIFY2(decoded.request, qPrintable(decoded.refusal));
    QCOMPARE(int(decoded.request->verb), verb);
    QCOMPARE(decoded.request->path, path);
}

void TestProtocol::badRequestsAreRefused_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("refusal");
    const QString version = "another version of the protocol";
    // The expected refusals fall into groups: lines that cannot be read as an object get "not
    // understood", a missing or wrong version gets the version message, and a missing or unknown
    // verb gets "something unknown".
    QTest::newRow("empty") << QByteArray() << "not understood";
    QTest::newRow("garbage") << QByteArray("\x01\xff garbage") << "not understood";
    QTest::newRow("the earlier plain word") << QByteArray("next") << "not understood";
    QTest::newRow("not an object") << QByteArray("[1,\"next\"]") << "not understood";
    QTest::newRow("cut off") << QByteArray("{\"v\":1,\"verb\":\"ne") << "not understood";
    // A missing version, version 2 and version "1" written as text all get the same refusal, so
    // only the number 1 is accepted.
    QTest::newRow("no version") << QByteArray("{\"verb\":\"next\"}") << version;
    QTest::newRow("a later version") << QByteArray("{\"v\":2,\"verb\":\"next\"}") << version;
    QTest::newRow("the version as text") << QByteArray("{\"v\":\"1\",\"verb\":\"next\"}") << version;
    QTest::newRow("an unknown verb") << QByteArray("{\"v\":1,\"verb\":\"format-disk\"}") << "something unknown";
    // Verb names are matched with their case.
    QTest::newRow("the verb in capitals") << QByteArray("{\"v\":1,\"verb\":\"NEXT\"}") << "something unknown";
    QTest::newRow("no verb") << QByteArray("{\"v\":1}") << "something unknown";
    // A field the verb does not take is refused, and its name appears in the refusal.
    QTest::newRow("an argument the verb does not take")
        << QByteArray("{\"v\":1,\"verb\":\"next\",\"path\":\"/a.jpg\"}") << "not understood: path";
    // Set needs its path to be text, to be a full path and to contain no NUL. Each of these four
    // rows breaks one of those rules.
    QTest::newRow("set without a path") << QByteArray("{\"v\":1,\"verb\":\"set\"}") << "full path";
    QTest::newRow("set with a relative path")
        << QByteArray("{\"v\":1,\"verb\":\"set\",\"path\":\"a.jpg\"}") << "full path";
    QTest::newRow("set with a path that is not text")
        << QByteArray("{\"v\":1,\"verb\":\"set\",\"path\":7}") << "full path";
    QTest::newRow("set with a NUL in the path")
        << QByteArray("{\"v\":1,\"verb\":\"set\",\"path\":\"/a\\u0000.jpg\"}") << "full path";
    // The path alone holds maxLineBytes characters, so the whole line goes over the limit by the
    // length of the surrounding object.
    QByteArray longest = "{\"v\":1,\"verb\":\"set\",\"path\":\"/" +
                         QByteArray(Remote::maxLineBytes, 'x') + "\"}";
    QTest::newRow("longer than the limit") << longest << "longer than";
}

void TestProtocol::badRequestsAreRefused()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, refusal);
    const Remote::DecodedRequest decoded = Remote::decodeRequest(line);
    // The request is empty whenever a refusal is given.
    QVERIFY(!decoded.request);
    QVERIFY2(decoded.refusal.contains(refusal), qPrintable(decoded.refusal));
}

void TestProtocol::repliesArriveAsSent_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("message");
    QTest::newRow("success, nothing to say") << true << QString();
    // A message with several lines must still be encoded as a single line.
    QTest::newRow("success with the status") << true << "Picture: /a.jpg\nChanges: stopped";
    QTest::newRow("failure with the window's message")
        << false << "The picture /a.jpg cannot be shown: bad\nThe preview keeps the picture it had.";
}

void TestProtocol::repliesArriveAsSent()
{
    QFETCH(bool, ok);
    QFETCH(QString, message);
    const QByteArray line = Remote::encodeReply({ok, message});
    QCOMPARE(line.count('\n'), 1);
    const std::optional<Remote::Reply> reply = Remote::decodeReply(line);
    QVERIFY(reply);
    QCOMPARE(reply->ok, ok);
    QCOMPARE(reply->message, message);
}

void TestProtocol::badRepliesAreNotTaken_data()
{
    QTest::addColumn<QByteArray>("line");
    // A bare word reply, version 2, a missing ok and ok written as text all make decodeReply
    // return nothing.
    QTest::newRow("the earlier show answer") << QByteArray("shown\n");
    QTest::newRow("a later version") << QByteArray("{\"v\":2,\"ok\":true,\"message\":\"\"}");
    QTest::newRow("no success flag") << QByteArray("{\"v\":1,\"message\":\"done\"}");
    QTest::newRow("success as text") << QByteArray("{\"v\":1,\"ok\":\"true\",\"message\":\"\"}");
}

void TestProtocol::badRepliesAreNotTaken()
{
    QFETCH(QByteArray, line);
    QVERIFY(!Remote::decodeReply(line));
}

namespace {
// A request or a reply of exactly `bytes` bytes, its newline not counted, with `newline` or without.
QByteArray paddedTo(const QByteArray& head, const QByteArray& tail, qsizetype bytes, bool newline)
{
    // The 'x' filler makes head, filler and tail exactly `bytes` long, and the newline is added
    // after that. For example, a 10-byte head, a 2-byte tail and bytes = 16 give four x's.
    return head + QByteArray(bytes - head.size() - tail.size(), 'x') + tail + (newline ? "\n" : "");
}
} // namespace

void TestProtocol::theSizeLimitIsExact_data()
{
    QTest::addColumn<bool>("reply");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("taken");
    const QByteArray request = "{\"v\":1,\"verb\":\"set\",\"path\":\"/";
    const QByteArray answer = "{\"v\":1,\"ok\":true,\"message\":\"";
    const QByteArray end = "\"}";
    // Each size case is tried both with and without the newline, so the limit counts the content
    // and never the trailing newline. This gives eight rows in all.
    for (const bool newline : {true, false}) {
        const char* as = newline ? "as read, with its newline" : "without its newline";
        QTest::addRow("a request of exactly the limit is taken, %s", as)
            << false << paddedTo(request, end, Remote::maxLineBytes, newline) << true;
        QTest::addRow("a request one byte longer is refused, %s", as)
            << false << paddedTo(request, end, Remote::maxLineBytes + 1, newline) << false;
        QTest::addRow("a reply of exactly the limit is taken, %s", as)
            << true << paddedTo(answer, end, Remote::maxLineBytes, newline) << true;
        QTest::addRow("a reply one byte longer is not, %s", as)
            << true << paddedTo(answer, end, Remote::maxLineBytes + 1, newline) << false;
    }
}

void TestProtocol::theSizeLimitIsExact()
{
    QFETCH(bool, reply);
    QFETCH(QByteArray, line);
    QFETCH(bool, taken);
    // Reply rows only check whether decodeReply takes the line. Request rows also check the
    // refusal text.
    if (reply) {
        QCOMPARE(bool(Remote::decodeReply(line)), taken);
        return;
    }
    const Remote::DecodedRequest decoded = Remote::decodeRequest(line);
    QVERIFY2(bool(decoded.request) == taken, qPrintable(decoded.refusal));
    if (!taken)
        QVERIFY2(decoded.refusal.contains("longer than 65536 bytes"), qPrintable(decoded.refusal));
}

void TestProtocol::statusIsOneLinePerFact_data()
{
    // The first four columns are passed to statusText, and expected is its exact output.
    QTest::addColumn<QString>("picture");
    QTest::addColumn<bool>("running");
    QTest::addColumn<QDateTime>("next");
    QTest::addColumn<bool>("withSession");
    QTest::addColumn<QString>("expected");
    // This fixed moment appears in the expected text as year-month-day, then
    // hours:minutes:seconds.
    const QDateTime at(QDate(2026, 12, 13), QTime(9, 5, 7));
    // Named as the system writes paths, so that it can be pasted back into its own commands.
    const QString shown = QDir::toNativeSeparators("/lib/sea.jpg");
    // Every row that does not start with the session ends with this line.
    const QString off = "\nStart with the session: off";
    QTest::newRow("running, with the next change")
        << "/lib/sea.jpg" << true << at << false
        << "Picture: " + shown +
               "\nChanges: running\nChanges resume at the next start: yes\nNext change: 2026-12-13 09:05:07\n"
               "Desktop: plain X11" + off;
    // When changes are stopped, the next change reads "none" even though a time was given.
    QTest::newRow("stopped: no next change, whatever was planned")
        << "/lib/sea.jpg" << false << at << false
        << "Picture: " + shown +
               "\nChanges: stopped\nChanges resume at the next start: no\nNext change: none\nDesktop: plain X11" + off;
    // The resource path is never shown: the status names the built-in picture instead.
    QTest::newRow("the built-in picture is named so, not by its resource")
        << ":/assets/builtin.jpg" << true << QDateTime() << false
        << "Picture: (the built-in picture)\nChanges: running\nChanges resume at the next start: yes\n"
           "Next change: none\nDesktop: plain X11" + off;
    QTest::newRow("started with the session")
        << ":/assets/builtin.jpg" << false << QDateTime() << true
        << "Picture: (the built-in picture)\nChanges: stopped\nChanges resume at the next start: no\n"
           "Next change: none\nDesktop: plain X11\nStart with the session: on";
    // A picture given with --set may be named anything: printed raw, these would split the line or command the
    // terminal (clear it, retitle it).
    const QString stopped =
        "\nChanges: stopped\nChanges resume at the next start: no\nNext change: none\nDesktop: plain X11" + off;
    // A line feed and a carriage return are written as backslash n and backslash r, so the status
    // keeps one line per fact.
    QTest::newRow("a line feed and a carriage return are escaped")
        << "/lib/two\nlines\r.jpg" << false << QDateTime() << false
        << "Picture: " + QDir::toNativeSeparators("/lib/two\\nlines\\r.jpg") + stopped;
    // The escape byte is written as backslash e and the tab as backslash t.
    QTest::newRow("an escape and a tab are escaped")
        << "/lib/\x1b[2J\tsea.jpg" << false << QDateTime() << false
        << "Picture: " + QDir::toNativeSeparators("/lib/\\e[2J\\tsea.jpg") + stopped;
    // Other ASCII controls and delete are written as backslash x and two hex digits.
    QTest::newRow("other control characters and delete are escaped by their codes")
        << "/lib/\x07" "bell\x7f.jpg" << false << QDateTime() << false
        << "Picture: " + QDir::toNativeSeparators("/lib/\\x07bell\\x7f.jpg") + stopped;
    // A control character above ASCII is written as backslash u and four hex digits, while the
    // accented letters are left as they are.
    QTest::newRow("the controls beyond ASCII are escaped; other letters stay")
        << QStringLiteral("/lib/\u009b31m\u00e9t\u00e9.jpg") << false << QDateTime() << false
        << "Picture: " + QDir::toNativeSeparators(QStringLiteral("/lib/\\u009b31m\u00e9t\u00e9.jpg")) + stopped;
}

void TestProtocol::statusIsOneLinePerFact()
{
    QFETCH(QString, picture);
    QFETCH(bool, running);
    QFETCH(QDateTime, next);
    QFETCH(bool, withSession);
    QFETCH(QString, expected);
    // The changes resume at the next start as they run now (the program keeps its settings).
    QCOMPARE(statusText({picture, running, running, next, "plain X11", withSession}), expected);
}

QTEST_GUILESS_MAIN(TestProtocol)
#include "tst_Protocol.moc"
