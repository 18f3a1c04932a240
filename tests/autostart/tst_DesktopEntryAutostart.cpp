// The XDG autostart entry on real files: what it says, checked by desktop-file-validate and started by GLib's own
// launcher (the one GNOME's session uses); the entries it finds in its place; links and failures that hold for root.
#include "PrivateMounts.h"
#include "TestSkips.h"

#include "platform/linux/DesktopEntryAutostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The value of `key` in the file's main group, as it stands in the file.
QString valueIn(const QByteArray& entry, const QString& key)
{
    for (const QString& line : QString::fromUtf8(entry).split(u'\n')) {
        if (line.startsWith(key + u'='))
            return line.mid(key.size() + 1);
    }
    return QStringLiteral("(no %1)").arg(key);
}

QString run(const QString& program, const QStringList& arguments, int* status)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(20000)) {
        *status = -1;
        return program + QStringLiteral(" did not finish: ") + process.errorString();
    }
    *status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAll());
}

// Every file in `folder`, so that a temporary left behind shows.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

const QByteArray foreign = "[Desktop Entry]\nType=Application\nName=Other\nExec=/usr/bin/othertool --tray\n";

} // namespace

class TestDesktopEntryAutostart : public QObject {
    Q_OBJECT
private slots:
    void init();
    void theEntryStartsTheProgramWhereverItIs_data();
    void theEntryStartsTheProgramWhereverItIs();
    void theEntryIsTheUsersAndShowsTheInstalledIcon();
    void onTwiceAndOffTwice();
    void entriesFoundInItsPlace_data();
    void entriesFoundInItsPlace();
    void aLinkInItsPlaceIsNeverFollowed_data();
    void aLinkInItsPlaceIsNeverFollowed();
    void aFailedWriteLeavesThePreviousEntryWhole_data();
    void aFailedWriteLeavesThePreviousEntryWhole();

private:
    QString folder() const { return m_home->filePath("config/autostart"); }
    QString entry() const { return folder() + "/tapestrel.desktop"; }
    // A Tapestrel in a folder of that name, a program that records how it was started.
    QString program(const QString& folderName) const;

    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<QTemporaryDir> m_programs;
};

void TestDesktopEntryAutostart::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    m_programs = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid() && m_programs->isValid());
    QVERIFY(QDir().mkpath(m_home->filePath("config")));
}

QString TestDesktopEntryAutostart::program(const QString& folderName) const
{
    const QString folder = m_programs->filePath(folderName);
    const QString path = folder + "/tapestrel";
    if (!QDir().mkpath(folder) || !write(path, "#!/bin/sh\nprintf '%s\\0' \"$0\" \"$@\" >\"$TAPESTREL_RECORD\"\n") ||
        !QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner))
        qWarning("cannot make the program %s", qPrintable(path));
    return path;
}

void TestDesktopEntryAutostart::theEntryStartsTheProgramWhereverItIs_data()
{
    // The program's folder, and the Exec line the file must hold, with P for the folder the programs are in (made
    // of letters, digits and dashes only). For a desktop entry's Exec line, an argument with a reserved
    // character is quoted, " ` $ \ take a backslash inside the quotes, % is doubled, and the key file's own
    // escapes come on top (a backslash doubled again, a tab or a line break as \t and \n).
    QTest::addColumn<QString>("folderName");
    QTest::addColumn<QString>("exec");
    QTest::addColumn<bool>("glibStartsIt");
    QTest::newRow("a plain path") << "bin" << "P/bin/tapestrel --tray" << true;
    QTest::newRow("spaces") << "my programs" << R"("P/my programs/tapestrel" --tray)" << true;
    QTest::newRow("double quotes") << R"(say "hi")" << R"("P/say \\"hi\\"/tapestrel" --tray)" << true;
    QTest::newRow("a dollar sign and backticks")
        << "$HOME `id`" << R"("P/\\$HOME \\`id\\`/tapestrel" --tray)" << true;
    QTest::newRow("a backslash") << R"(back\slash)" << R"("P/back\\\\slash/tapestrel" --tray)" << true;
    QTest::newRow("single quotes and the shell's characters")
        << "it's <here> | a & b ; c * ? # (d) ~e" << R"("P/it's <here> | a & b ; c * ? # (d) ~e/tapestrel" --tray)"
        << true;
    QTest::newRow("non-ASCII letters")
        << "Bilder für Ölgemälde 写真" << R"("P/Bilder für Ölgemälde 写真/tapestrel" --tray)" << true;
    QTest::newRow("non-ASCII letters and nothing reserved") << "Straße" << "P/Straße/tapestrel --tray" << true;
    QTest::newRow("an equals sign is no reserved character") << "a=b" << "P/a=b/tapestrel --tray" << true;
    QTest::newRow("a tab") << "a\tb" << R"("P/a\tb/tapestrel" --tray)" << true;
    QTest::newRow("a line break") << "two\nlines" << R"("P/two\nlines/tapestrel" --tray)" << true;
    // GLib (and KDE's launcher too) look the program up before undoing %%, so neither starts it: the file is
    // still what a session expects.
    QTest::newRow("a percent sign") << "100%" << "P/100%%/tapestrel --tray" << false;
    QTest::newRow("a percent sign that looks like a field code, quoted")
        << "50 % off %f" << R"("P/50 %% off %%f/tapestrel" --tray)" << false;
}

