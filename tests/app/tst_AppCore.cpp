// The program's decisions driven through its core alone: no window, no widget, not even a GUI application.
#include "ManualClock.h"
#include "TestPictures.h"

#include "core/app/AppCore.h"
#include "core/settings/SettingsKeys.h"
#include "platform/SettingsStorage.h"
#include "core/scheduler/TimerRules.h"
#include "platform/WallpaperSetter.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <functional>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const QColor red(220, 20, 20), green(20, 200, 20), blue(20, 20, 220);

// A desktop that takes what it is told, or refuses when the test says so, and remembers each bitmap it was given.
struct RecordingDesktop final : WallpaperSetter {
    QStringList applied;
    Result answer;
    QString desktopName() const override { return QStringLiteral("a test desktop"); }
    Result apply(const QString& bitmapPath) override
    {
        applied.append(bitmapPath);
        return answer;
    }
};

struct Told {
    QString text;
    QString title;
    Dialogs::Icon icon;
};

// A core over a fresh program folder whose library holds `pictures` (BMP files of the given colours).
struct Core {
    QTemporaryDir programDir;
    ManualClock clock;
    RecordingDesktop desktop;
    Folders folders{programDir.path(), programDir.path(), programDir.filePath("user-data")};
    TimerTexts settings; // what the settings window holds, handed to the core by confirm()
    std::unique_ptr<SettingsStorage> kept; // where the settings are kept from one run to the next, if anywhere
    AppCore core;
    QList<Told> told;
    // Runs while a message is "open", as the event loop of a real message box lets timers fire.
    std::function<void()> whileTold;

    explicit Core(const QList<std::pair<QString, QColor>>& pictures = {},
                  std::unique_ptr<SettingsStorage> storage = nullptr)
        : kept(std::move(storage)), core(folders, clock, desktop, kept.get())
    {
        QDir().mkpath(folders.libraryFolder());
        for (const auto& [name, colour] : pictures)
            TestPictures::write(folders.entryPath(name), "BMP", colour);
        QObject::connect(&core.outcomes(), &OutcomePolicy::told, &core, [this](const Message& message) {
            told.append({message.text, message.title, message.icon});
            if (whileTold)
                whileTold();
        });
    }
    // What a window does with an intent's outcome: the user reads it.
    Outcome ask(const Outcome& outcome)
    {
        core.outcomes().deliver(OutcomePolicy::Asker::Window, outcome);
        return outcome;
    }
    // The settings window closes: the core goes by what it holds.
    void confirm() { core.changeSchedule(TimerRules::scheduleFrom(settings, core.settings().schedule)); }
    QString path(const QString& relative) const { return programDir.filePath(relative); }
    [[nodiscard]] bool waitForWallpaper() const
    {
        return QTest::qWaitFor([this] { return !core.wallpaper().busy(); }, 10000);
    }
    // The colour the current picture's preview shows.
    QColor previewColour() const
    {
        const QImage& preview = core.preview();
        return preview.pixelColor(preview.width() * 3 / 4, preview.height() * 3 / 4);
    }
    // Starts the changes every `minutes` minutes, in order, as the user does with the box checked.
    bool startEvery(const QString& minutes)
    {
        settings.everyInterval = true;
        settings.minutes = minutes;
        settings.seconds = QStringLiteral("00");
        confirm();
        core.chooseTimer(true);
        return bool(ask(core.startChanges()));
    }
    void after(int seconds)
    {
        clock.advance(seconds);
        core.checkNow();
        QVERIFY(waitForWallpaper());
    }
};

QString inUseTitle(const QString& bare) { return "The Tapestrel - IMAGE File Name is already in USE: " + bare; }

} // namespace

class TestAppCore : public QObject {
    Q_OBJECT
private slots:
    void startUpStepsAndTheListFile_data();
    void startUpStepsAndTheListFile();
    void aSaveThatFailsIsToldOncePerRun();
    void theListFileHoldsTheEntriesAsShown();
    void choosingAnEntry_data();
    void choosingAnEntry();
    void addingAFile_data();
    void addingAFile();
    void deletingAnEntry_data();
    void deletingAnEntry();
    void settingTheWallpaper_data();
    void settingTheWallpaper();
    void anyPictureCanBeApplied();
    void startingAndStopping_data();
    void startingAndStopping();
    void eachCheckAppliesTheNextEntryWithTheSettingsOfTheMoment();
    void entriesGoneFromTheFolderAreTakenOffAndTold();
    void aCheckWhileAMessageIsOpenWaitsForIt();
    void aDueChangeWithTheBoxUncheckedAsksForTheSettings();
    void aPictureGoneIsTakenOffAndNamedOnceByNextToo();
    void quittingWritesTheListOnceAndEndsTheChanges();
    void whatTheUserChoseIsKeptAndComesBackAtTheNextStart();
    void changesThatRanStartAgainWhereTheWalkWas_data();
    void changesThatRanStartAgainWhereTheWalkWas();
    void aFirstStartKeepsNothingUntilSomethingChanges();
    void settingsThatCannotBeKeptAreToldOnce_data();
    void settingsThatCannotBeKeptAreToldOnce();
    void theLibraryIsListedAsItIsAtStart_data();
    void theLibraryIsListedAsItIsAtStart();
    void namesNoEntryCouldNameAreToldOfOnceAndLeftAlone();
};

