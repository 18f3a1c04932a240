/*
 * Checks the LibraryNames procedures against real folders: how StripPath takes a file name, how
 * ImageExists and nameTaken treat each kind of entry, and how sameIgnoringCase compares names
 * across scripts. It also checks ignoresCase and nameTaken on folders that keep case apart and on
 * folders that ignore it. Rows and branches test QDir::separator() so the expected results follow
 * the platform. On Linux a case-ignoring folder is made by formatting a small FAT image with
 * mkfs.fat and mounting it through fusefat, with a scope guard that unmounts it.
 */
#include "core/library/LibraryNames.h"

#include "TestPictures.h"
#include "TestSkips.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

// The name procedures against real folders, including a real file system that ignores case (FAT, through FUSE).
class TestLibraryNames : public QObject {
    Q_OBJECT
private slots:
    void stripPathTakesTheNameAfterTheLastSeparator_data();
    void stripPathTakesTheNameAfterTheLastSeparator();
    void anythingByTheNameIsInUse_data();
    void anythingByTheNameIsInUse();
    void checkImageNameTellsWhetherTheNameIsTaken();
    void sameIgnoringCaseFoldsEveryScript_data();
    void sameIgnoringCaseFoldsEveryScript();
    void caseMattersWhereTheFileSystemSaysSo();
    void caseIsIgnoredOnAFileSystemThatIgnoresIt();
};

void TestLibraryNames::stripPathTakesTheNameAfterTheLastSeparator_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    // Picks the expected result for the rows that hold backslashes.
    const bool windows = QDir::separator() == u'\\';
    QTest::newRow("a path of this system gives its last part") << "/home/ann/pics/sea.jpg"
                                                               << "sea.jpg";
    QTest::newRow("a name without any folder is the name itself") << "sea.jpg"
                                                                  << "sea.jpg";
    QTest::newRow("a name with spaces and quotes stays whole") << "/pics/my \"blue\" sea 'at' dusk.jpg"
                                                               << "my \"blue\" sea 'at' dusk.jpg";
    QTest::newRow("letters beyond ASCII stay as they are")
        << QStringLiteral("/bilder/Ärger über Öl – 海.gif") << QStringLiteral("Ärger über Öl – 海.gif");
    // A trailing separator leaves nothing after it, so the name is empty.
    QTest::newRow("a path ending in a separator names nothing") << "/pics/"
                                                                << "";
    QTest::newRow("the root alone names nothing") << "/"
                                                  << "";
    QTest::newRow("an empty text gives an empty name") << ""
                                                       << "";
    // Off Windows a backslash is an ordinary character, so the whole text is the name.
    QTest::newRow("a backslash separates only where the system uses it")
        << "C:\\pics\\sea.jpg" << (windows ? "sea.jpg" : "C:\\pics\\sea.jpg");
    // On Linux the last '/' comes before "sea\wave.jpg", so that is the name; on Windows the last
    // backslash leaves "wave.jpg".
    QTest::newRow("mixed separators: the last one counts")
        << "/pics\\old/sea\\wave.jpg" << (windows ? "wave.jpg" : "sea\\wave.jpg");
}

void TestLibraryNames::stripPathTakesTheNameAfterTheLastSeparator()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QCOMPARE(LibraryNames::StripPath(text), name);
}

// Anything occupying the name counts as in use, whether it is readable or not, and whether it is a
// file, a folder or a broken link.
void TestLibraryNames::anythingByTheNameIsInUse_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("inUse");
    QTest::newRow("a picture file") << "picture" << true;
    QTest::newRow("an empty file") << "empty" << true;
    // Windows has no permission bits: a read-only file stands for a file the user may not change.
    if (QDir::separator() == u'\\')
        QTest::newRow("a read-only file") << "read-only" << true;
    else
        QTest::newRow("a file nobody may read") << "unreadable" << true;
    QTest::newRow("a folder") << "folder" << true;
    // The link's target never exists, yet the link itself holds the name.
    QTest::newRow("a link that leads nowhere") << "dangling" << true;
    QTest::newRow("nothing at all") << "none" << false;
}