void TestDesktopEntryAutostart::theEntryStartsTheProgramWhereverItIs()
{
    QFETCH(QString, folderName);
    QFETCH(QString, exec);
    QFETCH(bool, glibStartsIt);
    const QString path = program(folderName);
    DesktopEntryAutostart autostart(folder());
    QString problem;
    QVERIFY2(autostart.turnOn(path, &problem), qPrintable(problem));
    QVERIFY(autostart.isOn());
    const QByteArray written = contents(entry());
    QCOMPARE(valueIn(written, "Exec"), QString(exec).replace("P/", m_programs->path() + "/"));

    int status = 0;
    const QString report = run("desktop-file-validate", {entry()}, &status);
    QVERIFY2(status == 0, qPrintable("desktop-file-validate is missing or failed: " + report));
    // Warnings do not change the status; hints are suggestions.
    for (const QString& line : report.split(u'\n', Qt::SkipEmptyParts))
        QVERIFY2(line.contains(": hint: "), qPrintable(report));

    if (!glibStartsIt)
        return;
    // As the session starts it: GLib reads the key file, checks TryExec and the program, and splits Exec itself.
    const QString record = m_home->filePath("record");
    qputenv("TAPESTREL_RECORD", QFile::encodeName(record));
    const QString launched = run("gio", {"launch", entry()}, &status);
    QVERIFY2(status == 0, qPrintable("gio launch failed: " + launched));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(record).size() > 0, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(contents(record).split('\0'),
                              (QList<QByteArray>{QFile::encodeName(path), "--tray", ""}), 10000);
}

void TestDesktopEntryAutostart::theEntryIsTheUsersAndShowsTheInstalledIcon()
{
    // $XDG_CONFIG_HOME/autostart, where every desktop that starts entries at log-in looks.
    const QByteArray before = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home->filePath("config")));
    const std::unique_ptr<Autostart> users = makeAutostart();
    qputenv("XDG_CONFIG_HOME", before);
    QCOMPARE(users->where(), entry());

    DesktopEntryAutostart autostart(folder());
    QString problem;
    QVERIFY2(autostart.turnOn(program("bin"), &problem), qPrintable(problem));
    // The session's list of programs shows the icon the installation put into the icon theme.
    QCOMPARE(valueIn(contents(entry()), "Icon"), valueIn(contents(TAPESTREL_LAUNCHER), "Icon"));
    QCOMPARE(valueIn(contents(entry()), "X-GNOME-Autostart-enabled"), QString("true"));
}

