/*
 * Checks how PictureLibrary::listFolder lists a folder. It keeps plain visible files whatever
 * their extension, sorts them ignoring case, gives an empty list for an empty folder and no list
 * at all for a missing folder or a file in its place. Names whose stored bytes are not UTF-8, or
 * that hold control characters, are left out and counted through an optional second argument. The
 * last test orders its expected list with PictureLibrary::sortNames, so it relies on the same
 * ordering listFolder uses instead of spelling one out.
 */
#include "core/library/PictureLibrary.h"

#include "TestPictures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <unistd.h>
#endif

class TestPictureLibrary : public QObject {
    Q_OBJECT
private slots:
    void listsPlainVisibleFilesSortedIgnoringCase();
    void emptyFolderGivesEmptyList();
    void unreadableFolderGivesNothing();
    void namesNoEntryCouldNameAreLeftOutAndCounted_data();
    void namesNoEntryCouldNameAreLeftOutAndCounted();
};

void TestPictureLibrary::listsPlainVisibleFilesSortedIgnoringCase()
{
    QTemporaryDir dir;
    // A hidden file, a text file, quotes and a letter beyond ASCII are all here; of these, only
    // the hidden one is to be left out.
    for (const char* name : {"b.jpg", "A.bmp", "c.GIF", ".hidden.jpg", "Zebra.jpg", "apple.jpg", "notes.txt",
                             "my \"sea\" view.jpg", "Ärger.jpg"})
        QVERIFY(TestPictures::writeBytes(dir.filePath(QString::fromUtf8(name)), "x"));
    // A folder named like a picture must still be left out, as it is no plain file.
    QVERIFY(QDir(dir.path()).mkdir("folder.jpg"));

    const std::optional<QStringList> names = PictureLibrary::listFolder(dir.path());
    QVERIFY(names);
    // Case is ignored: "A.bmp" comes before "apple.jpg", and "Zebra.jpg" after "notes.txt";
    // "Ärger.jpg" sorts after "Zebra.jpg".
    QCOMPARE(*names, (QStringList{"A.bmp", "apple.jpg", "b.jpg", "c.GIF", "my \"sea\" view.jpg", "notes.txt",
                                  "Zebra.jpg", QStringLiteral("Ärger.jpg")}));
}

void TestPictureLibrary::emptyFolderGivesEmptyList()
{
    QTemporaryDir dir;
    // A folder that exists but is empty gives an empty list, not nothing, unlike the missing
    // folder below.
    const std::optional<QStringList> names = PictureLibrary::listFolder(dir.path());
    QVERIFY(names);
    QVERIFY(names->isEmpty());
}

void TestPictureLibrary::unreadableFolderGivesNothing()
{
    QTemporaryDir dir;
    QVERIFY(!PictureLibrary::listFolder(dir.filePath("missing")));
    QVERIFY(TestPictures::writeBytes(dir.filePath("Images"), "a file where the folder should be"));
    // A file where the folder should be is refused just as a missing folder is.
    QVERIFY(!PictureLibrary::listFolder(dir.filePath("Images")));
}

void TestPictureLibrary::namesNoEntryCouldNameAreLeftOutAndCounted_data()
{
    // The file's name as the system stores it, and its entry (none: left out).
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("entry");
    QTest::newRow("letters beyond ASCII in UTF-8 are an entry") << QByteArray("\xc3\x84rger.jpg") << "Ärger.jpg";
    QTest::newRow("the replacement character itself, in UTF-8, is an entry")
        << QByteArray("victim\xef\xbf\xbd.png") << QStringLiteral("victim\ufffd.png");
    // Each shows as the replacement character: its entry would name the file above, or none.
    QTest::newRow("a byte that is no UTF-8 is left out") << QByteArray("victim\xff.png") << QString();
    QTest::newRow("Latin-1 letters are left out") << QByteArray("M\xfcller.jpg") << QString();
    QTest::newRow("a slash written too long is left out") << QByteArray("a\xc0\xaf" "b.jpg") << QString();
    QTest::newRow("half a letter at the end is left out") << QByteArray("sea.jpg\xc3") << QString();
    // Each would break the list file's lines or act on a terminal.
    QTest::newRow("a line feed is left out") << QByteArray("two\nlines.jpg") << QString();
    QTest::newRow("a carriage return is left out") << QByteArray("back\r.jpg") << QString();
    QTest::newRow("an escape is left out") << QByteArray("\x1b[2Jclear.jpg") << QString();
    QTest::newRow("a tab is left out") << QByteArray("a\tb.jpg") << QString();
    QTest::newRow("the first control character is left out") << QByteArray("a\x01.jpg") << QString();
    QTest::newRow("a delete is left out") << QByteArray("a\x7f.jpg") << QString();
}

void TestPictureLibrary::namesNoEntryCouldNameAreLeftOutAndCounted()
{
#ifdef Q_OS_WIN
    QSKIP("Windows keeps names in UTF-16 and allows no control character in them");
#else
    QFETCH(QByteArray, stored);
    QFETCH(QString, entry);
    QTemporaryDir dir;
    QVERIFY(TestPictures::writeBytes(dir.filePath("sea.jpg"), "x"));
    // A name only the system's own calls can make: Qt would encode it first.
    const QByteArray path = QFile::encodeName(dir.path()) + '/' + stored;
    // O_EXCL makes the call fail if the name already exists, so a leftover file cannot stand in
    // for the one made here.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    QVERIFY(fd >= 0);
    ::close(fd);

    // Starts at -1 so the check below shows that listFolder set the count and did not just leave
    // it.
    int skipped = -1;
    const std::optional<QStringList> names = PictureLibrary::listFolder(dir.path(), &skipped);
    QVERIFY(names);
    QStringList expected{"sea.jpg"};
    // The expected list is sorted only after the entry is added, so it follows the library's own
    // order.
    if (!entry.isEmpty())
        expected.prepend(entry);
    PictureLibrary::sortNames(expected);
    QCOMPARE(*names, expected);
    // The file "sea.jpg" is always listed, so one name left out means exactly the row's stored
    // name was dropped.
    QCOMPARE(skipped, entry.isEmpty() ? 1 : 0);
#endif
}

QTEST_GUILESS_MAIN(TestPictureLibrary)
#include "tst_PictureLibrary.moc"
