/*
 * Drives the main window end to end through MainFormFixture, which gives each test a form, its
 * core, a dialog recorder that also answers file dialogs from a queue, a clock the test can set,
 * and paths for the library folder and the list file. Each test calls form->start() before acting,
 * then behaves as a user with mouse, keys and menu, or changes the library folder from outside,
 * and checks the list, preview, name box, saved list bytes and recorded dialogs. Tests that depend
 * on folder notifications start with startAndFollow and wait with QTRY_ macros, because the
 * changes arrive later through the event loop. The remaining tests pin down the fixed layout,
 * colours and captions, the clock line, and how Return and Enter press buttons in three windows.
 */
#include "Captions.h"
#include "MainFormFixture.h"
#include "TestPictures.h"
#include "Version.h"

#include "core/app/CoreCommands.h"
#include "core/app/SessionStart.h"
#include "core/library/LibraryWatch.h"
#include "core/library/ListFile.h"
#include "platform/Autostart.h"
#include "ui/about/AboutLinks.h"
#include "ui/about/frmAbout.h"
#include "ui/library/PictureList.h"
#include "ui/main_window/SchedulerController.h"
#include "ui/scheduler/frmTimer.h"
#include "ui/widgets/PressableLabel.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

QColor pixelOf(const QLabel* label)
{
    // Reads the colour at three quarters of the shown pixmap's width and height, for a
    // 136-pixel-wide pixmap x = 408 / 4 = 102; the test pictures are single colours, so one
    // interior point stands for the whole picture.
    return label->pixmap().toImage().pixelColor(label->pixmap().width() * 3 / 4, label->pixmap().height() * 3 / 4);
}

} // namespace

// Runs under QTEST_MAIN, which creates the full application that the widgets need.
class TestMainForm : public QObject {
    Q_OBJECT
private slots:
    void firstStartCreatesLibraryAndEmptyListQuietly();
    void libraryThatCannotBeCreatedIsReportedAndTheWindowStillShows();
    void existingListStaysUntilCloseThenHoldsTheLibrary();
    void everyEndWritesTheListAndEndsTheProgram_data();
    void everyEndWritesTheListAndEndsTheProgram();
    void listFileThatCannotBeWrittenIsReportedOnce();
    void clickingAnEntryShowsItAndItsBareName();
    void keyboardSelectionShowsTheEntryToo();
    void entryThatIsNotAPictureKeepsThePreview();
    void deleteKeyTakesTheEntryOffTheListOnly();
    void focusAloneChoosesNothing();
    void theListFollowsTheFolderAndKeepsTheSelection();
    void aBurstOfFolderChangesIsOneRefresh();
    void aLibraryFolderDeletedAndMadeAgainIsStillFollowed();
    void theWindowShowsWhatTheCoreDidWhoeverAskedIt();
    void anAddedPictureShowsItsPathAsTheSystemWritesIt();
    void clockLineShowsTimeThenDateOnceASecond();
    void windowMatchesItsLayout_data();
    void windowMatchesItsLayout();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
};

void TestMainForm::firstStartCreatesLibraryAndEmptyListQuietly()
{
    MainFormFixture f;
    // A first start makes the library folder and an empty list file without showing any dialog.
    f.form->start();
    QVERIFY(f.dialogs.shown.isEmpty());
    QVERIFY(f.form->isVisible());
    QVERIFY(QFileInfo(f.images()).isDir());
    QVERIFY(QFileInfo::exists(f.path("wallppr.txt")));
    QCOMPARE(QFileInfo(f.path("wallppr.txt")).size(), 0);
    QCOMPARE(f.core->DataFile(), f.path("wallppr.txt"));
    QCOMPARE(f.form->lstPic->count(), 0);
    QCOMPARE(f.form->lstPic->selectedIndex(), -1);
    // The core's picture is still the built-in one, which the test expects at 200×200.
    QTRY_VERIFY(!f.form->preview->pixmap().isNull()); // the built-in picture, once the window is on screen
    QCOMPARE(f.core->currentPicture().size(), QSize(200, 200));
    QCOMPARE(f.form->txtLoad->text(), QString());
}

