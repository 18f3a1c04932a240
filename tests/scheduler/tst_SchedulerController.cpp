/*
 * Tests drive the timed wallpaper change through the main window: the checkbox that opens the
 * settings window, Start and Stop, how long the single-shot timer sleeps, the order in which
 * pictures are applied, and how failing, deleted or added pictures are reported. Each test builds
 * a Fixture that writes coloured BMPs into a temporary library folder and starts a MainForm over
 * an AppCore, a manual clock, a recording desktop setter and scripted dialogs. Time passes only
 * through Fixture::after, which advances the clock, asks the core to check and then waits for the
 * wallpaper to settle. Results are read from the count of applied wallpapers, the colour of the
 * written bitmap and of the preview, the text shown and the messages recorded.
 */
#include "MainFormFixture.h"
#include "TestPictures.h"

#include "core/app/AppCore.h"
#include "core/library/LibraryWatch.h"
#include "core/scheduler/TimerRules.h"
#include "ui/library/PictureList.h"
#include "ui/main_window/SchedulerController.h"
#include "ui/scheduler/frmTimer.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <functional>

namespace {

// The three colours are far apart in every channel, so sampling one pixel of the wallpaper tells
// which picture was applied.
const QColor red(220, 20, 20), green(20, 200, 20), blue(20, 20, 220);

// Scripted message boxes that can let time pass while one is open, as the event loop of a real one does.
struct OpenBoxDialogs final : Dialogs {
    // Gives the answer for each message and records it, so tests read every message through
    // shown().
    ScriptedDialogs script;
    // Runs while a message counts as open. Timer wakes triggered from here run nested inside the
    // message, as they would inside a real modal box's event loop.
    std::function<void()> whileOpen;
    // The number of calls to message() that have not yet returned.
    int open = 0;
    // The highest value open ever reached. oneFailureMessageAtATime uses it to prove that no
    // second box opened inside the first.
    int mostOpenAtOnce = 0;
    // The answer is taken first, then the box counts as open for as long as whileOpen runs. A
    // message raised from inside whileOpen therefore sees open at 2 and lifts mostOpenAtOnce to 2.
    Answer message(QWidget* parent, const QString& text, const QString& title, Icon icon, Buttons buttons) override
    {
        const Answer answer = script.message(parent, text, title, icon, buttons);
        // The counter is raised before whileOpen and lowered only after it, so nesting is counted.
        // Without this pairing, mostOpenAtOnce would stay 1 even when boxes nest.
        ++open;
        mostOpenAtOnce = std::max(mostOpenAtOnce, open);
        if (whileOpen)
            whileOpen();
        --open;
        return answer;
    }
    // A file dialog lets no time pass; it only forwards to the script.
    std::optional<QString> openFile(QWidget* parent, const QString& title, const QStringList& filters) override
    {
        return script.openFile(parent, title, filters);
    }
    const QList<ScriptedDialogs::Shown>& shown() const { return script.shown; }
};

// A started main window over a library of real pictures in a temporary folder.
struct Fixture {
    // The whole program folder lives here and is removed with the fixture, so no test sees another
    // test's library or settings.
    QTemporaryDir programDir;
    OpenBoxDialogs dialogs;
    ManualClock clock;
    MainFormFixture::RecordingSetter desktop;
    // Members are built in declaration order. The autostart must exist before sessionStart refers
    // to it, and services before core reads services.folders.
    std::unique_ptr<Autostart> autostart = makeAutostart();
    SessionStart sessionStart{*autostart, programDir.filePath("tapestrel")};
    // The program and the second folder both point at the temporary folder, and user data goes to
    // a subfolder of it.
    AppServices services{dialogs, clock, Folders{programDir.path(), programDir.path(), programDir.filePath("user-data")},
                         sessionStart};
    // The core gets the manual clock and the recording setter, so wallpaper changes land in
    // desktop.applied and time moves only when a test says so.
    std::unique_ptr<AppCore> core = std::make_unique<AppCore>(services.folders, clock, desktop);
    // The form is made in the constructor body, after the pictures exist.
    std::unique_ptr<MainForm> form;

    // The library folder is created and filled before MainForm is built and started, so the first
    // look at the library already finds the pictures. With no pictures given, the library is
    // empty.
    explicit Fixture(const QList<std::pair<QString, QColor>>& pictures = {})
    {
        QDir().mkpath(services.folders.libraryFolder());
        for (const auto& [name, colour] : pictures)
            TestPictures::write(services.folders.entryPath(name), "BMP", colour);
        form = std::make_unique<MainForm>(*core, services);
        form->start();
    }
    // The form owns the scheduler controller, and the controller owns the settings window; both
    // accessors go through the current form.
    SchedulerController& controller() const { return form->scheduler(); }
    frmTimer& settings() const { return controller().settingsWindow(); }

