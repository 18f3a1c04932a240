/*
 * Exercises ListFile's static helpers, which turn a list of picture names into bytes and check
 * for, create, read through and rewrite the list file on disk. Each test works inside its own
 * QTemporaryDir, so no file state carries from one row to the next. The write tests check that a
 * rewrite either lands whole or leaves everything as it was: the old bytes, the folder's entries
 * and whatever a link leads to stay unchanged, and the error text gives the reason. Platform
 * switches choose which failures can be staged, with links, pipes, private mounts and a full disk
 * on POSIX builds and a file held open through HeldOpenFile on Windows.
 */
#include "core/library/ListFile.h"

#include "HeldOpenFile.h"
#include "PrivateMounts.h"
#include "TestPictures.h"
#include "TestSkips.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#ifndef Q_OS_WIN
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif

// Qt Test class: each private slot runs as a test, and each slot ending in _data supplies the rows
// for the slot of the same name.
class TestListFile : public QObject {
    Q_OBJECT
private slots:
    void bytesOfNames_data();
    void bytesOfNames();
    void missingOrUnreadableFileIsNotThere();
    void createKeepsAListThatAppearedMeanwhile();
    void writeReplacesTheWholeList();
    void failedWriteKeepsThePreviousList_data();
    void failedWriteKeepsThePreviousList();
    void onlyAPlainFileIsTakenForTheList_data();
    void onlyAPlainFileIsTakenForTheList();

private:
    // An unreadable file gives a marker text instead of an empty array, so a test that expects an
    // empty list cannot pass by mistake when the file could not be opened.
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
};

void TestListFile::bytesOfNames_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QByteArray>("expected");
    // Every name, the last included, ends in CR LF, so no names give zero bytes rather than a lone
    // line end.
    QTest::newRow("an empty library gives an empty file") << QStringList() << QByteArray();
    // "beach.jpg" (9) + CR LF (2) + "tree.bmp" (8) + CR LF (2) = 21 bytes, which the test also
    // checks as a count.
    QTest::newRow("two pictures give 21 bytes")
        << QStringList{"beach.jpg", "tree.bmp"} << QByteArray("beach.jpg\r\ntree.bmp\r\n");
    // Nothing is sorted here: the given order, mixed case included, is the written order.
    QTest::newRow("three pictures keep the list's order")
        << QStringList{"c.gif", "a.jpg", "B.bmp"} << QByteArray("c.gif\r\na.jpg\r\nB.bmp\r\n");
    QTest::newRow("names with spaces and quotes stay as they are")
        << QStringList{"my \"best\" sea.jpg"} << QByteArray("my \"best\" sea.jpg\r\n");
    // The expected bytes come from toLocal8Bit too, so the row holds whatever the system encoding
    // is; under UTF-8 the ü takes two bytes.
    QTest::newRow("letters beyond ASCII in the system's encoding")
        << QStringList{QStringLiteral("Müller.jpg")} << (QStringLiteral("Müller.jpg").toLocal8Bit() + "\r\n");
}

void TestListFile::bytesOfNames()
{
    QFETCH(QStringList, names);
    QFETCH(QByteArray, expected);
    QCOMPARE(ListFile::bytes(names), expected);
    // The separate size check runs only for this row and pins the count independently of the
    // expected literal.
    if (names == QStringList{"beach.jpg", "tree.bmp"})
        QCOMPARE(ListFile::bytes(names).size(), 21);
}

void TestListFile::missingOrUnreadableFileIsNotThere()
{
    QTemporaryDir dir;
    // A missing file and a path through folders that do not exist both give false rather than an
    // error.
    QVERIFY(!ListFile::IsFileThere(dir.filePath("wallppr.txt")));
    QVERIFY(!ListFile::IsFileThere(dir.path() + "/no/such/folder/wallppr.txt"));
    QVERIFY(TestPictures::writeBytes(dir.filePath("wallppr.txt"), "a.jpg\r\n"));
    QVERIFY(ListFile::IsFileThere(dir.filePath("wallppr.txt")));
}