void TestMainForm::libraryThatCannotBeCreatedIsReportedAndTheWindowStillShows()
{
    MainFormFixture f;
    // A plain file named Images blocks the library folder from being made.
    QVERIFY(TestPictures::writeBytes(f.path("Images"), "a file where the library folder should be"));
    QVERIFY(TestPictures::writeBytes(f.path("wallppr.txt"), "kept.jpg\r\n"));
    f.form->start();
    // Exactly one critical dialog at start, and the window still shows with an empty list.
    QCOMPARE(f.dialogs.shown.size(), 1);
    QCOMPARE(f.dialogs.shown[0].text, QString("Error Reading Data File"));
    QCOMPARE(f.dialogs.shown[0].title, QString("Tapestrel Information"));
    QCOMPARE(f.dialogs.shown[0].icon, Dialogs::Icon::Critical);
    QVERIFY(f.form->isVisible());
    QCOMPARE(f.form->lstPic->count(), 0);

    // Closing must not replace a good list with the empty one of a library that was never read.
    f.form->close();
    QCOMPARE(TestPictures::readBytes(f.path("wallppr.txt")), QByteArray("kept.jpg\r\n"));
    // Closing adds a second dialog that names the list file in the system's own separators.
    QCOMPARE(f.dialogs.shown.size(), 2);
    QVERIFY(f.dialogs.shown[1].text.contains(QDir::toNativeSeparators(f.path("wallppr.txt"))));
}

void TestMainForm::existingListStaysUntilCloseThenHoldsTheLibrary()
{
    MainFormFixture f;
    QVERIFY(QDir().mkpath(f.images()));
    for (const char* name : {"tree.bmp", "beach.jpg", "Cloud.gif"})
        QVERIFY(TestPictures::writeBytes(f.images() + "/" + name, "x"));
    QVERIFY(TestPictures::writeBytes(f.path("wallppr.txt"), "old.jpg\r\n"));
    f.form->start();
    QVERIFY(f.dialogs.shown.isEmpty());
    // The list file found at start is left alone until the program ends.
    QCOMPARE(TestPictures::readBytes(f.path("wallppr.txt")), QByteArray("old.jpg\r\n"));
    // Sorting ignores case: "Cloud.gif" lands between "beach.jpg" and "tree.bmp", where a
    // case-sensitive order would put it first.
    QCOMPARE(f.form->lstPic->entries(), (QStringList{"beach.jpg", "Cloud.gif", "tree.bmp"}));
    f.form->close();
    // On close the list file holds the library in the list's order, each name ending in CR LF.
    QCOMPARE(TestPictures::readBytes(f.path("wallppr.txt")), QByteArray("beach.jpg\r\nCloud.gif\r\ntree.bmp\r\n"));
}

void TestMainForm::everyEndWritesTheListAndEndsTheProgram_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("the Exit button") << "Exit";
    QTest::newRow("Exit in the pop-up menu") << "menu";
    QTest::newRow("the window's close box") << "close";
}

void TestMainForm::everyEndWritesTheListAndEndsTheProgram()
{
    QFETCH(QString, how);
    MainFormFixture f;
    QVERIFY(QDir().mkpath(f.images()));
    QVERIFY(TestPictures::writeBytes(f.images() + "/sea.jpg", "x"));
    f.form->start();
    QVERIFY(TestPictures::writeBytes(f.images() + "/added meanwhile.jpg", "x"));
    // refresh is called directly, so the added picture is in the list without waiting for the
    // folder watch.
    f.core->library().refresh();
    QSignalSpy quitting(f.core.get(), &AppCore::quitting);
    if (how == "Exit")
        QTest::mouseClick(f.form->cmdCancel, Qt::LeftButton);
    else if (how == "menu")
        f.form->mnuExit->trigger();
    else
        f.form->close();
    // Whichever way the program is ended, quitting is sent exactly once.
    QCOMPARE(quitting.size(), 1);
    QVERIFY(!f.form->isVisible());
    // "added meanwhile.jpg" sorts before "sea.jpg", so both end up in the file in that order.
    QCOMPARE(TestPictures::readBytes(f.path("wallppr.txt")), QByteArray("added meanwhile.jpg\r\nsea.jpg\r\n"));
    QVERIFY(f.dialogs.shown.isEmpty());
}