    // Sets the timer as the user does: the box, the settings window, "Ok", then "Ok (Minimize)".
    void startEvery(const QString& minutes, const QString& seconds, bool random = false)
    {
        // The box is clicked only when unchecked, because clicking a checked box unchecks it and
        // opens nothing. The click lands 8 pixels from the left edge, halfway down, which is on
        // the box itself.
        if (!form->chkRnd->isChecked())
            QTest::mouseClick(form->chkRnd, Qt::LeftButton, {}, QPoint(8, form->chkRnd->height() / 2));
        // txtChange2 takes the minutes and txtChange the seconds. For example, "10" and "00" give
        // a change every 600 seconds, which is why the tests step by after(600).
        settings().txtChange2->setText(minutes);
        settings().txtChange->setText(seconds);
        (random ? static_cast<QAbstractButton*>(settings().optRnd) : settings().optOrder)->setChecked(true);
        // The settings "Ok" closes the settings window and shows the main window again; the main
        // "Ok" then starts the timer and minimizes the window.
        QTest::mouseClick(settings().cmdOK, Qt::LeftButton);
        QTest::mouseClick(form->cmdOK, Qt::LeftButton);
    }
    // Moves the clock on and lets the scheduler look, as its timer does when it wakes.
    void after(int seconds)
    {
        // If the QVERIFY below fails, it returns from after only. The calling test goes on but is
        // already marked failed.
        clock.advance(seconds);
        core->checkNow();
        QVERIFY(waitForWallpaper());
    }
    // Waits until the wallpaper has applied all that was asked for and the window has shown what it had to say.
    [[nodiscard]] bool waitForWallpaper() const
    {
        // qWaitFor keeps processing events while it polls busy(). It returns true as soon as the
        // wallpaper is idle, or false after 10 seconds.
        return QTest::qWaitFor([this] { return !core->wallpaper().busy(); }, 10000);
    }
    // txtLoad shows paths with native separators, so comparisons with it need the same form.
    QString entryPath(const QString& name) const { return QDir::toNativeSeparators(services.folders.entryPath(name)); }
    // The wallpaper is read back from the bitmap file written for the desktop. When that file does
    // not exist yet, the invalid QColor returned compares unequal to every test colour.
    QColor wallpaperColour() const
    {
        const QImage bitmap(services.folders.bitmapPath());
        // Samples at three quarters of each side; for an 800 by 600 bitmap, that is pixel (600,
        // 450).
        return bitmap.isNull() ? QColor() : bitmap.pixelColor(bitmap.width() * 3 / 4, bitmap.height() * 3 / 4);
    }
    QColor previewColour() const
    {
        // The preview is sampled the same way but read from the label's pixmap; the tests compare
        // it only approximately, through TestPictures::near.
        const QImage preview = form->preview->pixmap().toImage();
        return preview.pixelColor(preview.width() * 3 / 4, preview.height() * 3 / 4);
    }
};

} // namespace

// Each private slot is one test. A slot ending in _data supplies the rows that the slot of the
// same name reads with QFETCH, one run per row.
class TestSchedulerController : public QObject {
    Q_OBJECT
private slots:
    void checkingTheBoxOpensTheSettingsInsteadOfTheMainWindow_data();
    void checkingTheBoxOpensTheSettingsInsteadOfTheMainWindow();
    void uncheckingTheBoxOpensNothing();
    void startingWithTheBoxUncheckedAsksForSettings();
    void startingWithSettingsThatMakeNoTimeStartsNothing_data();
    void startingWithSettingsThatMakeNoTimeStartsNothing();
    void startMinimizesAndStopStopsEverything();
    void theTimerSleepsUntilTheNextChange_data();
    void theTimerSleepsUntilTheNextChange();
    void eachChangeAppliesTheNextEntryAsTheUserSeesIt();
    void aPictureThatFailsIsReportedAndPassedBy_data();
    void aPictureThatFailsIsReportedAndPassedBy();
    void aPictureGoneFromTheFolderIsTakenOffAndReportedOnce_data();
    void aPictureGoneFromTheFolderIsTakenOffAndReportedOnce();
    void picturesAnotherProgramAddsAndDeletesJoinAndLeaveTheWalk();
    void oneFailureMessageAtATime();
    void anEmptyLibraryChangesNothingQuietly();
    void theSettingsWindowOpensOnTheSettingsKept();
    void settingsSpoiltWhileRunningChangeNothingAndSayNothing();
    void aChangeChecksTheBoxAgainAndBringsUpTheSettings();
    void exitWithTheSettingsOpenEndsEverything();
};