void TestListFile::createKeepsAListThatAppearedMeanwhile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("wallppr.txt");
    QString error;
    // On a missing path create makes an empty file.
    QVERIFY(ListFile::create(path, &error));
    QCOMPARE(read(path), QByteArray());
    QVERIFY(TestPictures::writeBytes(path, "sea.jpg\r\n"));
    // The second create, after content appeared at the path, must leave those bytes alone instead
    // of truncating them.
    QVERIFY(ListFile::create(path, &error));
    QCOMPARE(read(path), QByteArray("sea.jpg\r\n"));
}

void TestListFile::writeReplacesTheWholeList()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("wallppr.txt");
    QString error;
    // The old list is longer than the new one, so a leftover tail would show in the comparison.
    QVERIFY(TestPictures::writeBytes(path, "one.jpg\r\ntwo.jpg\r\nthree.jpg\r\n"));
    QVERIFY2(ListFile::write(path, {"four.jpg"}, &error), qPrintable(error));
    QCOMPARE(read(path), QByteArray("four.jpg\r\n"));
    // An empty list leaves a zero-byte file, as bytes() gives for no names.
    QVERIFY2(ListFile::write(path, {}, &error), qPrintable(error));
    QCOMPARE(QFileInfo(path).size(), 0);
#ifndef Q_OS_WIN // permissions are access lists there
    // The new list keeps the old one's permissions, as a rewrite in place would.
    const QFile::Permissions shared = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser |
                                      QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther;
    // Group write is among the bits, so the check shows the old mode was carried over rather than
    // a fresh file's default.
    QVERIFY(QFile::setPermissions(path, shared));
    QVERIFY2(ListFile::write(path, {"five.jpg"}, &error), qPrintable(error));
    QCOMPARE(QFileInfo(path).permissions(), shared);
#endif
    // Only the list stays in the folder: nothing used while writing it is left beside it.
    QCOMPARE(TestPictures::entriesOf(dir.path()), QStringList{"wallppr.txt"});
}

void TestListFile::failedWriteKeepsThePreviousList_data()
{
    QTest::addColumn<QString>("failure");
    // The system's own reason the user is shown, where the test can know it (0: any reason).
    QTest::addColumn<int>("reason");
    // "none" clears the path below, so write is handed an empty file name.
    QTest::newRow("no list file was opened at start") << "none" << 0;
    QTest::newRow("a folder stands where the file should be") << "folder" << 0;
#ifdef Q_OS_WIN
    QTest::newRow("the list is read-only") << "read-only file" << 0;
    // Here the error must contain the system's access-denied message.
    QTest::newRow("another program holds the list open") << "held open" << WindowsErrors::accessDenied;
#else
    // Root may write any file, so only an ordinary user meets the mark.
    if (::geteuid() != 0)
        QTest::newRow("the list is read-only to its owner") << "read-only file" << 0;
    // A read-only bind mount refuses writes even to root, unlike the file permissions of the row
    // before.
    QTest::newRow("a folder nobody may write, root included") << "read-only mount" << 0;
    // The new list would need room the old one does not leave: the old one stays, not an empty file.
    QTest::newRow("a longer list on a full disk") << "full disk" << ENOSPC;
    // Someone who may write in the folder put these there; what they lead to is never written.
    QTest::newRow("a link to another file stands where the list should be") << "link" << 0;
    // The link's target does not exist, and the write must not create it.
    QTest::newRow("a link leading nowhere stands where the list should be") << "dangling link" << 0;
    // A FIFO stands where the list should be.
    QTest::newRow("a named pipe stands where the list should be") << "pipe" << 0;
#endif
}

