#include "platform/Folders.h"

#include "PrivateMounts.h"
#include "TestSkips.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class TestFolders : public QObject {
    Q_OBJECT
private slots:
    void libraryStaysBesideAProgramTheUserOwns();
    void installedProgramKeepsItsLibraryInTheUsersData();
    void readOnlyProgramFolderMovesTheLibrary();
};

void TestFolders::libraryStaysBesideAProgramTheUserOwns()
{
    QTemporaryDir program;
    const Folders folders = Folders::forProgramIn(program.path(), "/data/of/user", "/usr/bin");
    QCOMPARE(folders.program, program.path());
    QCOMPARE(folders.data, program.path());
    QCOMPARE(folders.libraryFolder(), program.path() + "/Images");
    QCOMPARE(folders.entryPath("sea.jpg"), program.path() + "/Images/sea.jpg");
    QCOMPARE(folders.listFile(), program.path() + "/wallppr.txt");
}

void TestFolders::installedProgramKeepsItsLibraryInTheUsersData()
{
    QTemporaryDir program;
    const Folders folders = Folders::forProgramIn(program.path(), "/data/of/user", program.path());
    QCOMPARE(folders.data, QString("/data/of/user"));
    QCOMPARE(folders.libraryFolder(), QString("/data/of/user/Images"));
}

void TestFolders::readOnlyProgramFolderMovesTheLibrary()
{
    QTemporaryDir program;
    QString why;
    if (!PrivateMounts::bindReadOnly(program.path(), &why))
        TAPESTREL_SKIP_ONLY_IF_ASKED("mount-namespace", why);
    const Folders folders = Folders::forProgramIn(program.path(), "/data/of/user", "/usr/bin");
    PrivateMounts::unmount(program.path(), &why);
    QCOMPARE(folders.data, QString("/data/of/user"));
    QVERIFY(QDir(program.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

QTEST_GUILESS_MAIN(TestFolders)
#include "tst_Folders.moc"