void TestDesktopEntryAutostart::onTwiceAndOffTwice()
{
    DesktopEntryAutostart autostart(folder());
    QVERIFY(!autostart.isOn());
    QString problem;
    // The folder is made when the user has none yet.
    QVERIFY(!QFileInfo::exists(folder()));
    const QString path = program("bin");
    QVERIFY2(autostart.turnOn(path, &problem), qPrintable(problem));
    const QByteArray first = contents(entry());
    QVERIFY2(autostart.turnOn(path, &problem), qPrintable(problem));
    QCOMPARE(contents(entry()), first);
    QCOMPARE(filesIn(folder()), QStringList{"tapestrel.desktop"});
    QVERIFY(autostart.isOn());

    // On for a Tapestrel elsewhere: the entry follows it.
    const QString moved = program("moved");
    QVERIFY2(autostart.turnOn(moved, &problem), qPrintable(problem));
    QCOMPARE(valueIn(contents(entry()), "Exec"), moved + " --tray");
    QCOMPARE(valueIn(contents(entry()), "TryExec"), moved);

    QVERIFY2(autostart.turnOff(&problem), qPrintable(problem));
    QVERIFY(!autostart.isOn());
    QVERIFY2(autostart.turnOff(&problem), qPrintable(problem));
    QCOMPARE(filesIn(folder()), QStringList());
}

void TestDesktopEntryAutostart::entriesFoundInItsPlace_data()
{
    // What was there before; whether the session starts a Tapestrel with it; whether it is a Tapestrel's (turning
    // on replaces it, turning off removes it) or another program's (both leave it byte for byte).
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("ours");
    const QByteArray head = "[Desktop Entry]\nType=Application\nName=Tapestrel\n";
    QTest::newRow("an earlier Tapestrel's, elsewhere")
        << head + "Exec=\"/old place/tapestrel\" --tray\n" << true << true;
    QTest::newRow("a packaged one naming the program by name") << head + "Exec=tapestrel --tray\n" << true << true;
    QTest::newRow("one quoted with escapes, by another tool")
        << head + "Exec=\"/opt/say \\\\\"hi\\\\\" 100%%/tapestrel\"\n" << true << true;
    QTest::newRow("spaces around the equals sign, a comment and a blank line")
        << head + "# written by hand\n\nExec = /opt/t/tapestrel --tray\n" << true << true;
    QTest::newRow("switched off by the desktop (Hidden)")
        << head + "Exec=/opt/t/tapestrel --tray\nHidden=true\n" << false << true;
    QTest::newRow("switched off in GNOME's settings")
        << head + "Exec=/opt/t/tapestrel --tray\nX-GNOME-Autostart-enabled=false\n" << false << true;
    QTest::newRow("another program's under the same name") << foreign << false << false;
    QTest::newRow("a program whose name only begins like ours")
        << head + "Exec=/usr/bin/tapestrel-helper\n" << false << false;
    QTest::newRow("a folder named like the program") << head + "Exec=/opt/tapestrel/other\n" << false << false;
    QTest::newRow("one that names no program") << head << false << false;
    QTest::newRow("Tapestrel named in an action only")
        << foreign + "\n[Desktop Action next]\nName=Next\nExec=tapestrel --next\n" << false << false;
    QTest::newRow("one too long to be an entry")
        << head + "Exec=/opt/t/tapestrel --tray\nComment=" + QByteArray(70000, 'x') + "\n" << false << false;
}

void TestDesktopEntryAutostart::entriesFoundInItsPlace()
{
    QFETCH(QByteArray, before);
    QFETCH(bool, on);
    QFETCH(bool, ours);
    QVERIFY(QDir().mkpath(folder()));
    QVERIFY(write(entry(), before));
    DesktopEntryAutostart autostart(folder());
    QCOMPARE(autostart.isOn(), on);

    QString problem;
    QVERIFY2(autostart.turnOff(&problem), qPrintable(problem));
    QCOMPARE(QFileInfo::exists(entry()), !ours);
    if (!ours)
        QCOMPARE(contents(entry()), before);

    QVERIFY(write(entry(), before));
    const QString path = program("bin");
    QCOMPARE(autostart.turnOn(path, &problem), ours);
    if (ours) {
        QVERIFY(autostart.isOn());
        QCOMPARE(valueIn(contents(entry()), "Exec"), path + " --tray");
    } else {
        QCOMPARE(contents(entry()), before);
        QVERIFY2(problem.contains(entry()) && problem.endsWith("left as it is"), qPrintable(problem));
        QVERIFY(!autostart.isOn());
    }
}