void TestListFile::failedWriteKeepsThePreviousList()
{
    QFETCH(QString, failure);
    QFETCH(int, reason);
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    QString path = dir.filePath("wallppr.txt");
    const QString linked = elsewhere.filePath("someone else's file");
    // "one.jpg" (7) + CR LF + "two" (3) + CR LF = 14 bytes.
    const QByteArray before("one.jpg\r\ntwo\r\n"); // 14 bytes
    // Builds what stands at the list's name; "full disk" and "pipe" are left empty here because
    // their own setup below makes the file or the pipe.
    if (failure == "none")
        path.clear();
    else if (failure == "folder")
        QVERIFY(QDir(dir.path()).mkdir("wallppr.txt"));
    else if (failure == "link" || failure == "dangling link")
        QVERIFY(QFile::link(linked, path));
    else if (failure != "full disk" && failure != "pipe")
        QVERIFY(TestPictures::writeBytes(path, before));
    // Only "link" gets a real target holding the old bytes; "dangling link" keeps pointing at
    // nothing.
    if (failure == "link")
        QVERIFY(TestPictures::writeBytes(linked, before));

    std::unique_ptr<HeldOpenFile> holder;
    // Set only when a private mount was made, so the unmount below runs only then.
    [[maybe_unused]] bool mounted = false;
    QString why;
    if (failure == "read-only file") {
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadUser));
    } else if (failure == "held open") {
#ifdef Q_OS_WIN
        holder = std::make_unique<HeldOpenFile>(path);
        QVERIFY(holder->isOpen());
#endif
    } else if (failure == "read-only mount") {
#ifndef Q_OS_WIN
        mounted = PrivateMounts::bindReadOnly(dir.path(), &why);
        if (!mounted)
            TAPESTREL_SKIP_ONLY_IF_ASKED("mount-namespace", why);
#endif
    } else if (failure == "full disk") {
#ifndef Q_OS_WIN
        // A 16 × 4096 = 65536-byte tmpfs is mounted over dir; the old 14-byte list goes in first,
        // then fill uses up the room that is left.
        mounted = PrivateMounts::emptyTmpfs(dir.path(), 16 * 4096, &why);
        if (!mounted)
            TAPESTREL_SKIP_ONLY_IF_ASKED("mount-namespace", why);
        QVERIFY(TestPictures::writeBytes(path, before));
        QVERIFY2(PrivateMounts::fill(dir.path(), &why), qPrintable(why));
#endif
    } else if (failure == "pipe") {
#ifndef Q_OS_WIN
        // Mode 0600 gives the owner alone access to the pipe.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#endif
    }
    QString error;
    // Four names of 9, 8, 8 and 7 characters plus CR LF each make 40 bytes, more than the 14
    // already there, so on the full disk the new list cannot fit.
    const bool written = ListFile::write(path, {"three.jpg", "four.jpg", "five.jpg", "six.jpg"}, &error);
    // The other program lets go before the list is read back: it shares the file with nobody.
    holder.reset();
    QByteArray after;
    QStringList left;
    // Read before the unmount, since afterwards dir shows the folder underneath the tmpfs, not
    // what was written into the mount.
    if (!path.isEmpty()) {
        // Folders, links and pipes are not read: opening a FIFO for reading would wait for a
        // writer, and the link cases check the target separately.
        if (failure != "folder" && failure != "link" && failure != "dangling link" && failure != "pipe")
            after = read(path);
        left = TestPictures::entriesOf(dir.path());
        // The file that fill left behind is not part of the listing being compared.
        left.removeAll(".filler");
    }
#ifndef Q_OS_WIN
    if (mounted)
        PrivateMounts::unmount(dir.path(), &why);
