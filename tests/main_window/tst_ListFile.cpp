#include "library/ListFile.h"

#include "PrivateMounts.h"
#include "TestPictures.h"
#include "TestSkips.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TestListFile : public QObject {
    Q_OBJECT
private slots:
    void bytesOfNames_data();
    void bytesOfNames();
    void missingOrUnreadableFileIsNotThere();
    void createKeepsAListThatAppearedMeanwhile();
    void writeReplacesTheWholeList();
    void failedWriteKeepsThePreviousList();

private:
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
    QTest::newRow("an empty library gives an empty file") << QStringList() << QByteArray();
    QTest::newRow("two pictures give 21 bytes")
        << QStringList{"beach.jpg", "tree.bmp"} << QByteArray("beach.jpg\r\ntree.bmp\r\n");
    QTest::newRow("three pictures keep the list's order")
        << QStringList{"c.gif", "a.jpg", "B.bmp"} << QByteArray("c.gif\r\na.jpg\r\nB.bmp\r\n");
    QTest::newRow("names with spaces and quotes stay as they are")
        << QStringList{"my \"best\" sea.jpg"} << QByteArray("my \"best\" sea.jpg\r\n");
    QTest::newRow("letters beyond ASCII in the system's encoding")
        << QStringList{QStringLiteral("Müller.jpg")} << (QStringLiteral("Müller.jpg").toLocal8Bit() + "\r\n");
}

void TestListFile::bytesOfNames()
{
    QFETCH(QStringList, names);
    QFETCH(QByteArray, expected);
    QCOMPARE(ListFile::bytes(names), expected);
    if (names == QStringList{"beach.jpg", "tree.bmp"})
        QCOMPARE(ListFile::bytes(names).size(), 21);
}

void TestListFile::missingOrUnreadableFileIsNotThere()
{
    QTemporaryDir dir;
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
    QVERIFY(ListFile::create(path, &error));
    QCOMPARE(read(path), QByteArray());
    QVERIFY(TestPictures::writeBytes(path, "sea.jpg\r\n"));
    QVERIFY(ListFile::create(path, &error));
    QCOMPARE(read(path), QByteArray("sea.jpg\r\n"));
}

void TestListFile::writeReplacesTheWholeList()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("wallppr.txt");
    QString error;
    QVERIFY(TestPictures::writeBytes(path, "one.jpg\r\ntwo.jpg\r\nthree.jpg\r\n"));
    QVERIFY2(ListFile::write(path, {"four.jpg"}, &error), qPrintable(error));
    QCOMPARE(read(path), QByteArray("four.jpg\r\n"));
    QVERIFY2(ListFile::write(path, {}, &error), qPrintable(error));
    QCOMPARE(QFileInfo(path).size(), 0);
}

void TestListFile::failedWriteKeepsThePreviousList()
{
    QTemporaryDir dir;
    QString error;
    QVERIFY(!ListFile::write(QString(), {"a.jpg"}, &error));
    QVERIFY(!error.isEmpty());

    // A folder where the file should be: writing fails for root too.
    QVERIFY(QDir(dir.path()).mkdir("wallppr.txt"));
    error.clear();
    QVERIFY(!ListFile::write(dir.filePath("wallppr.txt"), {"a.jpg"}, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(QFileInfo(dir.filePath("wallppr.txt")).isDir());

    // A folder nobody may write, root included: the list that was there stays whole.
    QTemporaryDir readOnly;
    const QString path = readOnly.filePath("wallppr.txt");
    QVERIFY(TestPictures::writeBytes(path, "one.jpg\r\ntwo.jpg\r\n"));
    QString why;
    if (!PrivateMounts::bindReadOnly(readOnly.path(), &why))
        TAPESTREL_SKIP_ONLY_IF_ASKED("mount-namespace", why);
    error.clear();
    const bool written = ListFile::write(path, {"three.jpg"}, &error);
    PrivateMounts::unmount(readOnly.path(), &why);
    QVERIFY(!written);
    QVERIFY(!error.isEmpty());
    QCOMPARE(read(path), QByteArray("one.jpg\r\ntwo.jpg\r\n"));
}

QTEST_GUILESS_MAIN(TestListFile)
#include "tst_ListFile.moc"