void TestAppCore::startUpStepsAndTheListFile_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("started");
    QTest::addColumn<QByteArray>("listAfterStart");
    QTest::addColumn<QByteArray>("listAfterSave");
    QTest::newRow("a first run makes the library folder and an empty list")
        << "first" << true << QByteArray("") << QByteArray("a.bmp\r\n");
    QTest::newRow("an existing list stays as it is until the first save")
        << "list" << true << QByteArray("old.jpg\r\n") << QByteArray("a.bmp\r\n");
    QTest::newRow("a file where the library folder should be fails, and the list is never replaced")
        << "no library" << false << QByteArray("old.jpg\r\n") << QByteArray("old.jpg\r\n");
    QTest::newRow("a folder where the list file should be fails") << "no list" << false << QByteArray() << QByteArray();
#ifndef Q_OS_WIN // QFile::link makes a shortcut there, a file of another name; pipes have no names in a folder
    // Read, the pipe would hold the start up for ever; the link's file is someone else's, never the list.
    QTest::newRow("a named pipe where the list file should be fails at once, and stays")
        << "pipe" << false << QByteArray() << QByteArray();
    QTest::newRow("a link where the list file should be fails, and what it leads to is never written")
        << "link" << false << QByteArray("old.jpg\r\n") << QByteArray("old.jpg\r\n");
#endif
}

void TestAppCore::startUpStepsAndTheListFile()
{
    QFETCH(QString, setup);
    QFETCH(bool, started);
    QFETCH(QByteArray, listAfterStart);
    QFETCH(QByteArray, listAfterSave);
    Core f;
    QTemporaryDir elsewhere;
    const QString list = f.path("wallppr.txt");
    // What a link in the list's place leads to; the list's content is read there.
    const QString content = setup == "link" ? elsewhere.filePath("someone else's file") : list;
    QVERIFY(QDir(f.folders.libraryFolder()).removeRecursively());
    if (setup != "no library")
        QVERIFY(setup == "first" || QDir().mkpath(f.folders.libraryFolder()));
    if (setup == "list" || setup == "no library" || setup == "link")
        QVERIFY(TestPictures::writeBytes(content, "old.jpg\r\n"));
    if (setup == "no library")
        QVERIFY(TestPictures::writeBytes(f.folders.libraryFolder(), "a file, not a folder"));
    if (setup == "no list")
        QVERIFY(QDir().mkpath(list));
    if (setup == "link")
        QVERIFY(QFile::link(content, list));
#ifndef Q_OS_WIN
    if (setup == "pipe")
        QCOMPARE(::mkfifo(QFile::encodeName(list).constData(), 0600), 0);
#endif
    const bool readable = setup != "no list" && setup != "pipe";

    QCOMPARE(f.core.start(), started);
    if (started) {
        QVERIFY(f.told.isEmpty());
    } else {
        QCOMPARE(f.told.size(), 1);
        QCOMPARE(f.told[0].text, QString("Error Reading Data File"));
        QCOMPARE(f.told[0].title, QString("Tapestrel Information"));
        QCOMPARE(f.told[0].icon, Dialogs::Icon::Critical);
    }
    QCOMPARE(f.core.libraryRead(), setup != "no library");
    if (readable)
        QCOMPARE(TestPictures::readBytes(content), listAfterStart);

    if (setup != "no library")
        QVERIFY(TestPictures::write(f.folders.entryPath("a.bmp"), "BMP", red));
    f.core.library().followFolder();
    f.told.clear();
    f.ask(f.core.SaveData());
    if (readable)
        QCOMPARE(TestPictures::readBytes(content), listAfterSave);
    if (setup == "no list")
        QVERIFY(QFileInfo(list).isDir());
    if (setup == "link")
        QCOMPARE(QFileInfo(list).symLinkTarget(), content);
    if (setup == "pipe")
        QVERIFY(QFileInfo::exists(list) && !QFileInfo(list).isFile());
    QCOMPARE(f.told.size(), started ? 0 : 1);
    if (!f.told.isEmpty()) {
        QVERIFY2(f.told[0].text.contains(QDir::toNativeSeparators(list)), qPrintable(f.told[0].text));
        QCOMPARE(f.told[0].icon, Dialogs::Icon::Warning);
    }
}

void TestAppCore::aSaveThatFailsIsToldOncePerRun()
{
    Core f({{"a.bmp", red}});
    QVERIFY(f.core.start());
    // Something took the list file's place since start: a folder cannot be replaced by a file, even by root.
    QVERIFY(QFile::remove(f.path("wallppr.txt")));
    QVERIFY(QDir().mkdir(f.path("wallppr.txt")));
    f.ask(f.core.SaveData());
    f.ask(f.core.SaveData());
    QCOMPARE(f.told.size(), 1);
    QVERIFY(f.told[0].text.contains("could not be saved"));
    QVERIFY(f.told[0].text.contains("The pictures themselves are unchanged."));
}