// Three ways to leave the settings window, all expected to end the same way.
void TestSchedulerController::checkingTheBoxOpensTheSettingsInsteadOfTheMainWindow_data()
{
    QTest::addColumn<QString>("leaveBy");
    QTest::newRow("Ok") << "Ok";
    QTest::newRow("Cancel") << "Cancel";
    QTest::newRow("the close box") << "close";
}

// Checking the box hides the main window and shows the settings as a top-level window. However the
// settings are left, the main window returns, no timer starts and no message appears.
void TestSchedulerController::checkingTheBoxOpensTheSettingsInsteadOfTheMainWindow()
{
    QFETCH(QString, leaveBy);
    Fixture f;
    QVERIFY(!f.settings().isVisible());
    QTest::mouseClick(f.form->chkRnd, Qt::LeftButton, {}, QPoint(8, f.form->chkRnd->height() / 2));
    QVERIFY(f.form->chkRnd->isChecked());
    // Black here, against the red (255, 15, 0) the label turns when Start is pressed without
    // settings.
    QCOMPARE(f.form->chkRnd->palette().color(QPalette::WindowText), QColor(Qt::black));
    QVERIFY(!f.form->isVisible());
    QVERIFY(f.settings().isVisible());
    QVERIFY(f.settings().isWindow());

    if (leaveBy == "Ok")
        QTest::mouseClick(f.settings().cmdOK, Qt::LeftButton);
    else if (leaveBy == "Cancel")
        QTest::mouseClick(f.settings().cmdCancel, Qt::LeftButton);
    else
        f.settings().close();
    QVERIFY(!f.settings().isVisible());
    QVERIFY(f.form->isVisible());
    QVERIFY(!f.core->tmrRnd.isActive()); // choosing settings starts nothing
    QVERIFY(f.dialogs.shown().isEmpty());
}

// Checked, confirmed, then unchecked: unchecking opens neither window, and the main window stays
// up.
void TestSchedulerController::uncheckingTheBoxOpensNothing()
{
    Fixture f;
    QTest::mouseClick(f.form->chkRnd, Qt::LeftButton, {}, QPoint(8, f.form->chkRnd->height() / 2));
    QTest::mouseClick(f.settings().cmdOK, Qt::LeftButton);
    QTest::mouseClick(f.form->chkRnd, Qt::LeftButton, {}, QPoint(8, f.form->chkRnd->height() / 2));
    QVERIFY(!f.form->chkRnd->isChecked());
    QVERIFY(f.form->isVisible());
    QVERIFY(!f.settings().isVisible());
}

// Start with the box unchecked raises one critical message and turns the box's label red. It
// leaves the scheduler and timer off, Stop disabled and the window not minimized.
void TestSchedulerController::startingWithTheBoxUncheckedAsksForSettings()
{
    Fixture f({{"a.bmp", red}});
    QTest::mouseClick(f.form->cmdOK, Qt::LeftButton);
    QCOMPARE(f.dialogs.shown().size(), 1);
    QCOMPARE(f.dialogs.shown()[0].text, QString("Please Select Timer Properties before starting the Tapestrel!"));
    QCOMPARE(f.dialogs.shown()[0].title, QString("Tapestrel Information"));
    QCOMPARE(f.dialogs.shown()[0].icon, Dialogs::Icon::Critical);
    QCOMPARE(f.form->chkRnd->palette().color(QPalette::WindowText), QColor(255, 15, 0));
    QVERIFY(!f.core->scheduler().isRunning());
    QVERIFY(!f.core->tmrRnd.isActive());
    QVERIFY(!f.form->cmdStop->isEnabled());
    QVERIFY(!f.form->isMinimized());
}

// Each row leaves text in the settings window that yields no time. The complaint column is that
// text in quotes, which the start message must contain.
void TestSchedulerController::startingWithSettingsThatMakeNoTimeStartsNothing_data()
{
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<QString>("changeAt"); // empty: the interval mode
    QTest::addColumn<QString>("complaint");
    // clang-format off
    QTest::newRow("seconds left as letters by Cancel") << "ab" << "" << "\"ab\"";
    // The seconds "00" are valid here; only the time of day "at noon" is unreadable.
    QTest::newRow("a time of day that is no time") << "00" << "at noon" << "\"at noon\"";
    // clang-format on
}

