#include "library/ListFile.h"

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

void TestListFile::failedWriteKeepsThePreviousList_data()
{
    QTest::addColumn<QString>("failure");
    // The system's own reason the user is shown, where the test can know it (0: any reason).
    QTest::addColumn<int>("reason");
    QTest::newRow("no list file was opened at start") << "none" << 0;
    QTest::newRow("a folder stands where the file should be") << "folder" << 0;
#ifdef Q_OS_WIN
    QTest::newRow("the list is read-only") << "read-only file" << 0;
    QTest::newRow("another program holds the list open") << "held open" << WindowsErrors::accessDenied;
#else
    QTest::newRow("a folder nobody may write, root included") << "read-only mount" << 0;
#endif
}

void TestListFile::failedWriteKeepsThePreviousList()
{
    QFETCH(QString, failure);
    QFETCH(int, reason);
    QTemporaryDir dir;
    QString path = dir.filePath("wallppr.txt");
    const QByteArray before("one.jpg\r\ntwo.jpg\r\n");
    if (failure == "none")
        path.clear();
    else if (failure == "folder")
        QVERIFY(QDir(dir.path()).mkdir("wallppr.txt"));
    else
        QVERIFY(TestPictures::writeBytes(path, before));

    std::unique_ptr<HeldOpenFile> holder;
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
    }
    QString error;
    const bool written = ListFile::write(path, {"three.jpg"}, &error);
#ifndef Q_OS_WIN
    if (mounted)
        PrivateMounts::unmount(dir.path(), &why);
#endif
    holder.reset();
    QVERIFY(!written);
    QVERIFY(!error.isEmpty());
    if (reason != 0)
        QVERIFY2(error.contains(qt_error_string(reason)), qPrintable(error));
    if (failure == "folder")
        QVERIFY(QFileInfo(path).isDir());
    else if (!path.isEmpty())
        QCOMPARE(read(path), before);
    // Nothing half-written stays beside the list.
    if (!path.isEmpty())
        QCOMPARE(TestPictures::entriesOf(dir.path()), QStringList{"wallppr.txt"});
}

QTEST_GUILESS_MAIN(TestListFile)
#include "tst_ListFile.moc"