void TestAppCore::theListFileHoldsTheEntriesAsShown()
{
    Core f({{"a.bmp", red}, {"b.bmp", green}, {"c.bmp", blue}});
    QVERIFY(f.core.start());
    QSignalSpy changed(&f.core, &AppCore::entriesChanged);
    f.core.takeOffEntry("b.bmp");
    QCOMPARE(changed.size(), 1);
    QCOMPARE(f.core.entries(), (QStringList{"a.bmp", "c.bmp"}));
    // Another program adds a picture: it joins, and the one the user took off stays off while its file stays.
    QVERIFY(TestPictures::write(f.folders.entryPath("d.bmp"), "BMP", red));
    QVERIFY(f.core.library().followFolder());
    QCOMPARE(f.core.entries(), (QStringList{"a.bmp", "c.bmp", "d.bmp"}));
    f.ask(f.core.SaveData());
    QCOMPARE(TestPictures::readBytes(f.path("wallppr.txt")), QByteArray("a.bmp\r\nc.bmp\r\nd.bmp\r\n"));
    QVERIFY(QFileInfo::exists(f.folders.entryPath("b.bmp")));
}

void TestAppCore::choosingAnEntry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("chosen");
    QTest::newRow("a picture of the library becomes current, named by its entry") << "b.bmp" << true;
    QTest::newRow("a file that is not a picture keeps the current one") << "damaged.jpg" << false;
    QTest::newRow("an entry whose file went keeps the current one") << "gone.bmp" << false;
}

void TestAppCore::choosingAnEntry()
{
    QFETCH(QString, name);
    QFETCH(bool, chosen);
    Core f({{"a.bmp", red}, {"b.bmp", green}});
    QVERIFY(TestPictures::writeBytes(f.folders.entryPath("damaged.jpg"), "not a picture"));
    QVERIFY(f.core.start());
    QVERIFY(f.ask(f.core.chooseEntry("a.bmp")));
    QSignalSpy current(&f.core, &AppCore::currentPictureChanged);

    QCOMPARE(bool(f.ask(f.core.chooseEntry(name))), chosen);
    if (chosen) {
        QCOMPARE(current.size(), 1);
        QCOMPARE(current[0][1].toString(), name);
        QCOMPARE(f.core.currentPath(), f.folders.entryPath(name));
        QVERIFY(TestPictures::near(f.previewColour(), green));
        QVERIFY(f.told.isEmpty());
    } else {
        QCOMPARE(current.size(), 0);
        QCOMPARE(f.core.currentPath(), f.folders.entryPath("a.bmp"));
        QCOMPARE(f.core.loadText(), QString("a.bmp"));
        QCOMPARE(f.told.size(), 1);
        QVERIFY2(f.told[0].text.contains(QDir::toNativeSeparators(f.folders.entryPath(name))) &&
                     f.told[0].text.contains("The preview keeps the picture it had."),
                 qPrintable(f.told[0].text));
        QCOMPARE(f.told[0].icon, Dialogs::Icon::Warning);
    }
}

void TestAppCore::addingAFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("toldTitle"); // empty: added
    QTest::addColumn<QString>("toldPart");
    QTest::newRow("a picture is copied in, listed and made current") << "sea.jpg" << QString() << QString();
    QTest::newRow("a name the library holds is refused") << "a.bmp" << inUseTitle("a.bmp") << "Re-Name";
    QTest::newRow("a file that is not a picture is refused before any copy")
        << "notes.jpg" << "Tapestrel" << "Nothing was copied into the library.";
#ifdef Q_OS_WIN // a leading dot hides nothing there
    QTest::newRow("a name starting with a dot is an ordinary name") << ".hidden.jpg" << QString() << QString();
#else
    QTest::newRow("a hidden file is refused: the list would not show it")
        << ".hidden.jpg" << "Tapestrel" << "is a hidden file";
#endif
    QTest::newRow("a path that names no file adds nothing") << "folder/" << "Tapestrel" << "does not name a file";
#ifndef Q_OS_WIN // no Windows name holds a control character
    QTest::newRow("a name with a line feed is refused: the list would not show it")
        << "two\nlines.jpg" << "Tapestrel" << "holds a control character";
#endif
}

void TestAppCore::addingAFile()
{
    QFETCH(QString, file);
    QFETCH(QString, toldTitle);
    QFETCH(QString, toldPart);
    Core f({{"a.bmp", red}});
    QVERIFY(f.core.start());
    QTemporaryDir outside;
    const QString sel = outside.filePath(file);
    if (file == "notes.jpg")
        QVERIFY(TestPictures::writeBytes(sel, "plain words"));
    else if (!file.endsWith(u'/'))
        QVERIFY(TestPictures::write(sel, "JPEG", blue));
    const QStringList before = TestPictures::entriesOf(f.folders.libraryFolder());
    QSignalSpy added(&f.core, &AppCore::pictureAdded);

    const bool ok = bool(f.ask(f.core.addFile(sel)));
    QCOMPARE(ok, toldTitle.isEmpty());
    if (ok) {
        QVERIFY(f.told.isEmpty());
        QCOMPARE(added.size(), 1);
        QCOMPARE(added[0][0].toString(), file);
        QCOMPARE(TestPictures::readBytes(f.folders.entryPath(file)), TestPictures::readBytes(sel));
        QStringList listed{"a.bmp", file};
        listed.sort(Qt::CaseInsensitive); // the list is in name order
        QCOMPARE(f.core.entries(), listed);
        QCOMPARE(f.core.loadText(), QDir::toNativeSeparators(sel)); // the dialog's '/' is not what Windows shows
        QVERIFY(TestPictures::near(f.previewColour(), blue));
        return;
    }
    QCOMPARE(added.size(), 0);
    QCOMPARE(f.told.size(), 1);
    QCOMPARE(f.told[0].title, toldTitle);
    QVERIFY2(f.told[0].text.contains(toldPart), qPrintable(f.told[0].text));
    QCOMPARE(TestPictures::entriesOf(f.folders.libraryFolder()), before);
    QCOMPARE(f.core.currentPath(), Picture::builtin().path());
}

