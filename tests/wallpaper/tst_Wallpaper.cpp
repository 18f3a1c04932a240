/*
 * Tests for writing the wallpaper bitmap and handing it to the desktop. Most tests drive a started
 * MainFormFixture through clicks, scheduled changes or command-line requests, and wait with
 * waitForWallpaper after each request. They then check three things: the bytes on disk (through
 * the BitmapReader helpers), the paths the desktop was told in desktop.applied, and the dialogs
 * shown. The threading tests build a Wallpaper directly on a HeldDesktop, whose semaphores let a
 * test see an apply enter the desktop and decide when it may return.
 */
#include "BitmapReader.h"
#include "HeldDesktop.h"
#include "MainFormFixture.h"
#include "PrivateMounts.h"
#include "TestPictures.h"
#include "TestSkips.h"

#include "ui/library/PictureList.h"

#include <QDir>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

namespace {

QByteArray contents(const QString& path)
{
    // A missing or unopenable file reads as an empty array, the same as an empty file, so
    // before/after comparisons treat the two alike.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList leftovers(const QString& folder)
{
    // Hidden files and subfolders are listed too, so a temporary or half-written file left beside
    // the bitmap shows up; a folder that does not exist gives an empty list.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot);
    names.removeAll(QStringLiteral("Tapestrel.bmp"));
    return names;
}

// Puts a JPEG in the library and makes it the current picture, as a click on its entry does.
bool showLibraryPicture(MainFormFixture& f, const QString& name, QColor colour, QSize size = QSize(64, 48))
{
    // The images folder may not exist yet, so it is made first; the library is refreshed so
    // chooseEntry can find the new file, and any failing step returns false.
    if (!QDir().mkpath(f.images()) ||
        !TestPictures::write(f.images() + u'/' + name, "JPEG", colour, size.width(), size.height()))
        return false;
    f.core->library().refresh();
    return bool(f.core->chooseEntry(name));
}

// What is wrong with the bitmap, held against the picture at `source`; empty when nothing is.
QString bitmapFault(const QString& bitmap, const QString& source, QSize size)
{
    BitmapReader bmp(bitmap);
    // The header is checked before the pixels because pixelFault locates rows from the header's
    // width and height; each channel may then differ by up to 8 from Qt's own decoding of the
    // source.
    if (!bmp.isValid())
        return QStringLiteral("%1 is missing or too short").arg(bitmap);
    const QString header = headerFault(bmp, size);
    return header.isEmpty() ? pixelFault(bmp, expectedPixels(source), 8) : header;
}

std::optional<Picture> colourPicture(const QTemporaryDir& folder, const QString& name, QColor colour)
{
    const QString path = folder.filePath(name);
    // Returns nullopt only when the file cannot be written; otherwise the result is whatever
    // Picture::fromFile makes of it.
    if (!TestPictures::write(path, "BMP", colour))
        return std::nullopt;
    return Picture::fromFile(path, nullptr);
}

// A scheduled change of the current picture, as the program makes it on its own.
void changeOnItsOwn(MainFormFixture& f)
{
    // Delivered with the Program asker, as opposed to Window for "Set Wall Paper" and Caller for
    // the command line; the asker decides how failures are reported.
    f.core->outcomes().deliver(OutcomePolicy::Asker::Program, f.core->ChangePicture());
}

QColor bitmapColour(const QString& bitmap)
{
    const QImage image(bitmap);
    // Samples the centre pixel; an unreadable bitmap gives an invalid QColor, which fails the
    // comparison instead of crashing.
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

// Each slot builds its own fixture or Wallpaper, so no state carries from one test to the next.
class TestWallpaper : public QObject {
    Q_OBJECT
private slots:
    void setWallPaperAtStartAppliesTheBuiltinPicture();
    void pictureStillAppliesAfterItsFileWasDeleted();
    void bitmapFolderWithSpacesQuotesAndOtherLetters();
    void unwritableBitmapKeepsThePreviousOneAndTellsTheUser_data();
    void unwritableBitmapKeepsThePreviousOneAndTellsTheUser();
    void failuresAreReportedAsOftenAsTheyShouldBe_data();
    void failuresAreReportedAsOftenAsTheyShouldBe();
    void scheduledFailureThatComesBackIsReportedAgain();
    void aRequestWhileOneRunsReplacesTheOneWaiting();
    void aFollowUpNeverPushesAWaitingPictureAside();
    void theEndWaitsForTheRunningApply();
    void theEndGivesUpOnADesktopThatHangs();
    void theWindowAnswersWhileTheDesktopTakesItsTime();
};

void TestWallpaper::setWallPaperAtStartAppliesTheBuiltinPicture()
{
    MainFormFixture f;
    f.form->start();
    QTest::mouseClick(f.form->cmdSet1, Qt::LeftButton);
    QVERIFY(f.waitForWallpaper());
    const QString bitmap = f.services.folders.bitmapPath();
    QCOMPARE(f.desktop.applied, QStringList{bitmap});
    QCOMPARE(f.dialogs.shown.size(), 0);
    // 200 by 200 is the built-in picture's size; the desktop must be told exactly once, with the
    // bitmap path and no dialog.
    const QString fault = bitmapFault(bitmap, QStringLiteral(":/assets/builtin.jpg"), QSize(200, 200));
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void TestWallpaper::pictureStillAppliesAfterItsFileWasDeleted()
{
    MainFormFixture f;
    f.form->start();
    QVERIFY(showLibraryPicture(f, QStringLiteral("sea.jpg"), QColor(20, 90, 200), QSize(120, 80)));
    const QString source = f.images() + QStringLiteral("/sea.jpg");
    // Taken before the source is removed, since expectedPixels has to read the file.
    const QImage expected = expectedPixels(source);
    QVERIFY(QFile::remove(source));

    // The file is gone by now, so a correct bitmap shows the picture did not need its file again
    // to be applied.
    changeOnItsOwn(f);
    QVERIFY(f.waitForWallpaper());
    const QString bitmap = f.services.folders.bitmapPath();
    QCOMPARE(f.desktop.applied, QStringList{bitmap});
    QCOMPARE(f.dialogs.shown.size(), 0);
    BitmapReader bmp(bitmap);
    const QString header = headerFault(bmp, QSize(120, 80));
    QVERIFY2(header.isEmpty(), qPrintable(header));
    const QString pixels = pixelFault(bmp, expected, 8);
    QVERIFY2(pixels.isEmpty(), qPrintable(pixels));
}

void TestWallpaper::bitmapFolderWithSpacesQuotesAndOtherLetters()
{
    MainFormFixture f;
    // The form is built on the core, so it is dropped before the core is replaced and rebuilt
    // after; userData changes first so the new core sees the new folder.
    f.form.reset();
    f.services.folders.userData = f.path(QStringLiteral("Mes \"images\" d'écran — Ünïcödé 壁紙"));
    f.core = std::make_unique<AppCore>(f.services.folders, f.clock, f.setter);
    f.form = std::make_unique<MainForm>(*f.core, f.services);
    f.form->start();
    QVERIFY(showLibraryPicture(f, QStringLiteral("Nuit étoilée \"2\".jpg"), QColor(10, 10, 60)));

    QTest::mouseClick(f.form->cmdSet1, Qt::LeftButton);
    QVERIFY(f.waitForWallpaper());
    // Spelled out by hand rather than through bitmapPath(), so the bitmap's name and place are
    // checked on their own.
    const QString bitmap = f.services.folders.userData + QStringLiteral("/Tapestrel.bmp");
    QCOMPARE(f.desktop.applied, QStringList{bitmap});
    QCOMPARE(f.dialogs.shown.size(), 0);
    const QString fault = bitmapFault(bitmap, f.images() + QStringLiteral("/Nuit étoilée \"2\".jpg"), QSize(64, 48));
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QCOMPARE(leftovers(f.services.folders.userData), QStringList());
}

void TestWallpaper::unwritableBitmapKeepsThePreviousOneAndTellsTheUser_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("reason");
    // The system's own words for the errors, in the language it speaks.
    const auto said = [](int error) { return QString::fromLocal8Bit(std::strerror(error)); };
    // This case carries its own wording rather than a system error message.
    QTest::newRow("a file where the data folder should be") << "file for folder" << "is a file, not a folder";
    QTest::newRow("a folder where the bitmap should be") << "folder for bitmap" << said(EISDIR);
    QTest::newRow("a read-only data folder") << "read-only" << said(EROFS);
    QTest::newRow("a disk with room for the old bitmap but not the new one beside it") << "full" << said(ENOSPC);
}

void TestWallpaper::unwritableBitmapKeepsThePreviousOneAndTellsTheUser()
{
    QFETCH(QString, how);
    QFETCH(QString, reason);
    MainFormFixture f;
    f.form->start();
    const QString folder = f.services.folders.userData;
    const QString bitmap = f.services.folders.bitmapPath();
    QString why;
    bool mounted = false;
    if (how == "file for folder") {
        QVERIFY(TestPictures::writeBytes(folder, "a file, not a folder"));
    } else if (how == "folder for bitmap") {
        QVERIFY(QDir().mkpath(bitmap));
    } else {
        QVERIFY(QDir().mkpath(folder));
        // 40 pages: the built-in picture's bitmap takes 30 of them.
        if (how == "full" && !(mounted = PrivateMounts::fullTmpfs(folder, 40 * 4096, &why)))
            TAPESTREL_SKIP_ONLY_IF_ASKED("mount-namespace", why);
        QVERIFY(!mounted || QFile::remove(folder + QStringLiteral("/.filler")));
        // An old bitmap is written first so the failure that follows has something to keep.
        f.core->outcomes().deliver(OutcomePolicy::Asker::Window, f.core->SetWallPaper()); // the built-in picture
        QVERIFY(f.waitForWallpaper());
        QCOMPARE(f.desktop.applied.size(), 1);
        // Made read-only only after the first bitmap exists, so the old one stays readable.
        if (how == "read-only" && !(mounted = PrivateMounts::bindReadOnly(folder, &why)))
            TAPESTREL_SKIP_ONLY_IF_ASKED("mount-namespace", why);
    }
    // When the data folder path is a file, that file is what must stay unchanged.
    const QByteArray before = how == "file for folder" ? contents(folder) : contents(bitmap);
    // 0 for the first two cases, 1 for the two that applied the built-in picture.
    const qsizetype toldBefore = f.desktop.applied.size();
    QVERIFY(showLibraryPicture(f, QStringLiteral("forest.jpg"), QColor(30, 120, 40), QSize(200, 200)));

    // "Set Wall Paper" stops at the failed write: the desktop is not told.
    QTest::mouseClick(f.form->cmdSet1, Qt::LeftButton);
    QVERIFY(f.waitForWallpaper());
    QCOMPARE(f.desktop.applied.size(), toldBefore);
    QCOMPARE(f.dialogs.shown.size(), 1);
    const ScriptedDialogs::Shown shown = f.dialogs.shown.first();
    // The message must name the bitmap in native separators and give the expected reason.
    QVERIFY2(shown.text.contains(QDir::toNativeSeparators(bitmap)) && shown.text.contains(reason),
             qPrintable(shown.text));
    QCOMPARE(shown.icon, Dialogs::Icon::Warning);
    QCOMPARE(shown.title, QStringLiteral("Tapestrel"));

    // The scheduler's change tells the desktop anyway, which then shows the bitmap that is still there.
    changeOnItsOwn(f);
    QVERIFY(f.waitForWallpaper());
    QCOMPARE(f.desktop.applied.size(), toldBefore + 1);
    QCOMPARE(f.desktop.applied.last(), bitmap);
    // The scheduled change's message comes in addition to the one "Set Wall Paper" showed.
    QCOMPARE(f.dialogs.shown.size(), 2);

    QCOMPARE(how == "file for folder" ? contents(folder) : contents(bitmap), before);
    // In the "folder for bitmap" case the folder must still be there afterwards; in the others no
    // directory may take the bitmap's place.
    QCOMPARE(QFileInfo(bitmap).isDir(), how == "folder for bitmap");
    if (how != "file for folder") {
        QStringList left = leftovers(folder);
        left.removeAll(QStringLiteral(".filler"));
        QCOMPARE(left, QStringList());
    }
    if (mounted)
        QVERIFY2(PrivateMounts::unmount(folder, &why), qPrintable(why));
}

void TestWallpaper::failuresAreReportedAsOftenAsTheyShouldBe_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("calls"); // S: "Set Wall Paper", C: a scheduled change, R: a command-line request
    QTest::addColumn<int>("messages");  // shown in the window
    QTest::addColumn<int>("answers");   // failures told to the command line
    // How many times the desktop was told of a bitmap.
    QTest::addColumn<int>("told");
    QTest::newRow("Set Wall Paper reports a bitmap it cannot write every time") << "write" << "SSS" << 3 << 0 << 0;
    QTest::newRow("scheduled changes report it once while it lasts") << "write" << "CCC" << 1 << 0 << 3;
    QTest::newRow("Set Wall Paper reports a refusing desktop every time") << "refused" << "SSS" << 3 << 0 << 3;
    QTest::newRow("scheduled changes report a refusing desktop once while it lasts")
        << "refused" << "CCC" << 1 << 0 << 3;
    QTest::newRow("a desktop that cannot be served this run is reported once, whoever asks")
        << "unserved" << "CSCS" << 1 << 0 << 4;
    QTest::newRow("the command line hears of every failure, and the window of none")
        << "write" << "RRR" << 0 << 3 << 0;
    // Trace of "RCRS": R answers the caller (1), C shows the one window message, R answers again
    // (2), S shows nothing more, and the desktop is told four times.
    QTest::newRow("the command line hears of a desktop that cannot be served every time, the window once")
        << "unserved" << "RCRS" << 1 << 2 << 4;
}

void TestWallpaper::failuresAreReportedAsOftenAsTheyShouldBe()
{
    QFETCH(QString, failure);
    QFETCH(QString, calls);
    QFETCH(int, messages);
    QFETCH(int, answers);
    QFETCH(int, told);
    MainFormFixture f;
    f.form->start();
    if (failure == "write")
        QVERIFY(TestPictures::writeBytes(f.services.folders.userData, "a file, not a folder"));
    else
        f.desktop.answer = {false, QStringLiteral("The desktop said no."), failure == "unserved"};
    int answered = 0;
    // Only failed outcomes that carry text count as answers.
    const auto answer = [&answered](const Outcome& outcome) {
        if (!outcome.done && !outcome.text().isEmpty())
            ++answered;
    };

    for (const QChar call : calls) {
        if (call == u'S')
            QTest::mouseClick(f.form->cmdSet1, Qt::LeftButton);
        else if (call == u'R')
            f.core->outcomes().deliver(OutcomePolicy::Asker::Caller, f.core->applyFile(f.core->currentPath()), answer);
        else
            changeOnItsOwn(f);
        QVERIFY(f.waitForWallpaper());
    }
    QCOMPARE(f.dialogs.shown.size(), messages);
    QCOMPARE(answered, answers);
    QCOMPARE(f.desktop.applied.size(), told);
    // Only the bitmap failed, or only the desktop: the bitmap is there whenever it could be written.
    QCOMPARE(QFileInfo(f.services.folders.bitmapPath()).isFile(), failure != "write");
}

// The failure is reported once across two scheduled changes, goes away, and then returns; its
// return must be reported again with the same text.
void TestWallpaper::scheduledFailureThatComesBackIsReportedAgain()
{
    MainFormFixture f;
    f.form->start();
    const QString folder = f.services.folders.userData;
    QVERIFY(TestPictures::writeBytes(folder, "a file, not a folder"));
    changeOnItsOwn(f);
    QVERIFY(f.waitForWallpaper());
    changeOnItsOwn(f);
    QVERIFY(f.waitForWallpaper());
    QCOMPARE(f.dialogs.shown.size(), 1);

    // The data folder path is still the file written above, so QFile removes it.
    QVERIFY(QFile::remove(folder));
    changeOnItsOwn(f);
    QVERIFY(f.waitForWallpaper());
    QCOMPARE(f.dialogs.shown.size(), 1);

    // The successful change left a real folder, holding the bitmap, which has to go before the
    // file can stand there again.
    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(TestPictures::writeBytes(folder, "a file again"));
    changeOnItsOwn(f);
    QVERIFY(f.waitForWallpaper());
    QCOMPARE(f.dialogs.shown.size(), 2);
    QCOMPARE(f.dialogs.shown[1].text, f.dialogs.shown[0].text);
}

// Green, waiting behind red, is replaced by blue, so only red and blue reach the desktop, and the
// desktop is never called on the GUI thread.
void TestWallpaper::aRequestWhileOneRunsReplacesTheOneWaiting()
{
    QTemporaryDir folder;
    const auto red = colourPicture(folder, QStringLiteral("red.bmp"), QColor(220, 0, 0));
    const auto green = colourPicture(folder, QStringLiteral("green.bmp"), QColor(0, 200, 0));
    const auto blue = colourPicture(folder, QStringLiteral("blue.bmp"), QColor(0, 0, 220));
    QVERIFY(red && green && blue);
    HeldDesktop desktop;
    const QString bitmap = folder.filePath(QStringLiteral("Tapestrel.bmp"));
    Wallpaper wallpaper(bitmap, desktop);
    QSignalSpy finished(&wallpaper, &Wallpaper::finished);

    wallpaper.set(*red);
    // Waits until red is inside the desktop, so the next requests arrive while an apply runs.
    QVERIFY(desktop.entered.tryAcquire(1, 10000));
    // Asked for while red is being applied: green waits, and blue takes its place.
    wallpaper.change(*green);
    wallpaper.set(*blue);
    QVERIFY(wallpaper.busy());
    // One permit for red and one for the picture that waits; two are all these requests need.
    desktop.release.release(2);
    QTRY_VERIFY_WITH_TIMEOUT(!wallpaper.busy(), 10000);

    QCOMPARE(desktop.applies.load(), 2);
    QCOMPARE(finished.size(), 2);
    QCOMPARE(bitmapColour(bitmap), QColor(0, 0, 220));
    for (const QList<QVariant>& outcome : std::as_const(finished))
        QVERIFY(outcome[0].value<Wallpaper::Done>().ok());
    QVERIFY(!desktop.onGuiThread);
}

// A repaint the desktop asks for while green waits must not add a third apply or replace green;
// the finished numbers come back in request order.
void TestWallpaper::aFollowUpNeverPushesAWaitingPictureAside()
{
    QTemporaryDir folder;
    const auto red = colourPicture(folder, QStringLiteral("red.bmp"), QColor(220, 0, 0));
    const auto green = colourPicture(folder, QStringLiteral("green.bmp"), QColor(0, 200, 0));
    QVERIFY(red && green);
    HeldDesktop desktop;
    const QString bitmap = folder.filePath(QStringLiteral("Tapestrel.bmp"));
    Wallpaper wallpaper(bitmap, desktop);
    QSignalSpy finished(&wallpaper, &Wallpaper::finished);

    const quint64 first = wallpaper.set(*red);
    QVERIFY(desktop.entered.tryAcquire(1, 10000));
    // Red is being applied, green waits; then the desktop asks to be painted again (the monitors changed).
    const quint64 second = wallpaper.change(*green);
    desktop.askForFollowUp();
    desktop.release.release(2);
    QTRY_VERIFY_WITH_TIMEOUT(!wallpaper.busy(), 10000);

    // Green, painted for the layout of now, is the wallpaper, and each request was answered.
    QCOMPARE(bitmapColour(bitmap), QColor(0, 200, 0));
    QCOMPARE(desktop.applies.load(), 2);
    QCOMPARE(finished.size(), 2);
    QCOMPARE(finished[0][0].value<Wallpaper::Done>().number, first);
    QCOMPARE(finished[1][0].value<Wallpaper::Done>().number, second);
    QVERIFY(finished[1][0].value<Wallpaper::Done>().ok());
}

void TestWallpaper::theEndWaitsForTheRunningApply()
{
    QTemporaryDir folder;
    const auto red = colourPicture(folder, QStringLiteral("red.bmp"), QColor(220, 0, 0));
    const auto green = colourPicture(folder, QStringLiteral("green.bmp"), QColor(0, 200, 0));
    QVERIFY(red && green);
    HeldDesktop desktop;
    const QString bitmap = folder.filePath(QStringLiteral("Tapestrel.bmp"));
    // Declared outside the block so it can be joined after the Wallpaper is gone.
    std::thread answer;
    {
        Wallpaper wallpaper(bitmap, desktop);
        wallpaper.set(*red);
        QVERIFY(desktop.entered.tryAcquire(1, 10000));
        wallpaper.set(*green); // waits behind red; at the end, it is not started any more
        // The desktop answers a moment after the end has begun (the end runs no event loop: a thread answers).
        answer = std::thread([&desktop] {
            QThread::msleep(200);
            desktop.release.release();
        });
    } // the end of the Wallpaper: it waits for red's apply
    // Read before the join: 1 here means the destructor already waited for red to return, and
    // green never reached the desktop.
    const int returned = desktop.returned.available();
    answer.join();
    QCOMPARE(returned, 1);
    QCOMPARE(desktop.applies.load(), 1);
    QCOMPARE(bitmapColour(bitmap), QColor(220, 0, 0));
}

void TestWallpaper::theEndGivesUpOnADesktopThatHangs()
{
    QTemporaryDir folder;
    const auto red = colourPicture(folder, QStringLiteral("red.bmp"), QColor(220, 0, 0));
    QVERIFY(red);
    // Declared before the Wallpaper so it outlives it while an apply is still blocked inside it.
    HeldDesktop desktop; // outlives the thread that is still inside it
    {
        Wallpaper wallpaper(folder.filePath(QStringLiteral("Tapestrel.bmp")), desktop);
        wallpaper.set(*red);
        QVERIFY(desktop.entered.tryAcquire(1, 10000));
        // finish gives up after 100 ms while the desktop hangs, and nothing has returned yet.
        QVERIFY(!wallpaper.finish(std::chrono::milliseconds(100)));
        QCOMPARE(desktop.returned.available(), 0);
    } // gone without waiting again, while the desktop still hangs
    QCOMPARE(desktop.returned.available(), 0);
    desktop.release.release();
    // Once released, the abandoned apply still returns.
    QVERIFY(desktop.returned.tryAcquire(1, 10000));
}

void TestWallpaper::theWindowAnswersWhileTheDesktopTakesItsTime()
{
    HeldDesktop desktop;
    // The fixture's desktop blocks each apply until released, so the window can be tested while
    // one is pending.
    MainFormFixture f(&desktop);
    f.form->start();
    QTest::mouseClick(f.form->cmdSet1, Qt::LeftButton);
    QVERIFY(desktop.entered.tryAcquire(1, 10000));
    // The desktop has not answered, yet the window's own timers still run and its clicks are still taken.
    bool fired = false;
    QTimer::singleShot(10, f.form.get(), [&fired] { fired = true; });
    QTRY_VERIFY(fired);
    QVERIFY(f.core->wallpaper().busy());
    // A second click while the first apply is pending; releasing two permits then lets both reach
    // the desktop.
    QTest::mouseClick(f.form->cmdSet1, Qt::LeftButton);
    desktop.release.release(2);
    QVERIFY(f.waitForWallpaper());
    QCOMPARE(desktop.applies.load(), 2);
    QCOMPARE(f.dialogs.shown.size(), 0);
    const QString fault = bitmapFault(f.services.folders.bitmapPath(), QStringLiteral(":/assets/builtin.jpg"),
                                      QSize(200, 200));
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

QTEST_MAIN(TestWallpaper)
#include "tst_Wallpaper.moc"