void TestLibraryNames::anythingByTheNameIsInUse()
{
    QFETCH(QString, kind);
    QFETCH(bool, inUse);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sea shore.jpg"));
    if (kind == "picture")
        QVERIFY(TestPictures::write(path, "JPEG"));
    else if (kind == "empty")
        QVERIFY(TestPictures::writeBytes(path, {}));
    else if (kind == "unreadable") {
        QVERIFY(TestPictures::writeBytes(path, "x"));
        // Empty permissions leave no read, write or execute bit for anyone.
        QVERIFY(QFile::setPermissions(path, {}));
    } else if (kind == "read-only") {
        QVERIFY(TestPictures::writeBytes(path, "x"));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
    } else if (kind == "folder")
        QVERIFY(QDir(dir.path()).mkdir("sea shore.jpg"));
    else if (kind == "dangling")
        QVERIFY(QFile::link(dir.filePath("gone.jpg"), path));
    // The full-path check and the folder-plus-name check must agree on every row.
    QCOMPARE(LibraryNames::ImageExists(path), inUse);

    QCOMPARE(LibraryNames::nameTaken(dir.path(), QStringLiteral("sea shore.jpg")), inUse);
}

void TestLibraryNames::checkImageNameTellsWhetherTheNameIsTaken()
{
    QTemporaryDir dir;
    QVERIFY(TestPictures::write(dir.filePath("sea.jpg"), "JPEG"));
    QVERIFY(LibraryNames::nameTaken(dir.path(), "sea.jpg"));
    QVERIFY(!LibraryNames::nameTaken(dir.path(), "lake.jpg"));
    // A library folder that is missing holds nothing.
    QVERIFY(!LibraryNames::nameTaken(dir.filePath("missing"), "sea.jpg"));
}

void TestLibraryNames::sameIgnoringCaseFoldsEveryScript_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("ASCII letters in other cases") << "Sea Shore.jpg"
                                                  << "sEA sHORE.JPG" << true;
    QTest::newRow("an umlaut in the other case") << QStringLiteral("Äpfel.jpg") << QStringLiteral("äpfel.JPG") << true;
    QTest::newRow("accented capitals") << QStringLiteral("ÉTÉ À PARIS.gif") << QStringLiteral("été à paris.gif")
                                       << true;
    QTest::newRow("Greek") << QStringLiteral("ΘΆΛΑΣΣΑ.bmp") << QStringLiteral("θάλασσα.bmp") << true;
    QTest::newRow("Cyrillic") << QStringLiteral("Море.jpg") << QStringLiteral("МОРЕ.JPG") << true;
    QTest::newRow("a letter with and without its accent differs") << QStringLiteral("Äpfel.jpg") << "Apfel.jpg"
                                                                  << false;
    QTest::newRow("one letter more differs") << QStringLiteral("äpfel.jpg") << QStringLiteral("äpfel.jpeg") << false;
    // Expected false: ß is not matched with SS.
    QTest::newRow("ß is a letter of its own, not SS") << QStringLiteral("Straße.jpg") << "STRASSE.JPG" << false;
}

void TestLibraryNames::sameIgnoringCaseFoldsEveryScript()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QCOMPARE(LibraryNames::sameIgnoringCase(a, b), same);
    // Both orders are checked, so the comparison must not depend on which name comes first.
    QCOMPARE(LibraryNames::sameIgnoringCase(b, a), same);
}