void TestAppCore::deletingAnEntry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("the picture's file goes, and its entry with it") << "b.bmp" << true;
    QTest::newRow("a folder of that name cannot go and is told") << "folder.jpg" << false;
}

void TestAppCore::deletingAnEntry()
{
    QFETCH(QString, name);
    QFETCH(bool, deleted);
    Core f({{"a.bmp", red}, {"b.bmp", green}});
    // A folder with something in it: no one, root included, removes it as a file.
    QVERIFY(QDir().mkpath(f.folders.entryPath("folder.jpg/inside")));
    QVERIFY(f.core.start());
    QVERIFY(f.ask(f.core.chooseEntry("b.bmp")));
    QSignalSpy gone(&f.core, &AppCore::pictureDeleted);

    QCOMPARE(bool(f.ask(f.core.deleteEntry(name))), deleted);
    QCOMPARE(gone.size(), deleted ? 1 : 0);
    QCOMPARE(QFileInfo::exists(f.folders.entryPath(name)), !deleted);
    QCOMPARE(f.core.entries(), deleted ? QStringList{"a.bmp"} : (QStringList{"a.bmp", "b.bmp"}));
    QCOMPARE(f.told.size(), deleted ? 0 : 1);
    if (!deleted)
        QVERIFY2(f.told[0].text.contains("It stays in the library."), qPrintable(f.told[0].text));
    // The current picture holds its own bytes: it stays, and can still be applied.
    QCOMPARE(f.core.currentPath(), f.folders.entryPath("b.bmp"));
    f.ask(f.core.SetWallPaper());
    QVERIFY(f.waitForWallpaper());
    QCOMPARE(f.desktop.applied.size(), 1);
}

void TestAppCore::settingTheWallpaper_data()
{
    QTest::addColumn<bool>("desktopTakesIt");
    QTest::newRow("the desktop takes the bitmap") << true;
    QTest::newRow("the desktop refuses and the user is told why") << false;
}

void TestAppCore::settingTheWallpaper()
{
    QFETCH(bool, desktopTakesIt);
    Core f({{"a.bmp", red}});
    QVERIFY(f.core.start());
    QVERIFY(f.ask(f.core.chooseEntry("a.bmp")));
    if (!desktopTakesIt)
        f.desktop.answer = {false, QStringLiteral("The desktop said no."), false};
    QSignalSpy finished(&f.core, &AppCore::wallpaperFinished);

    f.ask(f.core.SetWallPaper());
    QVERIFY(f.waitForWallpaper());
    QCOMPARE(f.desktop.applied, QStringList{f.folders.bitmapPath()});
    const QImage bitmap(f.folders.bitmapPath());
    QVERIFY(TestPictures::near(bitmap.pixelColor(bitmap.width() * 3 / 4, bitmap.height() * 3 / 4), red));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished[0][0].value<Wallpaper::Done>().ok(), desktopTakesIt);
    QCOMPARE(f.told.size(), desktopTakesIt ? 0 : 1);
    if (!desktopTakesIt)
        QVERIFY2(f.told[0].text.contains("The desktop said no."), qPrintable(f.told[0].text));
}

void TestAppCore::anyPictureCanBeApplied()
{
    Core f;
    QVERIFY(f.core.start());
    QCOMPARE(f.core.currentPath(), Picture::builtin().path());
    QCOMPARE(f.core.desktopName(), QString("a test desktop"));
    QTemporaryDir outside;
    const QString path = outside.filePath("from elsewhere.jpg");
    QVERIFY(TestPictures::write(path, "JPEG", green, 320, 200));
    QVERIFY(f.ask(f.core.applyFile(path)));
    QVERIFY(f.waitForWallpaper());
    QCOMPARE(f.core.currentPath(), path);
    QCOMPARE(f.core.loadText(), QDir::toNativeSeparators(path));
    QCOMPARE(f.desktop.applied.size(), 1);
    QVERIFY(f.core.entries().isEmpty()); // applied, not added to the library
    QVERIFY(f.told.isEmpty());
}

void TestAppCore::startingAndStopping_data()
{
    QTest::addColumn<bool>("boxChecked");
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<QString>("refusal"); // empty: it starts
    QTest::newRow("every ten minutes starts") << true << "10" << QString();
    QTest::newRow("with the box unchecked it asks for the settings")
        << false << "10" << "Please Select Timer Properties before starting the Tapestrel!";
    QTest::newRow("minutes that are not a number start nothing") << true << "ten" << "the minutes must be a whole number";
}