// The text typed before Cancel still reaches Start, which refuses it with one message naming it.
// Nothing starts, and the window is not minimized.
void TestSchedulerController::startingWithSettingsThatMakeNoTimeStartsNothing()
{
    QFETCH(QString, seconds);
    QFETCH(QString, changeAt);
    QFETCH(QString, complaint);
    Fixture f({{"a.bmp", red}});
    QTest::mouseClick(f.form->chkRnd, Qt::LeftButton, {}, QPoint(8, f.form->chkRnd->height() / 2));
    f.settings().txtChange->setText(seconds);
    // Only time-of-day rows switch the mode by clicking chkTime and typing the time.
    if (!changeAt.isEmpty()) {
        QTest::mouseClick(f.settings().chkTime, Qt::LeftButton, {}, f.settings().chkTime->rect().center());
        f.settings().txtDate->setText(changeAt);
    }
    QTest::mouseClick(f.settings().cmdCancel, Qt::LeftButton);
    QTest::mouseClick(f.form->cmdOK, Qt::LeftButton);
    QCOMPARE(f.dialogs.shown().size(), 1);
    QVERIFY2(f.dialogs.shown()[0].text.contains(complaint), qPrintable(f.dialogs.shown()[0].text));
    QCOMPARE(f.dialogs.shown()[0].title, applicationTitle());
    QVERIFY(!f.core->scheduler().isRunning());
    QVERIFY(!f.core->tmrRnd.isActive());
    QVERIFY(!f.form->cmdStop->isEnabled());
    QVERIFY(!f.form->isMinimized());
}

// A running scheduler has its timer active and Stop enabled. After Stop, the timer is off, and
// even an hour of clock time then applies nothing.
void TestSchedulerController::startMinimizesAndStopStopsEverything()
{
    Fixture f({{"a.bmp", red}});
    f.startEvery("10", "00");
    QVERIFY(f.dialogs.shown().isEmpty());
    QVERIFY(f.core->scheduler().isRunning());
    QVERIFY(f.form->isMinimized());
    QVERIFY(f.form->cmdStop->isEnabled());
    QVERIFY(f.core->tmrRnd.isActive());

    QTest::mouseClick(f.form->cmdStop, Qt::LeftButton);
    QVERIFY(!f.core->scheduler().isRunning());
    QVERIFY(!f.core->tmrRnd.isActive()); // stopped, it does not wake at all
    QVERIFY(!f.form->cmdStop->isEnabled());
    f.after(3600);
    QVERIFY(f.desktop.applied.isEmpty());
    QVERIFY(!f.core->tmrRnd.isActive());
}

// The rows give the range that remainingTime() may fall in after the start or after elapsed
// seconds. The lower bound allows up to 100 ms of real time between setting the timer and reading
// it.
void TestSchedulerController::theTimerSleepsUntilTheNextChange_data()
{
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<int>("elapsed"); // seconds on the clock since the start
    QTest::addColumn<int>("soonest"); // milliseconds the timer may sleep
    QTest::addColumn<int>("latest");
    // A change far off is not slept to in one go; the timer wakes at most this long after it
    // sleeps.
    const int longest = AppCore::longestSleepMs;
    // clang-format off
    QTest::newRow("due in 20 s: wakes then") << "0" << "20" << 0 << 19900 << 20000;
    // After 15 of the 20 seconds on the manual clock, 5000 ms remain.
    QTest::newRow("due in 5 s after 15 s") << "0" << "20" << 15 << 4900 << 5000;
    // A far-off wake is kept to the whole second, either way.
    QTest::newRow("due in 10 min: looks at the clock within a minute")
        << "10" << "00" << 0 << longest - 1000 << longest + 500;
    // With an interval of zero, the timer still sleeps about a second rather than waking
    // continuously.
    QTest::newRow("no interval: once a second, not continuously") << "0" << "0" << 0 << 900 << 1000;
    // clang-format on
}

// The timer is single-shot, so each wake sets the length of the next sleep.
void TestSchedulerController::theTimerSleepsUntilTheNextChange()
{
    QFETCH(QString, minutes);
    QFETCH(QString, seconds);
    QFETCH(int, elapsed);
    QFETCH(int, soonest);
    QFETCH(int, latest);
    Fixture f({{"a.bmp", red}});
    f.startEvery(minutes, seconds);
    // With elapsed at 0, the timer is read as Start left it, without a wake.
    if (elapsed)
        f.after(elapsed);
    QTimer& tmrRnd = f.core->tmrRnd;
    QVERIFY(tmrRnd.isActive());
    QVERIFY(tmrRnd.isSingleShot());
    QVERIFY2(tmrRnd.remainingTime() >= soonest && tmrRnd.remainingTime() <= latest,
             qPrintable(QString::number(tmrRnd.remainingTime())));
}