void TestDesktopEntryAutostart::aLinkInItsPlaceIsNeverFollowed_data()
{
    // Where the link leads (nowhere: a file it would make), and whether that starts a Tapestrel.
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("on");
    QTest::newRow("a link to an entry of a Tapestrel") << "tapestrel" << true;
    QTest::newRow("a link to another program's entry") << "other" << false;
    QTest::newRow("a link that leads nowhere yet") << "" << false;
}

void TestDesktopEntryAutostart::aLinkInItsPlaceIsNeverFollowed()
{
    QFETCH(QString, target);
    QFETCH(bool, on);
    const QString led = m_home->filePath("elsewhere.desktop");
    QByteArray before;
    if (target == "tapestrel")
        before = "[Desktop Entry]\nType=Application\nName=Tapestrel\nExec=/opt/t/tapestrel --tray\n";
    else if (target == "other")
        before = foreign;
    if (!before.isEmpty())
        QVERIFY(write(led, before));
    QVERIFY(QDir().mkpath(folder()));
    QVERIFY(QFile::link(led, entry()));
    DesktopEntryAutostart autostart(folder());
    QCOMPARE(autostart.isOn(), on);

    QString problem;
    QVERIFY(!autostart.turnOn(program("bin"), &problem));
    QVERIFY2(problem.contains("symbolic link"), qPrintable(problem));
    // Turning off removes only a file Tapestrel wrote; a link that starts a Tapestrel is the user's to remove.
    QCOMPARE(autostart.turnOff(&problem), !on);
    QCOMPARE(QFileInfo(entry()).symLinkTarget(), led);
    QCOMPARE(QFileInfo::exists(led), !before.isEmpty());
    QCOMPARE(contents(led), before);
    QCOMPARE(filesIn(folder()), QStringList{"tapestrel.desktop"});
}

void TestDesktopEntryAutostart::aFailedWriteLeavesThePreviousEntryWhole_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("says");
    QTest::newRow("a file where the autostart folder should be") << "file" << "cannot be made";
    // The system's words, in the user's language.
    QTest::newRow("a read-only folder") << "read-only" << qt_error_string(EROFS);
    QTest::newRow("a full disk") << "full" << qt_error_string(ENOSPC);
}

void TestDesktopEntryAutostart::aFailedWriteLeavesThePreviousEntryWhole()
{
    QFETCH(QString, failure);
    QFETCH(QString, says);
    DesktopEntryAutostart autostart(folder());
    QString problem;
    QString why;
    if (failure == "file") {
        QVERIFY(write(folder(), "not a folder"));
        QVERIFY(!autostart.turnOn(program("bin"), &problem));
        QVERIFY2(problem.contains(folder()) && problem.contains(says), qPrintable(problem));
        QCOMPARE(contents(folder()), QByteArray("not a folder"));
        QVERIFY(!autostart.isOn());
        return;
    }
    QVERIFY(QDir().mkpath(folder()));
    if (failure == "full" && !PrivateMounts::emptyTmpfs(folder(), 64 * 1024, &why))
        TAPESTREL_SKIP_ONLY_IF_ASKED("mount-namespace", why);
    const auto unmount = qScopeGuard([this] {
        QString ignored;
        PrivateMounts::unmount(folder(), &ignored);
    });
    const QString earlier = program("earlier");
    QVERIFY2(autostart.turnOn(earlier, &problem), qPrintable(problem));
    const QByteArray before = contents(entry());
    if (failure == "full" ? !PrivateMounts::fill(folder(), &why) : !PrivateMounts::bindReadOnly(folder(), &why))
        TAPESTREL_SKIP_ONLY_IF_ASKED("mount-namespace", why);
    const QStringList files = filesIn(folder());

    QVERIFY(!autostart.turnOn(program("later"), &problem));
    QVERIFY2(problem.contains(entry()) && problem.contains(says), qPrintable(problem));
    QCOMPARE(contents(entry()), before);
    QCOMPARE(filesIn(folder()), files);
    QVERIFY(autostart.isOn());
    if (failure == "read-only") {
        QVERIFY(!autostart.turnOff(&problem));
        QVERIFY2(problem.contains(entry()) && problem.contains("cannot be removed"), qPrintable(problem));
        QCOMPARE(contents(entry()), before);
    }
}

QTEST_GUILESS_MAIN(TestDesktopEntryAutostart)
#include "tst_DesktopEntryAutostart.moc"