void TestAppCore::startingAndStopping()
{
    QFETCH(bool, boxChecked);
    QFETCH(QString, minutes);
    QFETCH(QString, refusal);
    Core f({{"a.bmp", red}});
    QVERIFY(f.core.start());
    QSignalSpy started(&f.core, &AppCore::changesStarted);
    QSignalSpy stopped(&f.core, &AppCore::changesStopped);
    QSignalSpy settingsAsked(&f.core, &AppCore::settingsRequested);
    f.settings.minutes = minutes;
    f.confirm();
    f.core.chooseTimer(boxChecked);
    QCOMPARE(settingsAsked.size(), boxChecked ? 1 : 0);

    const Outcome outcome = f.ask(f.core.startChanges());
    QCOMPARE(outcome.done, refusal.isEmpty());
    QCOMPARE(f.core.changesRunning(), refusal.isEmpty());
    QCOMPARE(f.core.tmrRnd.isActive(), refusal.isEmpty());
    QCOMPARE(started.size(), refusal.isEmpty() ? 1 : 0);
    QCOMPARE(outcome.timerNotChosen, !boxChecked);
    if (!refusal.isEmpty()) {
        QCOMPARE(f.told.size(), 1);
        QVERIFY2(f.told[0].text.contains(refusal), qPrintable(f.told[0].text));
        QCOMPARE(f.told[0].icon, boxChecked ? Dialogs::Icon::Warning : Dialogs::Icon::Critical);
        QVERIFY(!f.core.nextChange().isValid());
        return;
    }
    QVERIFY(f.told.isEmpty());
    QCOMPARE(f.core.nextChange(), f.clock.now().addSecs(600));
    // Far off, it still wakes within the longest sleep to look at the wall clock.
    QVERIFY(f.core.tmrRnd.remainingTime() > AppCore::longestSleepMs - 5000);
    QVERIFY(f.core.tmrRnd.remainingTime() <= AppCore::longestSleepMs + 1000);

    f.ask(f.core.stopChanges());
    QCOMPARE(stopped.size(), 1);
    QVERIFY(!f.core.changesRunning());
    QVERIFY(!f.core.tmrRnd.isActive());
    QVERIFY(!f.core.nextChange().isValid());
    f.after(600);
    QVERIFY(f.desktop.applied.isEmpty()); // stopped, nothing changes
}

void TestAppCore::eachCheckAppliesTheNextEntryWithTheSettingsOfTheMoment()
{
    Core f({{"a.bmp", red}, {"b.bmp", green}, {"c.bmp", blue}});
    QVERIFY(f.core.start());
    QVERIFY(f.startEvery("01"));
    QSignalSpy current(&f.core, &AppCore::currentPictureChanged);

    f.after(30);
    QVERIFY(f.desktop.applied.isEmpty()); // not due yet
    f.after(30);
    QCOMPARE(f.desktop.applied.size(), 1);
    QCOMPARE(f.core.currentPath(), f.folders.entryPath("a.bmp"));
    QCOMPARE(current.last()[1].toString(), QDir::toNativeSeparators(f.folders.entryPath("a.bmp")));

    // The settings changed in the meantime, to a time of day: the next check goes by it.
    f.settings.everyInterval = false;
    f.settings.changeAt = QStringLiteral("14:05");
    f.confirm();
    QCOMPARE(f.core.nextChange(), QDateTime(f.clock.now().date(), QTime(14, 5)));
    f.after(60);
    QCOMPARE(f.desktop.applied.size(), 1);
    f.after(180);
    QCOMPARE(f.desktop.applied.size(), 2);
    QCOMPARE(f.core.currentPath(), f.folders.entryPath("b.bmp"));
    const QImage bitmap(f.folders.bitmapPath());
    QVERIFY(TestPictures::near(bitmap.pixelColor(bitmap.width() * 3 / 4, bitmap.height() * 3 / 4), green));
    QVERIFY(f.told.isEmpty());
}

void TestAppCore::entriesGoneFromTheFolderAreTakenOffAndTold()
{
    Core f({{"a.bmp", red}, {"b.bmp", green}, {"c.bmp", blue}});
    QVERIFY(f.core.start());
    QVERIFY(f.startEvery("01"));
    f.after(60);
    QCOMPARE(f.core.currentPath(), f.folders.entryPath("a.bmp"));
    // Deleted by another program before the library noticed.
    QVERIFY(QFile::remove(f.folders.entryPath("b.bmp")));

    f.after(60);
    QCOMPARE(f.core.entries(), (QStringList{"a.bmp", "c.bmp"}));
    QCOMPARE(f.core.currentPath(), f.folders.entryPath("c.bmp"));
    QCOMPARE(f.told.size(), 1);
    QVERIFY2(f.told[0].text.contains(QDir::toNativeSeparators(f.folders.entryPath("b.bmp"))) &&
                 f.told[0].text.contains("The timer keeps running"),
             qPrintable(f.told[0].text));
    f.after(60);
    QCOMPARE(f.told.size(), 1); // once
}

void TestAppCore::aCheckWhileAMessageIsOpenWaitsForIt()
{
    Core f({{"a.bmp", red}, {"b.bmp", green}});
    QVERIFY(TestPictures::writeBytes(f.folders.entryPath("a.bmp"), "damaged"));
    QVERIFY(f.core.start());
    QVERIFY(f.startEvery("01"));
    // While the failure's message is open, the user waits a minute more before answering.
    int checksWhileOpen = 0;
    f.whileTold = [&] {
        ++checksWhileOpen;
        f.clock.advance(60);
        f.core.checkNow();
    };

    f.after(60);
    QCOMPARE(checksWhileOpen, 1);
    QCOMPARE(f.told.size(), 1); // no second change and no second message behind the open one
    QVERIFY(f.desktop.applied.isEmpty());
    // The check that came meanwhile is made as soon as the message is answered.
    QVERIFY(f.core.tmrRnd.isActive());
    QCOMPARE(f.core.tmrRnd.remainingTime(), 0);
    f.whileTold = nullptr;
    f.core.checkNow();
    QVERIFY(f.waitForWallpaper());
    QCOMPARE(f.core.currentPath(), f.folders.entryPath("b.bmp"));
}