// In order mode the walk goes a, b, c, then back to a. Each change shows the entry's native path
// in txtLoad, makes it the current picture, updates the preview and the wallpaper, and is named by
// OrderName().
void TestSchedulerController::eachChangeAppliesTheNextEntryAsTheUserSeesIt()
{
    Fixture f({{"a.bmp", red}, {"b.bmp", green}, {"c.bmp", blue}});
    f.startEvery("10", "00");
    const QList<std::pair<QString, QColor>> expected{{"a.bmp", red}, {"b.bmp", green}, {"c.bmp", blue}, {"a.bmp", red}};
    for (int step = 0; step < expected.size(); ++step) {
        // Before the third change, the test stops, lets an hour pass and starts again.
        if (step == 2) {
            // Stopped and started again, the walk goes on where it was.
            QTest::mouseClick(f.form->cmdStop, Qt::LeftButton);
            f.after(3600);
            // Two changes were made before the stop, and the stopped hour adds none.
            QCOMPARE(f.desktop.applied.size(), 2);
            QTest::mouseClick(f.form->cmdOK, Qt::LeftButton);
        }
        // 599 seconds are not enough; the 600th brings the change. After the restart this holds
        // again, so the interval counts from Start and not from the last change, although the last
        // change is more than an hour old.
        f.after(599);
        QCOMPARE(f.desktop.applied.size(), step);
        f.after(1);
        const auto& [name, colour] = expected[step];
        QCOMPARE(f.form->txtLoad->text(), f.entryPath(name));
        QCOMPARE(f.core->currentPicture().path(), f.services.folders.entryPath(name));
        QVERIFY2(TestPictures::near(f.previewColour(), colour), qPrintable(f.previewColour().name()));
        QCOMPARE(f.desktop.applied.size(), step + 1);
        QCOMPARE(f.wallpaperColour(), colour);
        QCOMPARE(f.core->scheduler().OrderName(), name);
    }
    QVERIFY(f.dialogs.shown().isEmpty());
}

// Two kinds of damage to b.bmp, each with the phrase the failure message must contain.
void TestSchedulerController::aPictureThatFailsIsReportedAndPassedBy_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("description"); // what the message says of the cause
    // clang-format off
    QTest::newRow("not a picture at all") << "junk" << "is not a picture Tapestrel can read";
    QTest::newRow("cut short after its header") << "truncated" << "cannot be shown";
    // clang-format on
}

// The walk reaches a, then the damaged b: one message names b's native path and the cause, and the
// wallpaper stays red with one application. The next change goes on to c rather than trying b
// again, and no second message comes.
void TestSchedulerController::aPictureThatFailsIsReportedAndPassedBy()
{
    QFETCH(QString, damage);
    QFETCH(QString, description);
    Fixture f({{"a.bmp", red}, {"b.bmp", green}, {"c.bmp", blue}});
    const QString bad = f.services.folders.entryPath("b.bmp");
    if (damage == "junk") {
        QVERIFY(TestPictures::writeBytes(bad, "these bytes are no picture"));
    } else {
        // Its header says what it is and how large, but the pixels never come.
        QVERIFY(TestPictures::make(green).save(bad, "PNG"));
        // The saved PNG is cut to its first 100 bytes, keeping the header and dropping the pixels.
        // Opening ReadWrite does not truncate; resize does the cutting.
        QFile file(bad);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.resize(100));
    }
    f.startEvery("10", "00");
    f.after(600);
    QCOMPARE(f.wallpaperColour(), red);
    f.after(600);
    QCOMPARE(f.dialogs.shown().size(), 1);
    QVERIFY2(f.dialogs.shown()[0].text.contains(description), qPrintable(f.dialogs.shown()[0].text));
    QVERIFY(f.dialogs.shown()[0].text.contains(QDir::toNativeSeparators(bad)));
    QCOMPARE(f.dialogs.shown()[0].title, applicationTitle());
    // Nothing of the bad picture reached the wallpaper, and the timer goes on to the next one.
    QCOMPARE(f.desktop.applied.size(), 1);
    QCOMPARE(f.wallpaperColour(), red);
    QVERIFY(f.core->tmrRnd.isActive());
    f.after(600);
    QCOMPARE(f.wallpaperColour(), blue);
    QCOMPARE(f.form->txtLoad->text(), f.entryPath("c.bmp"));
    QCOMPARE(f.dialogs.shown().size(), 1);
}