void TestMainForm::listFileThatCannotBeWrittenIsReportedOnce()
{
    MainFormFixture f;
    f.form->start();
    // Something took the list file's place since start: a folder cannot be replaced by a file, even by root.
    QVERIFY(QFile::remove(f.path("wallppr.txt")));
    QVERIFY(QDir().mkdir(f.path("wallppr.txt")));
    QTest::mouseClick(f.form->cmdCancel, Qt::LeftButton); // saves twice: by itself and on unload
    // Two saves fail, yet only one dialog is shown, naming the path in native separators.
    QCOMPARE(f.dialogs.shown.size(), 1);
    QVERIFY(f.dialogs.shown[0].text.contains(QDir::toNativeSeparators(f.path("wallppr.txt"))));
    // The folder is left where it is: nothing tried to remove it.
    QVERIFY(QFileInfo(f.path("wallppr.txt")).isDir());
}

void TestMainForm::clickingAnEntryShowsItAndItsBareName()
{
    MainFormFixture f;
    QVERIFY(QDir().mkpath(f.images()));
    QVERIFY(TestPictures::write(f.images() + "/red.bmp", "BMP", QColor(220, 20, 20)));
    // The only picture larger than the preview box, used for the size check below.
    QVERIFY(TestPictures::write(f.images() + "/sea view.jpg", "JPEG", QColor(20, 60, 220), 800, 600));
    QVERIFY(TestPictures::write(f.images() + "/zgreen.gif", "GIF", QColor(20, 200, 20)));
    f.form->start();
    QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));

    const QStringList names = f.form->lstPic->entries();
    // Colours follow the sorted names: "red.bmp", "sea view.jpg", "zgreen.gif".
    const QList<QColor> colours{QColor(220, 20, 20), QColor(20, 60, 220), QColor(20, 200, 20)};
    for (int row = 0; row < names.size(); ++row) {
        const QRect item = f.form->lstPic->visualRect(f.form->lstPic->model()->index(row, 0));
        // Clicks at the centre of each row's rectangle, given in viewport coordinates.
        QTest::mouseClick(f.form->lstPic->viewport(), Qt::LeftButton, {}, item.center());
        QCOMPARE(f.form->lstPic->selectedIndex(), row);
        // The name box shows the bare file name of a library entry, not its path.
        QCOMPARE(f.form->txtLoad->text(), names[row]);
        // Colours are compared with near, not equality, because JPEG and GIF need not keep them
        // exactly.
        QVERIFY2(TestPictures::near(pixelOf(f.form->preview), colours[row], 12),
                 qPrintable(pixelOf(f.form->preview).name()));
        // The core's current picture is the full path inside the library.
        QCOMPARE(f.core->currentPicture().path(), f.images() + "/" + names[row]);
    }
    // The preview is decoded at the box's size, not the picture's.
    QVERIFY(f.form->preview->pixmap().width() <= f.form->preview->width());
    QCOMPARE(f.core->currentPicture().size(), QSize(64, 48));
    QVERIFY(f.dialogs.shown.isEmpty());
}

void TestMainForm::keyboardSelectionShowsTheEntryToo()
{
    MainFormFixture f;
    QVERIFY(QDir().mkpath(f.images()));
    QVERIFY(TestPictures::write(f.images() + "/a.bmp", "BMP", QColor(220, 20, 20)));
    QVERIFY(TestPictures::write(f.images() + "/b.bmp", "BMP", QColor(20, 20, 220)));
    f.form->start();
    f.form->lstPic->setFocus();
    f.form->lstPic->select(0);
    QCOMPARE(f.form->txtLoad->text(), QString("a.bmp"));
    // Moving the selection with the arrow key updates the name box and the preview as a click
    // does.
    QTest::keyClick(f.form->lstPic, Qt::Key_Down);
    QCOMPARE(f.form->txtLoad->text(), QString("b.bmp"));
    QVERIFY(TestPictures::near(pixelOf(f.form->preview), QColor(20, 20, 220)));
}