void TestAppCore::aDueChangeWithTheBoxUncheckedAsksForTheSettings()
{
    Core f({{"a.bmp", red}});
    QVERIFY(f.core.start());
    QVERIFY(f.startEvery("01"));
    f.core.chooseTimer(false); // unchecked while the timer runs
    QSignalSpy chosen(&f.core, &AppCore::timerChosenChanged);
    QSignalSpy settingsAsked(&f.core, &AppCore::settingsRequested);

    f.after(60);
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen[0][0].toBool(), true);
    QVERIFY(f.core.timerChosen());
    QCOMPARE(settingsAsked.size(), 1);
    QCOMPARE(f.desktop.applied.size(), 1); // and the change is made all the same
}

void TestAppCore::aPictureGoneIsTakenOffAndNamedOnceByNextToo()
{
    // The folder is not followed here: only the steps themselves can find the picture gone.
    Core f({{"a.bmp", red}, {"b.bmp", green}, {"c.bmp", blue}});
    QVERIFY(f.core.start());
    QList<Outcome> answers;
    const auto next = [&f, &answers] {
        f.core.outcomes().deliver(OutcomePolicy::Asker::Caller, f.core.step(Scheduler::Step::Next),
                                  [&answers](const Outcome& answer) { answers << answer; });
        return f.waitForWallpaper();
    };
    QVERIFY(next());
    QVERIFY(QFile::remove(f.folders.entryPath("b.bmp")));
    QVERIFY(next());
    QVERIFY(next());
    QVERIFY(next());
    QCOMPARE(answers.size(), 4);
    const QString gone = QDir::toNativeSeparators(f.folders.entryPath("b.bmp"));
    for (int n = 0; n < answers.size(); ++n) {
        QVERIFY(answers[n].done);
        QCOMPARE(answers[n].text().contains(gone), n == 1);
    }
    QCOMPARE(f.core.entries(), (QStringList{"a.bmp", "c.bmp"}));
    QCOMPARE(f.core.currentPath(), f.folders.entryPath("c.bmp"));
    QVERIFY(f.told.isEmpty()); // the caller heard it, the windows did not
}

void TestAppCore::quittingWritesTheListOnceAndEndsTheChanges()
{
    Core f({{"a.bmp", red}});
    QVERIFY(f.core.start());
    QVERIFY(f.startEvery("01"));
    QSignalSpy quitting(&f.core, &AppCore::quitting);
    f.core.quit();
    QCOMPARE(quitting.size(), 1);
    QVERIFY(!f.core.changesRunning());
    QVERIFY(!f.core.tmrRnd.isActive());
    const QString list = f.path("wallppr.txt");
    QCOMPARE(TestPictures::readBytes(list), QByteArray("a.bmp\r\n"));
    // Whoever else asks for the end then (the window closing, the session ending) finds it done.
    QVERIFY(QFile::remove(list));
    f.core.quit();
    QVERIFY(!QFileInfo::exists(list));
    QCOMPARE(quitting.size(), 1);
    QVERIFY(f.told.isEmpty());
}

namespace {

// The settings file of a program folder, read as the next start reads it.
Kept keptIn(const QString& path)
{
    QString problem;
    const auto stored = IniStorage(path).read(&problem);
    return stored ? SettingsKeys::read(*stored) : Kept();
}

} // namespace

void TestAppCore::whatTheUserChoseIsKeptAndComesBackAtTheNextStart()
{
    QTemporaryDir settingsFolder;
    const QString file = settingsFolder.filePath("tapestrel.ini");
    Settings chosen;
    {
        Core f({{"a.bmp", red}}, std::make_unique<IniStorage>(file));
        QVERIFY(f.core.start());
        QCOMPARE(f.core.settings(), Settings()); // nothing kept yet: a first start
        f.settings = TimerTexts{false, true, "45", "30", "7:05"};
        f.confirm();
        f.core.chooseTimer(true);
        Settings preferences = f.core.settings();
        preferences.schedule.everyPictureOnce = true;
        f.core.changeSettings(preferences);
        chosen = f.core.settings();
        QCOMPARE(keptIn(file).settings, chosen); // kept as it changed, not only at the end
        QVERIFY(!keptIn(file).progress.changesRunning);
        QVERIFY(f.told.isEmpty());
    }
    Core again({{"a.bmp", red}}, std::make_unique<IniStorage>(file));
    QSignalSpy chosenBox(&again.core, &AppCore::timerChosenChanged);
    QVERIFY(again.core.start());
    QCOMPARE(again.core.settings(), chosen);
    QCOMPARE(again.core.settings().schedule.interval.count(), 30 * 60 + 45);
    QCOMPARE(again.core.settings().schedule.changeAt, QTime(7, 5));
    QCOMPARE(chosenBox.size(), 1);
    QVERIFY(chosenBox[0][0].toBool());
    QVERIFY(!again.core.resumeChanges().done); // they were not running
    QVERIFY(!again.core.changesRunning());
}