// The rows delete pictures from the folder after `walked` changes. For example, row one deletes b
// after a was shown, so the next changes show c, a, c, a. When every picture is gone, the list of
// names is b, c, a: the order in which the walk tried them after a.
void TestSchedulerController::aPictureGoneFromTheFolderIsTakenOffAndReportedOnce_data()
{
    QTest::addColumn<int>("walked");        // changes made before another program deletes pictures
    QTest::addColumn<QStringList>("gone");  // deleted then, right before a change falls due
    QTest::addColumn<QStringList>("named"); // in the one message, in the order the walk met them
    QTest::addColumn<QStringList>("next");  // what that change and the ones after it show; "" for no change
    // clang-format off
    QTest::newRow("the next picture is gone: the one after it comes at once")
        << 1 << QStringList{"b.bmp"} << QStringList{"b.bmp"} << QStringList{"c.bmp", "a.bmp", "c.bmp", "a.bmp"};
    QTest::newRow("the next two are gone: the walk wraps to the first")
        << 1 << QStringList{"b.bmp", "c.bmp"} << QStringList{"b.bmp", "c.bmp"} << QStringList{"a.bmp", "a.bmp", "a.bmp"};
    QTest::newRow("the last is gone: the walk wraps")
        << 2 << QStringList{"c.bmp"} << QStringList{"c.bmp"} << QStringList{"a.bmp", "b.bmp", "a.bmp"};
    QTest::newRow("all are gone: nothing changes, the timer keeps running")
        << 1 << QStringList{"a.bmp", "b.bmp", "c.bmp"} << QStringList{"b.bmp", "c.bmp", "a.bmp"}
        << QStringList{"", "", ""};
    // clang-format on
}

// When deleted files are met by the walk, they come off the list at once and are named together in
// a single message. The change still shows the next picture still present. When no picture
// remains, txtLoad keeps what it showed and the timer keeps running.
void TestSchedulerController::aPictureGoneFromTheFolderIsTakenOffAndReportedOnce()
{
    QFETCH(int, walked);
    QFETCH(QStringList, gone);
    QFETCH(QStringList, named);
    QFETCH(QStringList, next);
    const QMap<QString, QColor> colours{{"a.bmp", red}, {"b.bmp", green}, {"c.bmp", blue}};
    Fixture f({{"a.bmp", red}, {"b.bmp", green}, {"c.bmp", blue}});
    f.startEvery("10", "00");
    for (int n = 0; n < walked; ++n)
        f.after(600);
    QCOMPARE(f.desktop.applied.size(), walked);

    // Another program deletes them; the change falls due before the folder watch has had its turn.
    QSignalSpy followed(&f.core->library().watch(), &LibraryWatch::folderChanged);
    for (const QString& name : gone)
        QVERIFY(QFile::remove(f.services.folders.entryPath(name)));
    // When a change shows nothing, txtLoad must keep this text.
    QString shown = f.form->txtLoad->text();
    for (int n = 0; n < int(next.size()); ++n) {
        f.after(600);
        if (!next[n].isEmpty()) {
            shown = f.entryPath(next[n]);
            QCOMPARE(f.wallpaperColour(), colours[next[n]]);
        }
        QCOMPARE(f.form->txtLoad->text(), shown);
        QCOMPARE(f.dialogs.shown().size(), 1);
    }
    // One application per non-empty entry of next. Row one gives 1 + 4 = 5; the row where all are
    // gone gives 1 + 0 = 1.
    QCOMPARE(f.desktop.applied.size(), walked + int(next.size() - next.count(QString())));
    const ScriptedDialogs::Shown& message = f.dialogs.shown()[0];
    QCOMPARE(message.title, applicationTitle());
    // The names in the message are ordered by where each path appears in its text. Sorting
    // (position, name) pairs turns that order into a list to compare with named.
    QList<std::pair<qsizetype, QString>> found;
    // QMap keys come sorted, so colours.keys() is a.bmp, b.bmp, c.bmp, the order the list shows.
    for (const QString& name : colours.keys()) {
        if (const qsizetype at = message.text.indexOf(f.entryPath(name)); at >= 0)
            found.append({at, name});
    }
    std::sort(found.begin(), found.end());
    QStringList mentioned;
    for (const auto& [at, name] : found)
        mentioned << name;
    QVERIFY2(mentioned == named, qPrintable(message.text));
    QVERIFY2(message.text.contains("taken off the list"), qPrintable(message.text));
    QVERIFY(f.core->tmrRnd.isActive());

    QStringList left = colours.keys();
    for (const QString& name : gone)
        left.removeOne(name);
    QCOMPARE(f.form->lstPic->entries(), left);
    // The folder watch comes later and finds nothing more to take off or to report.
    QTRY_VERIFY(!followed.isEmpty());
    QCOMPARE(f.form->lstPic->entries(), left);
    QCOMPARE(f.dialogs.shown().size(), 1);
}