#endif
    QVERIFY(!written);
    QVERIFY(!error.isEmpty());
    // qt_error_string gives the system's own text for the code, for example the one for ENOSPC.
    if (reason != 0)
        QVERIFY2(error.contains(qt_error_string(reason)), qPrintable(error));
    if (failure == "folder") {
        QVERIFY(QFileInfo(path).isDir());
    } else if (failure == "link" || failure == "dangling link") {
        QVERIFY2(error.contains("symbolic link"), qPrintable(error));
        // The link itself survives, still pointing at the same target.
        QCOMPARE(QFileInfo(path).symLinkTarget(), linked);
        // What it leads to is as it was: the same bytes, or still no file at all.
        QCOMPARE(QFileInfo::exists(linked), failure == "link");
        if (failure == "link")
            QCOMPARE(read(linked), before);
    } else if (failure == "pipe") {
        QVERIFY2(error.contains("named pipe"), qPrintable(error));
        // The pipe is still there, still not a regular file.
        QVERIFY(QFileInfo(path).exists() && !QFileInfo(path).isFile());
    } else if (!path.isEmpty()) {
        // Every other failure leaves exactly the 14 old bytes.
        QCOMPARE(after, before);
    }
    // Nothing half-written stays beside the list.
    if (!path.isEmpty())
        QCOMPARE(left, QStringList{"wallppr.txt"});
}

void TestListFile::onlyAPlainFileIsTakenForTheList_data()
{
    // What stands at the list's name when the program starts. A named pipe would block the start for ever and a
    // device would never end; a link is followed by nothing that writes, so it is not read as the list either.
    QTest::addColumn<QString>("what");
    // True where the start-up path accepts the entry, counting "nothing" because create makes an
    // empty file first.
    QTest::addColumn<bool>("plain");
    // A word the error must contain when the entry is refused.
    QTest::addColumn<QString>("refusal");
    QTest::newRow("a plain file is the list") << "file" << true << QString();
    QTest::newRow("nothing: an empty list is made") << "nothing" << true << QString();
    QTest::newRow("a folder is refused") << "folder" << false << "folder";
#ifndef Q_OS_WIN // QFile::link makes a shortcut there, a file of another name; pipes and devices have no names
    QTest::newRow("a named pipe is refused, at once") << "pipe" << false << "named pipe";
    QTest::newRow("a link to the endless /dev/zero is refused") << "link to device" << false << "symbolic link";
    QTest::newRow("a link to a plain file is refused") << "link to file" << false << "symbolic link";
    QTest::newRow("a link that leads nowhere is refused, and nothing made where it leads")
        << "dangling link" << false << "symbolic link";
#endif
}

void TestListFile::onlyAPlainFileIsTakenForTheList()
{
    QFETCH(QString, what);
    QFETCH(bool, plain);
    QFETCH(QString, refusal);
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString path = dir.filePath("wallppr.txt");
    const QString linked = elsewhere.filePath("linked.txt");
    if (what == "file")
        QVERIFY(TestPictures::writeBytes(path, "sea.jpg\r\n"));
    else if (what == "folder")
        QVERIFY(QDir(dir.path()).mkdir("wallppr.txt"));
    else if (what == "link to file")
        QVERIFY(TestPictures::writeBytes(linked, "sea.jpg\r\n") && QFile::link(linked, path));
    else if (what == "link to device")
        QVERIFY(QFile::link("/dev/zero", path));
    else if (what == "dangling link")
        QVERIFY(QFile::link(linked, path));
#ifndef Q_OS_WIN
    else if (what == "pipe")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#endif

    // As start-up takes it: made when there is nothing, then read through.
    QString error;
    // Only a plain file that already exists counts as there, so "nothing" gives false before
    // create runs.
    QCOMPARE(ListFile::IsFileThere(path), plain && what != "nothing");
    // create succeeds for every row, refused entries included; the refusal comes from readThrough.
    QVERIFY2(ListFile::create(path, &error), qPrintable(error));
    QCOMPARE(ListFile::readThrough(path, &error), plain);
    if (plain) {
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // What was accepted is a real file, not a link to one.
        QVERIFY(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink());
    } else {
        QVERIFY2(error.contains(refusal), qPrintable(error));
    }
    // The link target exists only where the setup wrote it, so the dangling-link row proves
    // nothing was created through the link.
    QCOMPARE(QFileInfo::exists(linked), what == "link to file");
    if (what == "link to file")
        QCOMPARE(read(linked), QByteArray("sea.jpg\r\n"));
}

// No widgets are needed, so a GUI-less application runs the tests.
QTEST_GUILESS_MAIN(TestListFile)
#include "tst_ListFile.moc"
