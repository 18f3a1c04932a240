#include "platform/Folders.h"

#include "PrivateMounts.h"
#include "TestSkips.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifndef Q_OS_WIN
#include <cerrno>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

class TestFolders : public QObject {
    Q_OBJECT
private slots:
    void libraryStaysBesideAProgramTheUserOwns();
    void installedProgramKeepsItsLibraryInTheUsersData();
    void readOnlyProgramFolderMovesTheLibrary();
    void aFolderOthersMayChangeIsNotTheUsersOwn_data();
    void aFolderOthersMayChangeIsNotTheUsersOwn();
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

void TestFolders::aFolderOthersMayChangeIsNotTheUsersOwn_data()
{
    // Whoever else may change the folder's entries could swap the list file for a link to any file of the user's
    // (or, when root runs the program, of anyone's), which the next save would overwrite.
    // "owner": given to another user; "/tmp": the system's; "shared group": writable by a group others are in,
    // "private group": by the user's own group alone; else a mode
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("beside");
#ifdef Q_OS_WIN
    QSKIP("Windows decides by access lists: trying to write decides there");
#else
    QTest::newRow("the user's own, which everyone may read") << "0755" << true;
    QTest::newRow("another user owns it, though root may write in it") << "owner" << false;
    QTest::newRow("root owns it and everyone may write in it, as /tmp") << "/tmp" << false;
    // With a umask of 002, as Debian and Ubuntu give their users, every folder the user makes is so.
    QTest::newRow("the user's own, which the user's private group may write") << "private group" << true;
    QTest::newRow("the user's own, which a group of other users may write") << "shared group" << false;
    QTest::newRow("the user's own, which everyone may write") << "0777" << false;
    QTest::newRow("the user's own, sticky, which everyone may write") << "1777" << false;
    QTest::newRow("the user's own, sticky, which only the user may write") << "1755" << false;
#endif
}

void TestFolders::aFolderOthersMayChangeIsNotTheUsersOwn()
{
#ifndef Q_OS_WIN
    QFETCH(QString, folder);
    QFETCH(bool, beside);
    QTemporaryDir dir;
    QString program = dir.path();
    const QByteArray path = QFile::encodeName(program);
    if (folder == "/tmp") {
        program = folder;
        struct stat st {};
        QCOMPARE(::stat("/tmp", &st), 0);
        QVERIFY(st.st_uid != ::geteuid() || (st.st_mode & S_ISVTX));
    } else if (folder == "owner" || folder == "shared group") {
        // Only the system's root may give a folder away, or to a group it is not in; a test run as anyone else (or
        // as the root of a user namespace, where other users and groups do not exist) cannot make this folder.
        if (::chown(path.constData(), folder == "owner" ? 65534 : uid_t(-1), 65534) != 0)
            QSKIP(qPrintable("no folder can be given to another user or group here (" +
                             QString::fromLocal8Bit(std::strerror(errno)) +
                             "); this row runs when the tests run as root"));
        QCOMPARE(::chmod(path.constData(), 0775), 0);
    } else if (folder == "private group") {
        // The folder has the user's primary group, which is private where the user's group bears the user's name
        // and lists no one else.
        const group* primary = ::getgrgid(::getegid());
        const passwd* user = ::getpwuid(::geteuid());
        if (!primary || !user || std::strcmp(primary->gr_name, user->pw_name) != 0 || primary->gr_mem[0])
            QSKIP("the user running the tests has no private group");
        QCOMPARE(::chmod(path.constData(), 0775), 0);
    } else {
        QCOMPARE(::chmod(path.constData(), mode_t(folder.toUInt(nullptr, 8))), 0);
    }
    const QStringList before = QDir(program).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const Folders folders = Folders::forProgramIn(program, "/data/of/user", "/usr/bin");
    QCOMPARE(folders.program, program);
    QCOMPARE(folders.data, beside ? program : QString("/data/of/user"));
    QCOMPARE(folders.listFile(), folders.data + "/wallppr.txt");
    if (program != folder)
        QCOMPARE(QDir(program).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
#endif
}

QTEST_GUILESS_MAIN(TestFolders)
#include "tst_Folders.moc"