// A picture added and one deleted by another program reach the list through the folder watch
// before the walk meets them. bb.bmp takes b's place between a and c, so after a the walk shows
// yellow, blue, red, yellow, with no message.
void TestSchedulerController::picturesAnotherProgramAddsAndDeletesJoinAndLeaveTheWalk()
{
    const QColor yellow(220, 220, 20);
    Fixture f({{"a.bmp", red}, {"b.bmp", green}, {"c.bmp", blue}});
    f.startEvery("10", "00");
    f.after(600);
    QCOMPARE(f.wallpaperColour(), red);

    QVERIFY(QFile::remove(f.services.folders.entryPath("b.bmp")));
    QVERIFY(TestPictures::write(f.services.folders.entryPath("bb.bmp"), "BMP", yellow));
    QTRY_COMPARE(f.form->lstPic->entries(), (QStringList{"a.bmp", "bb.bmp", "c.bmp"}));
    for (const QColor& colour : {yellow, blue, red, yellow}) {
        f.after(600);
        QCOMPARE(f.wallpaperColour(), colour);
    }
    // The list followed the folder before the walk got there: nothing to report.
    QVERIFY(f.dialogs.shown().isEmpty());
}

// a and b are damaged, and with no interval the timer comes round each second. Wakes while the
// first message is open must not open another, so at most one box is open at a time.
void TestSchedulerController::oneFailureMessageAtATime()
{
    Fixture f({{"a.bmp", red}, {"b.bmp", green}, {"c.bmp", blue}});
    for (const char* name : {"a.bmp", "b.bmp"})
        QVERIFY(TestPictures::writeBytes(f.services.folders.entryPath(name), "damaged"));
    f.startEvery("0", "0");
    // While the first message is open the timer comes round again and again.
    int wakesWhileOpen = 0;
    // Three wakes happen inside the first message, one clock second each.
    f.dialogs.whileOpen = [&] {
        for (int n = 0; n < 3; ++n, ++wakesWhileOpen)
            f.after(1);
    };
    // This wake tries a and opens the first message, during which whileOpen runs.
    f.after(1);
    // Cleared so that the second message does not run more wakes inside itself.
    f.dialogs.whileOpen = nullptr;
    QVERIFY(wakesWhileOpen >= 3);
    QCOMPARE(f.dialogs.mostOpenAtOnce, 1);
    QCOMPARE(f.dialogs.shown().size(), 1);
    // Once it is closed, the change that fell due meanwhile comes at once: the next picture, which fails too.
    QCOMPARE(f.core->tmrRnd.remainingTime(), 0);
    QTRY_COMPARE(f.dialogs.shown().size(), 2);
    QVERIFY(f.dialogs.shown()[1].text.contains("b.bmp"));
    // The next second reaches c, which is sound: blue is applied, and no third message appears.
    f.after(1);
    QCOMPARE(f.wallpaperColour(), blue);
    QCOMPARE(f.dialogs.shown().size(), 2);
}

// Runs in both orders. With an empty library, two changes apply nothing, show no message and leave
// OrderIndex at 0 while the timer keeps running.
void TestSchedulerController::anEmptyLibraryChangesNothingQuietly()
{
    for (const bool random : {false, true}) {
        Fixture f;
        f.startEvery("10", "00", random);
        f.after(600);
        f.after(600);
        QVERIFY(f.dialogs.shown().isEmpty());
        QVERIFY(f.desktop.applied.isEmpty());
        QCOMPARE(f.core->scheduler().OrderIndex(), 0);
        QVERIFY(f.core->tmrRnd.isActive());
        // A picture added now is taken at the next change.
        QVERIFY(TestPictures::write(f.services.folders.entryPath("new.bmp"), "BMP", green));
        // refresh() picks up the new file without waiting for the folder watch, so the next change
        // applies it.
        f.core->library().refresh();
        f.after(600);
        QCOMPARE(f.wallpaperColour(), green);
    }
}

