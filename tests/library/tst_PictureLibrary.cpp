#include "library/PictureLibrary.h"

#include "TestPictures.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class TestPictureLibrary : public QObject {
    Q_OBJECT
private slots:
    void listsPlainVisibleFilesSortedIgnoringCase();
    void emptyFolderGivesEmptyList();
    void unreadableFolderGivesNothing();
};

void TestPictureLibrary::listsPlainVisibleFilesSortedIgnoringCase()
{
    QTemporaryDir dir;
    for (const char* name : {"b.jpg", "A.bmp", "c.GIF", ".hidden.jpg", "Zebra.jpg", "apple.jpg", "notes.txt",
                             "my \"sea\" view.jpg", "Ärger.jpg"})
        QVERIFY(TestPictures::writeBytes(dir.filePath(QString::fromUtf8(name)), "x"));
    QVERIFY(QDir(dir.path()).mkdir("folder.jpg"));

    const std::optional<QStringList> names = PictureLibrary::listFolder(dir.path());
    QVERIFY(names);
    QCOMPARE(*names, (QStringList{"A.bmp", "apple.jpg", "b.jpg", "c.GIF", "my \"sea\" view.jpg", "notes.txt",
                                  "Zebra.jpg", QStringLiteral("Ärger.jpg")}));
}

void TestPictureLibrary::emptyFolderGivesEmptyList()
{
    QTemporaryDir dir;
    const std::optional<QStringList> names = PictureLibrary::listFolder(dir.path());
    QVERIFY(names);
    QVERIFY(names->isEmpty());
}

void TestPictureLibrary::unreadableFolderGivesNothing()
{
    QTemporaryDir dir;
    QVERIFY(!PictureLibrary::listFolder(dir.filePath("missing")));
    QVERIFY(TestPictures::writeBytes(dir.filePath("Images"), "a file where the folder should be"));
    QVERIFY(!PictureLibrary::listFolder(dir.filePath("Images")));
}

QTEST_GUILESS_MAIN(TestPictureLibrary)
#include "tst_PictureLibrary.moc"