void TestMainForm::entryThatIsNotAPictureKeepsThePreview()
{
    MainFormFixture f;
    QVERIFY(QDir().mkpath(f.images()));
    QVERIFY(TestPictures::write(f.images() + "/good.bmp", "BMP", QColor(220, 20, 20)));
    QVERIFY(TestPictures::writeBytes(f.images() + "/junk.jpg", "this is not a picture"));
    f.form->start();
    f.form->lstPic->select(0);
    QCOMPARE(f.form->txtLoad->text(), QString("good.bmp"));
    f.form->lstPic->select(1);
    // A file that cannot be decoded gets one dialog naming its path.
    QCOMPARE(f.dialogs.shown.size(), 1);
    QVERIFY(f.dialogs.shown[0].text.contains(QDir::toNativeSeparators(f.images() + "/junk.jpg")));
    // The name box, the preview and the core's picture all stay on the last good picture.
    QCOMPARE(f.form->txtLoad->text(), QString("good.bmp"));
    QVERIFY(TestPictures::near(pixelOf(f.form->preview), QColor(220, 20, 20)));
    QCOMPARE(f.core->currentPicture().path(), f.images() + "/good.bmp");
}

void TestMainForm::deleteKeyTakesTheEntryOffTheListOnly()
{
    MainFormFixture f;
    QVERIFY(QDir().mkpath(f.images()));
    QVERIFY(TestPictures::write(f.images() + "/a.bmp", "BMP"));
    QVERIFY(TestPictures::write(f.images() + "/b.bmp", "BMP"));
    f.form->start();
    f.form->lstPic->select(0);
    // Delete takes the selected entry off the list but leaves its file on disk.
    QTest::keyClick(f.form->lstPic, Qt::Key_Delete);
    QCOMPARE(f.form->lstPic->entries(), QStringList{"b.bmp"});
    QVERIFY(QFileInfo::exists(f.images() + "/a.bmp"));
    f.core->library().refresh();
    // Because the file stayed, a refresh from the folder brings the entry back: 2 entries again.
    QCOMPARE(f.form->lstPic->count(), 2);
}

void TestMainForm::focusAloneChoosesNothing()
{
    MainFormFixture f;
    QVERIFY(QDir().mkpath(f.images()));
    QVERIFY(TestPictures::write(f.images() + "/a.bmp", "BMP", QColor(220, 20, 20)));
    f.form->start();
    QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
    f.form->activateWindow();
    // Tab focus is the reason under test, since a list view may pick its current row when tabbed
    // into; here nothing may be selected.
    f.form->lstPic->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(f.form->lstPic->hasFocus());
    QCOMPARE(f.form->lstPic->selectedIndex(), -1);
    QCOMPARE(f.form->txtLoad->text(), QString());
    // The core still holds the built-in picture, so focus alone applied nothing.
    QCOMPARE(f.core->currentPicture().path(), Picture::builtin().path());
}