void TestAppCore::changesThatRanStartAgainWhereTheWalkWas_data()
{
    QTest::addColumn<bool>("deletedMeanwhile"); // the picture shown last was deleted while the program was not running
    QTest::newRow("the walk goes on after the picture shown last") << false;
    QTest::newRow("that picture deleted since: the walk goes on with the one after its place") << true;
}

void TestAppCore::changesThatRanStartAgainWhereTheWalkWas()
{
    QFETCH(bool, deletedMeanwhile);
    QTemporaryDir settingsFolder;
    const QString file = settingsFolder.filePath("tapestrel.ini");
    const QList<std::pair<QString, QColor>> pictures{{"a.bmp", red}, {"b.bmp", green}, {"c.bmp", blue}};
    {
        Core f(pictures, std::make_unique<IniStorage>(file));
        QVERIFY(f.core.start());
        QVERIFY(f.startEvery("01"));
        f.after(60);
        f.after(60);
        QCOMPARE(f.core.currentPath(), f.folders.entryPath("b.bmp"));
        f.core.quit(); // Exit while they run
        QCOMPARE(keptIn(file).progress.lastShown, QString("b.bmp"));
        QVERIFY(keptIn(file).progress.changesRunning);
    }
    Core again(pictures, std::make_unique<IniStorage>(file));
    if (deletedMeanwhile)
        QVERIFY(QFile::remove(again.folders.entryPath("b.bmp")));
    QVERIFY(again.core.start());
    QSignalSpy started(&again.core, &AppCore::changesStarted);
    QVERIFY(again.core.resumeChanges().done);
    QCOMPARE(started.size(), 1);
    QVERIFY(again.core.changesRunning());
    QVERIFY(!again.core.resumeChanges().done); // once
    again.after(60);
    QCOMPARE(again.core.currentPath(), again.folders.entryPath("c.bmp"));
    again.after(60);
    QCOMPARE(again.core.currentPath(), again.folders.entryPath("a.bmp"));
    QVERIFY(again.told.isEmpty());
    // Stopped, they stay stopped at the start after.
    again.ask(again.core.stopChanges());
    QVERIFY(!keptIn(file).progress.changesRunning);
}

void TestAppCore::aFirstStartKeepsNothingUntilSomethingChanges()
{
    QTemporaryDir settingsFolder;
    const QString file = settingsFolder.filePath("deeper/tapestrel.ini");
    Core f({{"a.bmp", red}}, std::make_unique<IniStorage>(file));
    QVERIFY(f.core.start());
    QVERIFY(!f.core.resumeChanges().done);
    f.ask(f.core.chooseEntry("a.bmp"));
    f.ask(f.core.SetWallPaper());
    QVERIFY(f.waitForWallpaper());
    QVERIFY(!QFileInfo::exists(file));
    f.core.chooseTimer(true);
    QVERIFY(QFileInfo(file).isFile());
    QVERIFY(keptIn(file).settings.timerChosen);
}

void TestAppCore::settingsThatCannotBeKeptAreToldOnce_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("a folder where the settings file should be: not read, told once") << "folder for file";
    QTest::newRow("a file where the settings folder should be") << "file for folder";
}

void TestAppCore::settingsThatCannotBeKeptAreToldOnce()
{
    QFETCH(QString, how);
    QTemporaryDir settingsFolder;
    const QString folder = settingsFolder.filePath("tapestrel");
    const QString file = folder + "/tapestrel.ini";
    if (how == "folder for file")
        QVERIFY(QDir().mkpath(file + "/inside"));
    else
        QVERIFY(TestPictures::writeBytes(folder, "a file"));
    Core f({{"a.bmp", red}}, std::make_unique<IniStorage>(file));
    QVERIFY(f.core.start());
    QCOMPARE(f.core.settings(), Settings()); // the program starts, as a first start
    QCOMPARE(f.told.size(), 1);
    QVERIFY2(f.told[0].text.contains(QDir::toNativeSeparators(file)) && f.told[0].text.contains("cannot be read"),
             qPrintable(f.told[0].text));
    // Each change tries to keep the settings; the user hears that it could not once, not at every change.
    f.core.chooseTimer(true);
    f.core.chooseTimer(false);
    f.settings.minutes = "5";
    f.confirm();
    QCOMPARE(f.told.size(), 2);
    QVERIFY2(f.told[1].text.contains("could not be kept"), qPrintable(f.told[1].text));
    QCOMPARE(f.core.settings().schedule.interval.count(), 5 * 60); // in force all the same
}

void TestAppCore::theLibraryIsListedAsItIsAtStart_data()
{
    QTest::addColumn<bool>("settled"); // the library folder last changed long before the program starts
    QTest::addColumn<bool>("added");   // a picture arrives after the core is made, before it starts
    QTest::addColumn<bool>("early");   // a picture arrives after the start, before the library follows the folder
#ifndef Q_OS_WIN // a folder's time is set here through its name, which Windows allows only for files
    QTest::newRow("unchanged for an hour, a picture arrives meanwhile") << true << true << false;
    QTest::newRow("unchanged for an hour, nothing arrives") << true << false << false;
    QTest::newRow("unchanged for an hour, a picture arrives before the following starts") << true << false << true;
#endif
    QTest::newRow("changed a moment ago, a picture arrives meanwhile") << false << true << false;
    QTest::newRow("changed a moment ago, a picture arrives before the following starts") << false << false << true;
}