// Started with a time of day of 14:30, then reopened and left by Cancel with unreadable time and
// seconds. The running schedule keeps 14:30: nothing comes in the first 29 minutes, the next
// minute brings a, and a day later brings b. No message is shown.
void TestSchedulerController::settingsSpoiltWhileRunningChangeNothingAndSayNothing()
{
    Fixture f({{"a.bmp", red}, {"b.bmp", green}});
    QTest::mouseClick(f.form->chkRnd, Qt::LeftButton, {}, QPoint(8, f.form->chkRnd->height() / 2));
    QTest::mouseClick(f.settings().chkTime, Qt::LeftButton, {}, f.settings().chkTime->rect().center());
    QTest::mouseClick(f.settings().txtDate, Qt::LeftButton);
    f.settings().txtDate->setText("14:30");
    QTest::mouseClick(f.settings().cmdOK, Qt::LeftButton);
    QTest::mouseClick(f.form->cmdOK, Qt::LeftButton);
    QVERIFY(f.core->scheduler().isRunning());

    // Reopened and left by "Cancel" with a time that is no time and seconds that are no number.
    QTest::mouseClick(f.form->chkRnd, Qt::LeftButton, {}, QPoint(8, f.form->chkRnd->height() / 2));
    QTest::mouseClick(f.form->chkRnd, Qt::LeftButton, {}, QPoint(8, f.form->chkRnd->height() / 2));
    f.settings().txtDate->setText("half past");
    f.settings().txtChange->setText("xx");
    QTest::mouseClick(f.settings().cmdCancel, Qt::LeftButton);
    f.after(29 * 60);
    QVERIFY(f.desktop.applied.isEmpty());
    f.after(60);
    QCOMPARE(f.wallpaperColour(), red);
    f.after(24 * 3600);
    QCOMPARE(f.wallpaperColour(), green);
    QVERIFY(f.dialogs.shown().isEmpty());
}

// The user unchecks the box while the timer runs. The next change checks it again, brings up the
// settings window and still applies the picture.
void TestSchedulerController::aChangeChecksTheBoxAgainAndBringsUpTheSettings()
{
    Fixture f({{"a.bmp", red}});
    f.startEvery("10", "00");
    f.form->showNormal();
    QTest::mouseClick(f.form->chkRnd, Qt::LeftButton, {}, QPoint(8, f.form->chkRnd->height() / 2));
    QVERIFY(!f.form->chkRnd->isChecked());
    f.after(600);
    QVERIFY(f.form->chkRnd->isChecked());
    QVERIFY(f.settings().isVisible());
    QCOMPARE(f.wallpaperColour(), red);
}

// Exit from the menu with the settings window up, followed by closing all windows, leaves no
// window visible and the timer and scheduler stopped.
void TestSchedulerController::exitWithTheSettingsOpenEndsEverything()
{
    // The settings came up on their own while the program sat in the tray; the user then picks "E&xit" there.
    Fixture f({{"a.bmp", red}});
    f.startEvery("10", "00");
    f.form->showNormal();
    QTest::mouseClick(f.form->chkRnd, Qt::LeftButton, {}, QPoint(8, f.form->chkRnd->height() / 2));
    f.after(600);
    QVERIFY(f.settings().isVisible());
    f.form->mnuExit->trigger();
    // Ending the program closes what is still open; nothing may bring the main window back then.
    QApplication::closeAllWindows();
    QVERIFY(!f.settings().isVisible());
    QVERIFY(!f.form->isVisible());
    QVERIFY(!f.core->tmrRnd.isActive());
    QVERIFY(!f.core->scheduler().isRunning());
}

// A schedule changed in the core is shown when the settings window opens. 30 × 60 + 5 = 1805
// seconds appear as "30" minutes and "05" seconds, with random order and time-of-day mode
// selected.
void TestSchedulerController::theSettingsWindowOpensOnTheSettingsKept()
{
    Fixture f({{"a.bmp", red}});
    // As an earlier run left them: every 30 minutes and 5 seconds, at random, and a time of day given.
    Schedule kept;
    kept.interval = std::chrono::seconds(30 * 60 + 5);
    kept.order = Schedule::Order::Random;
    kept.mode = Schedule::Mode::TimeOfDay;
    kept.changeAt = QTime(7, 45);
    f.core->changeSchedule(kept);
    QTest::mouseClick(f.form->chkRnd, Qt::LeftButton, {}, QPoint(8, f.form->chkRnd->height() / 2));
    frmTimer& window = f.settings();
    QCOMPARE(window.txtChange2->text(), QString("30"));
    QCOMPARE(window.txtChange->text(), QString("05"));
    QVERIFY(window.optRnd->isChecked() && !window.optOrder->isChecked());
    QVERIFY(window.chkTime->isChecked() && !window.chkMin->isChecked());
    // The time field is parsed back rather than compared as text, so only the time it stands for
    // must match 07:45.
    QCOMPARE(TimerRules::timeOfDay(window.txtDate->text()), std::optional<QTime>(QTime(7, 45)));
    QVERIFY(!window.dateClockRunning()); // the time kept stays; it does not follow the clock
    // Confirmed unchanged, it is the same schedule.
    QTest::mouseClick(window.cmdOK, Qt::LeftButton);
    // Confirming without edits must give back a schedule equal to the one kept.
    QCOMPARE(f.core->settings().schedule, kept);
}

// QTEST_MAIN creates the application object and runs every private slot. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestSchedulerController)
#include "tst_SchedulerController.moc"