void TestMainForm::theListFollowsTheFolderAndKeepsTheSelection()
{
    const QColor blue(20, 20, 220);
    MainFormFixture f;
    QVERIFY(QDir().mkpath(f.images()));
    for (const char* name : {"c.bmp", "x.bmp"})
        QVERIFY(TestPictures::write(f.images() + "/" + name, "BMP"));
    QVERIFY(TestPictures::write(f.images() + "/e.bmp", "BMP", blue));
    QVERIFY(f.startAndFollow());
    // The user took x.bmp off the list (its file stays) and chose e.bmp.
    f.form->lstPic->select(2);
    QTest::keyClick(f.form->lstPic, Qt::Key_Delete);
    f.form->lstPic->select(1);
    QCOMPARE(f.form->txtLoad->text(), QString("e.bmp"));
    // Records any new choice made while the folder changes; none is allowed.
    QSignalSpy chosen(f.form->lstPic, &PictureList::entryChosen);

    // Another program adds pictures before and after the chosen one and deletes one.
    for (const char* name : {"a.bmp", "b.bmp", "d.bmp", "f.bmp"})
        QVERIFY(TestPictures::write(f.images() + "/" + name, "BMP"));
    QVERIFY(QFile::remove(f.images() + "/c.bmp"));
    // c.bmp is gone and a, b, d and f arrived; x.bmp stays off because the user removed it.
    QTRY_COMPARE(f.form->lstPic->entries(), (QStringList{"a.bmp", "b.bmp", "d.bmp", "e.bmp", "f.bmp"}));
    // The selection stays on its name, in its new row; the preview and the name box are untouched.
    QCOMPARE(f.form->lstPic->selectedIndex(), 3);
    QCOMPARE(f.form->txtLoad->text(), QString("e.bmp"));
    QVERIFY(TestPictures::near(pixelOf(f.form->preview), blue));
    QVERIFY(chosen.isEmpty());

    // The chosen picture deleted: nothing is selected, and the preview keeps showing it.
    QVERIFY(QFile::remove(f.images() + "/e.bmp"));
    QTRY_COMPARE(f.form->lstPic->entries(), (QStringList{"a.bmp", "b.bmp", "d.bmp", "f.bmp"}));
    // With its file gone the entry leaves the list and nothing is selected, yet the name box and
    // preview keep e.bmp.
    QCOMPARE(f.form->lstPic->selectedIndex(), -1);
    QCOMPARE(f.form->txtLoad->text(), QString("e.bmp"));
    QVERIFY(TestPictures::near(pixelOf(f.form->preview), blue));
    QVERIFY(chosen.isEmpty());
    QVERIFY(f.dialogs.shown.isEmpty());

    // The list file written at the end holds the list as it followed the folder.
    f.form->close();
    // x.bmp is absent from the written list too, since the user had taken it off.
    QCOMPARE(TestPictures::readBytes(f.path("wallppr.txt")), QByteArray("a.bmp\r\nb.bmp\r\nd.bmp\r\nf.bmp\r\n"));
}

void TestMainForm::aBurstOfFolderChangesIsOneRefresh()
{
    MainFormFixture f;
    QVERIFY(QDir().mkpath(f.images()));
    QVERIFY(TestPictures::write(f.path("source.bmp"), "BMP"));
    QVERIFY(f.startAndFollow());
    QSignalSpy refreshes(&f.core->library().watch(), &LibraryWatch::folderChanged);
    // Another program copies a hundred pictures in, its changes reaching the watch one by one.
    for (int n = 0; n < 100; ++n) {
        // arg(n, 3, 10, '0') makes "copy 000.bmp" to "copy 099.bmp", so the name order matches the
        // number order and entry 99 is the last copy.
        QVERIFY(QFile::copy(f.path("source.bmp"), f.images() + QString("/copy %1.bmp").arg(n, 3, 10, QChar('0'))));
        // Processing events after each copy lets every change reach the watch separately instead
        // of as one batch.
        QCoreApplication::processEvents();
    }
    QTRY_COMPARE(f.form->lstPic->count(), 100);
    // Waits twice the quiet period so a second, late refresh would still be counted.
    QTest::qWait(LibraryWatch::quietMs * 2);
    // The hundred changes produce one folderChanged.
    QCOMPARE(refreshes.size(), 1);
    QCOMPARE(f.form->lstPic->entry(99), QString("copy 099.bmp"));
}

void TestMainForm::aLibraryFolderDeletedAndMadeAgainIsStillFollowed()
{
    MainFormFixture f;
    QVERIFY(QDir().mkpath(f.images()));
    QVERIFY(TestPictures::write(f.images() + "/old.bmp", "BMP"));
    QVERIFY(f.startAndFollow());
    QSignalSpy changes(&f.core->library().watch(), &LibraryWatch::folderChanged);
    QVERIFY(QDir(f.images()).removeRecursively());
    // The deletion itself is reported as one change.
    QTRY_COMPARE(changes.size(), 1);
#ifndef Q_OS_WIN
    // Told while the folder is away: the list keeps what it had, as for any folder that cannot be read. (Windows
    // keeps a watched folder until the watch lets go, so there it is still there, and empty.)
    QCOMPARE(f.form->lstPic->entries(), QStringList{"old.bmp"});
#endif
    QVERIFY(QDir().mkpath(f.images()));
    QVERIFY(TestPictures::write(f.images() + "/new.bmp", "BMP"));
    // Once the folder is made again, its new content replaces the old entry.
    QTRY_COMPARE(f.form->lstPic->entries(), QStringList{"new.bmp"});
    // Watched again: later changes come in too.
    QVERIFY(TestPictures::write(f.images() + "/newer.bmp", "BMP"));
    QTRY_COMPARE(f.form->lstPic->entries(), (QStringList{"new.bmp", "newer.bmp"}));
    QVERIFY(f.dialogs.shown.isEmpty());
}