void TestLibraryNames::caseMattersWhereTheFileSystemSaysSo()
{
    if (QDir::separator() == u'\\')
        return; // Windows' folders ignore case: the next test covers them
    QTemporaryDir dir; // the test's own temporary folder: a Linux file system, where case matters
    QVERIFY(TestPictures::write(dir.filePath("sea.jpg"), "JPEG"));
    // ignoresCase is asked about a folder with the names it holds; "123.jpg" has no letters whose
    // case could be tried, so the answer is false.
    QVERIFY(!LibraryNames::ignoresCase(dir.path(), {"sea.jpg"}));
    QVERIFY(!LibraryNames::ignoresCase(dir.path(), {"123.jpg"})); // nothing to tell by
    // Where case matters, a name differing only in case is free.
    QVERIFY(!LibraryNames::nameTaken(dir.path(), "SEA.JPG"));
}

void TestLibraryNames::caseIsIgnoredOnAFileSystemThatIgnoresIt()
{
    if (QDir::separator() == u'\\') {
        // The user's own temporary folder ignores case, as every Windows folder does.
        QTemporaryDir dir;
        QVERIFY(TestPictures::writeBytes(dir.filePath("Sea Shore.jpg"), "picture bytes"));
        QVERIFY(LibraryNames::ignoresCase(dir.path(), {"Sea Shore.jpg"}));
        for (const char* name : {"Sea Shore.jpg", "sea shore.jpg", "SEA SHORE.JPG"})
            QVERIFY2(LibraryNames::nameTaken(dir.path(), QString::fromLatin1(name)), name);
        QVERIFY(!LibraryNames::nameTaken(dir.path(), "sea.jpg"));
        return;
    }
    // mkfs.fat is also looked for in the sbin folders, which a user's PATH may lack.
    const QString mkfs = QStandardPaths::findExecutable("mkfs.fat", {"/usr/sbin", "/sbin"});
    const QString fusefat = QStandardPaths::findExecutable("fusefat");
    if (mkfs.isEmpty() || fusefat.isEmpty() || !QFile::exists("/dev/fuse"))
        TAPESTREL_SKIP_ONLY_IF_ASKED("fat-folder", "needs mkfs.fat, fusefat and /dev/fuse to make a FAT folder here");
    QTemporaryDir dir;
    const QString image = dir.filePath("fat.img");
    const QString library = dir.filePath("Images");
    QVERIFY(QDir(dir.path()).mkdir("Images"));
    {
        QFile file(image);
        // The image file gets its full size before it is formatted.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(1024 * 1024));
    }
    QCOMPARE(QProcess::execute(mkfs, {"-n", "TAPESTREL", image}), 0);
    QProcess daemon;
    daemon.setStandardOutputFile(QProcess::nullDevice()); // it reports every call it serves
    daemon.setStandardErrorFile(QProcess::nullDevice());
    // -f keeps fusefat in the foreground, so the QProcess owns it until it exits.
    daemon.start(fusefat, {"-f", "-o", "rw+", image, library});
    QVERIFY(daemon.waitForStarted(5000));
    // Unmounts, then gives the daemon five seconds to exit before killing it.
    const auto unmount = qScopeGuard([&] {
        QProcess::execute("umount", {library});
        if (!daemon.waitForFinished(5000))
            daemon.kill();
    });
    // Waits until the library path is a mount root, i.e. the FAT mount is in place, before writing
    // into it.
    QTRY_VERIFY_WITH_TIMEOUT(QStorageInfo(library).rootPath() == library, 5000);
    QVERIFY(TestPictures::writeBytes(library + "/Sea Shore.jpg", "picture bytes"));

    // With "Sea Shore.jpg" present, the probe finds the folder ignoring case, and nameTaken then
    // matches the name in any case.
    QVERIFY(LibraryNames::ignoresCase(library, {"Sea Shore.jpg"}));
    for (const char* name : {"Sea Shore.jpg", "sea shore.jpg", "SEA SHORE.JPG"})
        QVERIFY2(LibraryNames::nameTaken(library, QString::fromLatin1(name)), name);
    QVERIFY(!LibraryNames::nameTaken(library, "sea.jpg"));
}

QTEST_GUILESS_MAIN(TestLibraryNames)
#include "tst_LibraryNames.moc"