void TestAppCore::theLibraryIsListedAsItIsAtStart()
{
    // The core reads the library while the windows are being made, and follows the folder once the window is on
    // screen; whatever arrives in between is listed all the same.
    QFETCH(bool, settled);
    QFETCH(bool, added);
    QFETCH(bool, early);
    QTemporaryDir programDir;
    ManualClock clock;
    RecordingDesktop desktop;
    const Folders folders{programDir.path(), programDir.path(), programDir.filePath("user-data")};
    QVERIFY(QDir().mkpath(folders.libraryFolder()));
    QVERIFY(TestPictures::write(folders.entryPath("a.bmp"), "BMP", red));
    if (settled) {
        std::error_code error;
        std::filesystem::last_write_time(std::filesystem::path(folders.libraryFolder().toStdWString()),
                                         std::filesystem::file_time_type::clock::now() - std::chrono::hours(1), error);
        QVERIFY2(!error, error.message().c_str());
    }
    AppCore core(folders, clock, desktop);
    QTest::qWait(300); // the reading has long ended
    if (added)
        QVERIFY(TestPictures::write(folders.entryPath("b.bmp"), "BMP", blue));
    QVERIFY(core.start());
    QStringList expected{"a.bmp"};
    if (added)
        expected.append("b.bmp");
    QCOMPARE(core.entries(), expected);

    if (early) {
        QVERIFY(TestPictures::write(folders.entryPath("c.bmp"), "BMP", blue));
        expected.append("c.bmp");
    }
    core.followLibrary();
    QCOMPARE(core.entries(), expected);
    // Followed from then on.
    QVERIFY(TestPictures::write(folders.entryPath("d.bmp"), "BMP", blue));
    expected.append("d.bmp");
    QTRY_COMPARE(core.entries(), expected);
}

void TestAppCore::namesNoEntryCouldNameAreToldOfOnceAndLeftAlone()
{
#ifdef Q_OS_WIN
    QSKIP("Windows keeps names in UTF-16 and allows no control character in them");
#else
    Core f({{"a.bmp", red}});
    // Names only the system's own calls can make: Qt would encode them first.
    const auto writeStored = [&f](const QByteArray& stored, QColor colour) {
        const QByteArray path = QFile::encodeName(f.folders.libraryFolder()) + '/' + stored;
        const QString alias = f.path("alias.bmp");
        return TestPictures::write(alias, "BMP", colour) &&
               ::rename(QFile::encodeName(alias).constData(), path.constData()) == 0;
    };
    // Both show as "victim\ufffd.png": only the one whose bytes are that name can be its entry.
    QVERIFY(writeStored("victim\xef\xbf\xbd.png", green));
    QVERIFY(writeStored("victim\xff.png", blue));
    QVERIFY(writeStored("\x1b]0;owned\x07.bmp", blue));

    QVERIFY(f.core.start());
    const QString victim = QStringLiteral("victim\ufffd.png");
    QCOMPARE(f.core.entries(), (QStringList{"a.bmp", victim}));
    QCOMPARE(f.told.size(), 1);
    QVERIFY2(f.told[0].text.startsWith("2 files in the library folder " +
                                       QDir::toNativeSeparators(f.folders.libraryFolder()) + " are not listed") &&
                 f.told[0].text.contains("rename them"),
             qPrintable(f.told[0].text));
    QCOMPARE(f.told[0].icon, Dialogs::Icon::Warning);

    // The entry is the file it names: deleting it takes that file, and the one it could be mistaken for stays.
    QVERIFY(f.core.deleteEntry(victim));
    QVERIFY(!QFileInfo::exists(f.folders.libraryFolder() + "/victim\xef\xbf\xbd.png"));
    QCOMPARE(::access((QFile::encodeName(f.folders.libraryFolder()) + "/victim\xff.png").constData(), F_OK), 0);
    QCOMPARE(f.core.entries(), QStringList{"a.bmp"});
    // Read again and again as the folder changes, the same files are not told of again.
    QVERIFY(TestPictures::write(f.folders.entryPath("b.bmp"), "BMP", green));
    QVERIFY(f.core.library().followFolder());
    QVERIFY(f.core.library().refresh());
    QCOMPARE(f.told.size(), 1);
    // Their count changes: it is told again.
    QVERIFY(writeStored("three\rlines\n.bmp", red));
    QVERIFY(f.core.library().followFolder());
    QCOMPARE(f.told.size(), 2);
    QVERIFY2(f.told[1].text.startsWith("3 files in the library folder"), qPrintable(f.told[1].text));
    QVERIFY(f.core.library().followFolder());
    QCOMPARE(f.told.size(), 2);

    // The list file holds whole lines only.
    f.ask(f.core.SaveData());
    QCOMPARE(TestPictures::readBytes(f.path("wallppr.txt")), QByteArray("a.bmp\r\nb.bmp\r\n"));
#endif
}

QTEST_GUILESS_MAIN(TestAppCore)
#include "tst_AppCore.moc"