void TestMainForm::theWindowShowsWhatTheCoreDidWhoeverAskedIt()
{
    MainFormFixture f;
    f.form->start();
    QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));

    // A picture from outside the library, applied without the window (as the command line does).
    QTemporaryDir outside;
    const QString path = outside.filePath("elsewhere.jpg");
    QVERIFY(TestPictures::write(path, "JPEG", QColor(20, 60, 220)));
    // applyFile is called on the core directly, not through the window.
    QVERIFY(f.core->applyFile(path));
    QVERIFY(f.waitForWallpaper());
    // A picture outside the library shows its full path in native separators, unlike a library
    // entry's bare name.
    QCOMPARE(f.form->txtLoad->text(), QDir::toNativeSeparators(path));
    QVERIFY(TestPictures::near(pixelOf(f.form->preview), QColor(20, 60, 220), 12));

    // The changes started and stopped from the command line: its buttons and box follow, and the window stays as
    // it is (only its own "Ok (Minimize)" minimizes it).
    f.core->chooseTimer(true);
    QVERIFY(f.form->chkRnd->isChecked());
    const std::unique_ptr<Autostart> autostart = makeAutostart();
    const SessionStart sessionStart(*autostart, QCoreApplication::applicationFilePath());
    CoreCommands commands(*f.core, sessionStart);
    QList<Remote::Reply> replies;
    // The command answers through the callback; exactly one reply is expected and it must be ok.
    commands.start([&replies](const Remote::Reply& reply) { replies << reply; });
    QCOMPARE(replies.size(), 1);
    QVERIFY2(replies[0].ok, qPrintable(replies[0].message));
    QVERIFY(f.core->changesRunning());
    QVERIFY(f.form->cmdStop->isEnabled());
    // A short wait gives a minimize, if one were requested, time to take effect.
    QTest::qWait(50);
    QVERIFY(!(f.form->windowState() & Qt::WindowMinimized));
    commands.stop([&replies](const Remote::Reply& reply) { replies << reply; });
    // Stopping from the command disables the window's Stop button again.
    QVERIFY(!f.form->cmdStop->isEnabled());

    QVERIFY(f.dialogs.shown.isEmpty());
}

void TestMainForm::anAddedPictureShowsItsPathAsTheSystemWritesIt()
{
    MainFormFixture f;
    f.form->start();
    QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
    // The file dialog answers with '/' on every system, as Qt's does.
    QTemporaryDir outside;
    QVERIFY(QDir(outside.path()).mkdir("from the camera"));
    const QString sel = outside.filePath("from the camera/lake.bmp");
    QVERIFY(TestPictures::write(sel, "BMP", QColor(20, 60, 220)));
    // Queued as the answer to the next file dialog, with '/' separators.
    f.dialogs.files.enqueue(sel);
    QTest::mouseClick(f.form->cmdAddImg, Qt::LeftButton);

    QVERIFY(f.dialogs.shown.isEmpty());
    // The added picture enters the list under its bare name.
    QCOMPARE(f.form->lstPic->entries(), QStringList{"lake.bmp"});
    // The name box turns the dialog's '/' path into native separators.
    QCOMPARE(f.form->txtLoad->text(), QDir::toNativeSeparators(sel));
#ifdef Q_OS_WIN
    QVERIFY2(!f.form->txtLoad->text().contains(u'/'), qPrintable(f.form->txtLoad->text()));
#endif
}

