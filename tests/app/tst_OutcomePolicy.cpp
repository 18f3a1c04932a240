// Who hears how an action went: the rules, driven with the wallpaper's own reports.
#include "HeldDesktop.h"
#include "TestPictures.h"

#include "core/app/OutcomePolicy.h"
#include "core/library/Picture.h"

#include <QDir>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Asker = OutcomePolicy::Asker;

// What a wallpaper request reported: "ok", "write" (the bitmap could not be written), "refused" (the desktop said
// no) or "unserved" (the desktop cannot be served this run).
Wallpaper::Done report(quint64 number, const QString& how)
{
    // Every report is for the same bitmap path; only "write" marks it unwritten and carries the
    // writer's failure text, so the other three kinds all reach the desktop.
    Wallpaper::Done done;
    done.number = number;
    done.bitmap = QStringLiteral("/data/Tapestrel.bmp");
    done.written = how != QLatin1String("write");
    done.writeFailure = done.written ? QString() : QStringLiteral("No space left on device");
    // "ok" and "write" keep this default-constructed result; "refused" and "unserved" overwrite it
    // and differ only in the last field, false for the refusal and true for the unserved desktop.
    done.told = WallpaperSetter::Result{};
    if (how == QLatin1String("refused"))
        done.told = WallpaperSetter::Result{false, QStringLiteral("The desktop said no."), false};
    else if (how == QLatin1String("unserved"))
        done.told = WallpaperSetter::Result{false, QStringLiteral("No desktop service answers."), true};
    return done;
}

Asker askerOf(QChar letter)
{
    // Any letter other than W or C, P included, stands for the program.
    return letter == u'W' ? Asker::Window : letter == u'C' ? Asker::Caller : Asker::Program;
}

} // namespace

class TestOutcomePolicy : public QObject {
    Q_OBJECT
private slots:
    void eachAskerHearsAsMuchAsItShould_data();
    void eachAskerHearsAsMuchAsItShould();
    void theActionsOwnMessagesComeFirstAndAtOnce();
    void aCallerIsAnsweredOnceItsWallpaperHasRun_data();
    void aCallerIsAnsweredOnceItsWallpaperHasRun();
    void callersOfRequestsThatWereReplacedAreAllAnswered();
};

void TestOutcomePolicy::eachAskerHearsAsMuchAsItShould_data()
{
    // Each step is the asker (W window, C command line, P the program on its own) and how its wallpaper went.
    QTest::addColumn<QStringList>("steps");
    // Counted from the policy's told signal, whoever asked.
    QTest::addColumn<int>("told");     // message boxes
    // A caller answer counts here only when it is not done and its text is not empty.
    QTest::addColumn<int>("failures"); // failed answers to the command line that say why
    using L = QStringList;
    QTest::newRow("the window hears a bitmap it cannot write every time") << L{"W write", "W write", "W write"} << 3 << 0;
    QTest::newRow("the program tells it once while it lasts") << L{"P write", "P write", "P write"} << 1 << 0;
    QTest::newRow("the program tells a refusing desktop once while it lasts") << L{"P refused", "P refused"} << 1 << 0;
    QTest::newRow("a success in between: the program tells it again") << L{"P write", "P ok", "P write"} << 2 << 0;
    // Worked through: "P write" shows one box, "W ok" ends the failure, and the next "P write"
    // shows a second, giving 2.
    QTest::newRow("a success asked for by the window ends it too") << L{"P write", "W ok", "P write"} << 2 << 0;
    QTest::newRow("a desktop that cannot be served: once a run, window and program alike")
        << L{"P unserved", "W unserved", "P unserved", "W unserved"} << 1 << 0;
    QTest::newRow("the command line hears every failure, the window none of them")
        << L{"C write", "C refused", "C unserved"} << 0 << 3;
    QTest::newRow("the command line hearing of it does not spend the window's one time")
        << L{"C unserved", "W unserved", "C unserved", "W unserved"} << 1 << 2;
    QTest::newRow("successes say nothing") << L{"W ok", "P ok", "C ok"} << 0 << 0;
}

void TestOutcomePolicy::eachAskerHearsAsMuchAsItShould()
{
    QFETCH(QStringList, steps);
    QFETCH(int, told);
    QFETCH(int, failures);
    // A new policy for each row, so no row inherits another's "already told" state.
    OutcomePolicy policy;
    QSignalSpy shown(&policy, &OutcomePolicy::told);
    int answered = 0;
    int failed = 0;
    quint64 number = 0;
    // The numbers run 1, 2, 3…, so each report matches the request delivered just before it.
    for (const QString& step : std::as_const(steps)) {
        Outcome asked = Outcome::success();
        asked.wallpaper = ++number;
        // The answer function is given for every asker, yet only caller steps are expected to call
        // it.
        policy.deliver(askerOf(step.at(0)), asked, [&](const Outcome& outcome) {
            ++answered;
            if (!outcome.done && !outcome.text().isEmpty())
                ++failed;
        });
        policy.wallpaperFinished(report(number, step.mid(2)));
    }
    QCOMPARE(shown.size(), told);
    QCOMPARE(failed, failures);
    // Each C step is answered exactly once, success or failure; for example, three C steps give 3.
    QCOMPARE(answered, int(steps.filter(QRegularExpression("^C")).size()));
    // Every box shown, whatever the failure, carries the application's title and the warning icon.
    for (const QList<QVariant>& message : std::as_const(shown)) {
        QCOMPARE(message[0].value<Message>().title, applicationTitle());
        QCOMPARE(message[0].value<Message>().icon, Dialogs::Icon::Warning);
    }
}