void TestMainForm::clockLineShowsTimeThenDateOnceASecond()
{
    MainFormFixture f;
    f.form->start();
    // Before the first tick the line shows its caption.
    QCOMPARE(f.form->lblTimeDate->text(), QString("Tapestrel - Current Time and Date"));
    QCOMPARE(f.form->Timer1.interval(), 1000);
    QVERIFY(f.form->Timer1.isActive());

    // Sets the fake clock to 14:05:09.
    f.clock.set(QDateTime(QDate(2026, 12, 13), QTime(14, 5, 9)));
    // 2500 ms leaves room for at least one 1000 ms tick.
    QTRY_VERIFY_WITH_TIMEOUT(f.form->lblTimeDate->text().startsWith("Current Time/Date: "), 2500);
    static const QRegularExpression line("^Current Time/Date: (.+); (.+)$");
    QRegularExpressionMatch match = line.match(f.form->lblTimeDate->text());
    QVERIFY(match.hasMatch());
    // The time is parsed back with Clock::timeFormat and the date with the locale's short format,
    // so the check holds in any locale.
    QCOMPARE(QLocale::system().toTime(match.captured(1), Clock::timeFormat()), QTime(14, 5, 9));
    QCOMPARE(QLocale::system().toDate(match.captured(2), QLocale::ShortFormat).day(), 13);

    // 24 × 3600 + 1 = 86401 seconds: the next day at 14:05:10.
    f.clock.advance(24 * 3600 + 1);
    // Waits for any change from the text that was last matched.
    QTRY_VERIFY_WITH_TIMEOUT(f.form->lblTimeDate->text() != match.captured(0), 2500);
    match = line.match(f.form->lblTimeDate->text());
    QCOMPARE(QLocale::system().toTime(match.captured(1), Clock::timeFormat()), QTime(14, 5, 10));
    QCOMPARE(QLocale::system().toDate(match.captured(2), QLocale::ShortFormat).day(), 14);

    // Hidden, nobody reads it: it stops, and is current again the moment it shows.
    f.form->hide();
    // Hiding the window stops the timer.
    QVERIFY(!f.form->Timer1.isActive());
    f.clock.advance(3600);
    f.form->show();
    // Read right after show, with no waiting, so showing must update the line by itself: one hour
    // on, 15:05:10.
    match = line.match(f.form->lblTimeDate->text());
    QCOMPARE(QLocale::system().toTime(match.captured(1), Clock::timeFormat()), QTime(15, 5, 10));
}

void TestMainForm::windowMatchesItsLayout_data()
{
    QTest::addColumn<QFont>("systemFont");
    QTest::newRow("the system's font") << QApplication::font();
    // Users and systems choose other fonts than the one the layout was drawn with; a fixed-pitch one is wider
    // than most.
    QFont wide = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Same point size as the system font, so only the width of the letters differs.
    wide.setPointSizeF(QApplication::font().pointSizeF());
    QTest::newRow("a wide font") << wide;
}

void TestMainForm::windowMatchesItsLayout()
{
    QFETCH(QFont, systemFont);
    const QFont before = QApplication::font();
    QApplication::setFont(systemFont);
    // The scope guard puts the application font back however the test ends.
    const auto restore = qScopeGuard([&] { QApplication::setFont(before); });
    MainFormFixture f;
    f.form->start();
    QCOMPARE(f.form->windowTitle(), "The Tapestrel - Version " + QString::fromUtf16(TapestrelVersion));
    // The size stays 414×289 whatever the font.
    QCOMPARE(f.form->size(), QSize(414, 289));
    QVERIFY(!(f.form->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(f.form->windowFlags() & Qt::WindowMinimizeButtonHint);
    QCOMPARE(f.form->palette().color(QPalette::Window), QColor(Qt::black));
    QCOMPARE(f.form->lstPic->geometry(), QRect(8, 32, 241, 136));
    QCOMPARE(f.form->preview->geometry(), QRect(264, 32, 137, 137));
    QCOMPARE(f.form->cmdAddImg->geometry(), QRect(296, 240, 105, 25));
    QVERIFY(f.form->txtLoad->isReadOnly());
    QVERIFY(!f.form->cmdStop->isEnabled());
    QVERIFY(!f.form->chkRnd->isChecked());
    // These three controls start hidden.
    QVERIFY(!f.form->InfoIcon->isVisible() && !f.form->InfoImage->isVisible() && !f.form->WebImage->isVisible());
    QCOMPARE(f.form->lblTimeDate->palette().color(QPalette::WindowText), QColor(0, 255, 0));
    QCOMPARE(f.form->notice->palette().color(QPalette::WindowText), QColor(255, 255, 0));
    QCOMPARE(f.form->WebLabel->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    QCOMPARE(f.form->EmailLabel->palette().color(QPalette::WindowText), QColor(0, 255, 255));
    QCOMPARE(f.form->chkRnd->palette().color(QPalette::WindowText), QColor(0, 255, 255));
    QVERIFY(f.form->notice->text().contains(QChar(0xA9)));
    // Every caption shows whole in its box.
    for (QWidget* control : std::initializer_list<QWidget*>{f.form->EmailLabel, f.form->notice, f.form->WebLabel,
                                                            f.form->lblTimeDate, f.form->howTo}) {
        const auto* text = static_cast<QLabel*>(control);
        // A caption shows whole when its text advance is no wider than its label.
        QVERIFY2(text->fontMetrics().horizontalAdvance(text->text()) <= text->width(), qPrintable(text->objectName()));
    }
    // captionShowsWhole checks each push button and check box directly on the window.
    for (const QAbstractButton* button : f.form->findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly))
        QVERIFY2(captionShowsWhole(button), qPrintable(button->objectName()));
    // The empty text stands for the separator between Preferences and Exit.
    const QStringList menu{"&Show Tapestrel", "&About", "&Preferences...", "", "E&xit"};
    QStringList shown;
    for (const QAction* action : f.form->mnuPopUp->actions())
        shown << action->text();
    QCOMPARE(shown, menu);
}

void TestMainForm::enterPressesTheFocusedButton_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // Nine buttons in three windows, each given two rows below: 18 rows in all.
    const QList<std::pair<QString, QStringList>> buttons{
        {"MainForm", {"cmdStop", "cmdOK", "cmdDelete", "cmdCancel", "cmdSet1", "cmdAddImg"}},
        {"frmTimer", {"cmdCancel", "cmdOK"}},
        {"frmAbout", {"cmdOK"}},
    };
    for (const auto& [window, names] : buttons) {
        for (const QString& name : names) {
            // Return comes without modifiers, while the keypad's Enter carries KeypadModifier as a
            // real keypad sends it.
            QTest::addRow("%s %s, Return", qPrintable(window), qPrintable(name))
                << window << name << int(Qt::Key_Return) << int(Qt::NoModifier);
            QTest::addRow("%s %s, the keypad's Enter", qPrintable(window), qPrintable(name))
                << window << name << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
        }
    }
}

void TestMainForm::enterPressesTheFocusedButton()
{
    QFETCH(QString, window);
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    MainFormFixture f;
    f.form->start();
    QPointer<QWidget> shown = f.form.get();
    if (window == "frmTimer") {
        // Clicks at x = 8, halfway down the box, so the click lands on its check mark; the test
        // then expects the scheduler's settings window to be showing.
        QTest::mouseClick(f.form->chkRnd, Qt::LeftButton, {}, QPoint(8, f.form->chkRnd->height() / 2));
        shown = &f.form->scheduler().settingsWindow();
    } else if (window == "frmAbout") {
        // openAbout returns the About window it shows.
        shown = f.form->aboutLinks().openAbout(AboutLinks::Opening::FromAboutIcon);
    }
    QVERIFY(shown && shown->isVisible());
    // QPointer becomes null if the button is destroyed during the presses.
    QPointer<QPushButton> target = shown->findChild<QPushButton*>(button);
    QVERIFY(target);
    target->setEnabled(true); // "Stop Timer" waits for a running timer
    QSignalSpy clicked(target, &QPushButton::clicked);
    QSignalSpy pressed(target, &QPushButton::pressed);

    // A held key presses once: its repeats are not more clicks.
    QTest::keyPress(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // The last argument marks this press as an auto-repeat.
    QKeyEvent repeat(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), QString(), true);
    QApplication::sendEvent(target, &repeat);
    // The first press clicks once and the repeat does not click again.
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(pressed.size(), 1);
}

// QTEST_MAIN creates a QApplication, which the widgets and fonts here need.
QTEST_MAIN(TestMainForm)
#include "tst_MainForm.moc"