void TestOutcomePolicy::theActionsOwnMessagesComeFirstAndAtOnce()
{
    OutcomePolicy policy;
    QSignalSpy shown(&policy, &OutcomePolicy::told);
    Outcome outcome = Outcome::success();
    outcome.messages << Message{QStringLiteral("A picture was taken off the list.")};
    outcome.wallpaper = 7;
    // A program-asked action passes no answer function; only the told signal can show anything.
    policy.deliver(Asker::Program, outcome);
    // The action's own message is shown at delivery, before the wallpaper has reported.
    QCOMPARE(shown.size(), 1);
    policy.wallpaperFinished(report(7, QStringLiteral("write")));
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0][0].value<Message>().text, QString("A picture was taken off the list."));
    const QString failure = shown[1][0].value<Message>().text;
    // The path is compared in native separators, so the check also holds where the separator is a
    // backslash.
    QVERIFY2(failure.contains(QDir::toNativeSeparators("/data/Tapestrel.bmp")) && failure.contains("No space left"),
             qPrintable(failure));
    // Told once; a report of a request nobody waits for is nobody's.
    policy.wallpaperFinished(report(7, QStringLiteral("write")));
    QCOMPARE(shown.size(), 2);
}

void TestOutcomePolicy::aCallerIsAnsweredOnceItsWallpaperHasRun_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("says");
    QTest::newRow("applied: the action's note is the answer") << "ok" << true << "a note";
    QTest::newRow("refused: the desktop's words") << "refused" << false << "The desktop said no.";
    QTest::newRow("not written: the writer's words") << "write" << false << "No space left on device";
}

void TestOutcomePolicy::aCallerIsAnsweredOnceItsWallpaperHasRun()
{
    QFETCH(QString, how);
    QFETCH(bool, ok);
    QFETCH(QString, says);
    OutcomePolicy policy;
    QSignalSpy shown(&policy, &OutcomePolicy::told);
    QList<Outcome> answers;
    Outcome outcome = Outcome::success();
    outcome.messages << Message{QStringLiteral("a note")};
    outcome.wallpaper = 3;
    policy.deliver(Asker::Caller, outcome, [&answers](const Outcome& answer) { answers << answer; });
    QVERIFY(answers.isEmpty()); // not before the wallpaper has run
    // Request 2 is not the one awaited, so its report answers nobody.
    policy.wallpaperFinished(report(2, QStringLiteral("ok"))); // an earlier request's
    QVERIFY(answers.isEmpty());
    policy.wallpaperFinished(report(3, how));
    QCOMPARE(answers.size(), 1);
    // Done follows the report: true only for "ok", false for a refusal or a failed write.
    QCOMPARE(answers[0].done, ok);
    QVERIFY2(answers[0].text().contains(says), qPrintable(answers[0].text()));
    // However the caller's wallpaper went, the answer goes back through its function and no box is
    // shown.
    QVERIFY(shown.isEmpty());
    // An action that failed before any wallpaper is answered at once.
    policy.deliver(Asker::Caller, Outcome::failure({QStringLiteral("no such picture")}),
                   [&answers](const Outcome& answer) { answers << answer; });
    // With no wallpaper to wait for, the answer comes inside deliver itself.
    QCOMPARE(answers.size(), 2);
    QVERIFY(!answers[1].done);
}

void TestOutcomePolicy::callersOfRequestsThatWereReplacedAreAllAnswered()
{
    // Three requests from the command line while the desktop holds the first: the second waits and the third
    // replaces it. Every caller gets an answer, the second the third's.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("red.bmp"));
    QVERIFY(TestPictures::write(path, "BMP", QColor(220, 0, 0)));
    const std::optional<Picture> picture = Picture::fromFile(path, nullptr);
    QVERIFY(picture);
    HeldDesktop desktop;
    Wallpaper wallpaper(folder.filePath(QStringLiteral("Tapestrel.bmp")), desktop);
    OutcomePolicy policy;
    // Reports reach the policy only through this connection, one for each finished request.
    connect(&wallpaper, &Wallpaper::finished, &policy, &OutcomePolicy::wallpaperFinished);
    QList<int> answered;
    for (int caller = 1; caller <= 3; ++caller) {
        Outcome asked = Outcome::success();
        // The number that set returns is what the policy matches against each report's number.
        asked.wallpaper = wallpaper.set(*picture);
        policy.deliver(Asker::Caller, asked, [&answered, caller](const Outcome& answer) {
            if (answer.done)
                answered << caller;
        });
        // Waiting until the first request has entered the desktop ensures that requests 2 and 3
        // arrive while it is held, so the third replaces the second.
        if (caller == 1)
            QVERIFY(desktop.entered.tryAcquire(1, 10000));
    }
    // Two permits: one lets the held first apply finish, the other lets the surviving latest
    // request apply.
    desktop.release.release(2);
    QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 3, 10000);
    // The second caller is answered along with the third, and the order stays 1, 2, 3.
    QCOMPARE(answered, (QList<int>{1, 2, 3}));
    // The replaced request never reached the desktop: two applies for three callers.
    QCOMPARE(desktop.applies.load(), 2);
}

// The tests need an event loop for the queued reports but no GUI.
QTEST_GUILESS_MAIN(TestOutcomePolicy)
#include "tst_OutcomePolicy.moc"
