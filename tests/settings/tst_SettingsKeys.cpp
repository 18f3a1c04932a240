// What is kept between runs: the table of keys, read from and written to real settings files, damaged ones included.
#include "PrivateMounts.h"
#include "TestPictures.h"
#include "TestSkips.h"

#include "core/settings/SettingsKeys.h"
#include "platform/SettingsStorage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

class TestSettingsKeys : public QObject {
    Q_OBJECT
private slots:
    void everyKeyReadsItsOwnDefault();
    void whatIsKeptReadsBackAsItWas();
    void aDamagedFileGivesTheDefaultForEachBadKeyAndTheRestIsUsed_data();
    void aDamagedFileGivesTheDefaultForEachBadKeyAndTheRestIsUsed();
    void keysOfANewerVersionAreKept();
    void aFailedWriteKeepsWhatWasThere_data();
    void aFailedWriteKeepsWhatWasThere();
    void whatCannotBeReadSaysWhy_data();
    void whatCannotBeReadSaysWhy();
};

// Every key in the table must accept its own default text and leave a default-made Kept unchanged,
// so that text parses to the default value. The names list fails on two keys sharing one name, and
// shows that name.
void TestSettingsKeys::everyKeyReadsItsOwnDefault()
{
    QStringList names;
    for (const SettingsKeys::Key& key : SettingsKeys::table()) {
        Kept kept;
        QVERIFY2(key.read(key.defaultText(), kept), key.name.data());
        QCOMPARE(kept, Kept());
        QVERIFY2(!names.contains(QString(key.name)), key.name.data());
        names << QString(key.name);
    }
    // A first start stores exactly the defaults.
    QCOMPARE(SettingsKeys::read(SettingsKeys::write(Kept())), Kept());
}

void TestSettingsKeys::whatIsKeptReadsBackAsItWas()
{
    Kept kept;
    kept.settings.timerChosen = true;
    kept.settings.schedule.mode = Schedule::Mode::TimeOfDay;
    // 30 * 60 + 5 is 1805 seconds, the same interval that Minutes=30 with Seconds=5 gives in the
    // damaged-file rows.
    kept.settings.schedule.interval = std::chrono::seconds(30 * 60 + 5);
    kept.settings.schedule.changeAt = QTime(7, 45, 30);
    kept.settings.schedule.order = Schedule::Order::Random;
    kept.settings.schedule.everyPictureOnce = true;
    kept.progress.changesRunning = true;
    // The name holds characters an ini file gives meaning to (=, ;, brackets, a backslash) as well
    // as non-ASCII letters, and all must come back unchanged.
    kept.progress.lastShown = QStringLiteral("Sea = shore; [dusk] \u00e9t\u00e9 \\ 1.jpg");
    // The seed lies close to the top of the unsigned 64-bit range, so passing it through a signed
    // or narrower integer would not read back equal.
    kept.progress.roundSeed = 18446744073709551557ull;
    kept.progress.roundPlace = 42;
    QTemporaryDir folder;
    IniStorage file(folder.filePath("deeper/tapestrel.ini"));
    QString problem;
    QVERIFY2(file.write(SettingsKeys::write(kept), &problem), qPrintable(problem));
    const auto stored = IniStorage(folder.filePath("deeper/tapestrel.ini")).read(&problem);
    QVERIFY2(stored, qPrintable(problem));
    QStringList invalid;
    QCOMPARE(SettingsKeys::read(*stored, &invalid), kept);
    QCOMPARE(invalid, QStringList());
}

// Each row gives the file's raw bytes, the keys expected to be reported invalid (in that order),
// and the values then used. The empty-file row shows the defaults: 10 minutes, 0 seconds, no
// change time, not random. Rows that append to `good` keep its 30 minutes, 5 seconds and random
// order unless they break one of them.
void TestSettingsKeys::aDamagedFileGivesTheDefaultForEachBadKeyAndTheRestIsUsed_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("invalid");
    QTest::addColumn<int>("minutes"); // what is used
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QTime>("changeAt");
    QTest::addColumn<bool>("random");
    const QByteArray good = "[Timer]\nMinutes=30\nSeconds=5\nOrder=random\n";
    using L = QStringList;
    QTest::newRow("an empty file: a first start") << QByteArray() << L{} << 10 << 0 << QTime() << false;
    QTest::newRow("hand-written, with spaces and comments")
        << QByteArray("; mine\n[Timer]\n  Minutes = 30 \n# later\nSeconds=5\nOrder=RANDOM\n") << L{} << 30 << 5
        << QTime() << true;
    // Minutes appears twice here. The later, unreadable one is reported and falls to the default
    // 10 rather than keeping 30, so the interval is 10 * 60 + 5 = 605.
    QTest::newRow("text where a number belongs") << good + "Minutes=ten\n" << L{"Timer/Minutes"} << 10 << 5 << QTime()
                                                 << true;
    // 75 is rejected for Minutes alone, and Seconds=5 is still used, which gives 605 seconds.
    QTest::newRow("a minute of 75") << QByteArray("[Timer]\nMinutes=75\nSeconds=5\n") << L{"Timer/Minutes"} << 10 << 5
                                    << QTime() << false;
    QTest::newRow("negative seconds") << QByteArray("[Timer]\nMinutes=30\nSeconds=-1\n") << L{"Timer/Seconds"} << 30
                                      << 0 << QTime() << false;
    QTest::newRow("a time of 25:99") << good + "ChangeAt=25:99\n" << L{"Timer/ChangeAt"} << 30 << 5 << QTime() << true;
    QTest::newRow("a good time") << good + "ChangeAt=07:05:00\n" << L{} << 30 << 5 << QTime(7, 5) << true;
    // Order=shuffled comes after good's Order=random. Being invalid, it gives the default (not
    // random), so a bad later value does not fall back to an earlier good one.
    QTest::newRow("a mode that does not exist")
        << good + "Mode=sometimes\nOrder=shuffled\n" << L{"Timer/Mode", "Timer/Order"} << 30 << 5 << QTime() << false;
    QTest::newRow("a truth that is neither") << good + "Chosen=maybe\n" << L{"Timer/Chosen"} << 30 << 5 << QTime()
                                             << true;
    QTest::newRow("a last picture in another folder")
        << QByteArray("[Progress]\nLastShown=../../etc/passwd\n") << L{"Progress/LastShown"} << 10 << 0 << QTime()
        << false;
    // The byte count is passed because the data holds zero bytes, where a length-less QByteArray
    // construction would stop. No key in it is reported, and every value stays at its default.
    QTest::newRow("binary junk") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe=\x01[\x02]\n", 24) << L{} << 10
                                 << 0 << QTime() << false;
    QTest::newRow("junk after good keys") << good + QByteArray("\0\0\xff\xff", 4) << L{} << 30 << 5 << QTime() << true;
    // The place is larger than an unsigned 64-bit integer holds, so it is reported, and the whole
    // progress stays at its default.
    QTest::newRow("a number far too large") << QByteArray("[Progress]\nRoundPlace=99999999999999999999999\n")
                                            << L{"Progress/RoundPlace"} << 10 << 0 << QTime() << false;
}

// Writes each row's bytes as they are and reads them through IniStorage, which must succeed even
// for junk. It then compares what SettingsKeys::read reports and keeps.
void TestSettingsKeys::aDamagedFileGivesTheDefaultForEachBadKeyAndTheRestIsUsed()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, invalid);
    QFETCH(int, minutes);
    QFETCH(int, seconds);
    QFETCH(QTime, changeAt);
    QFETCH(bool, random);
    QTemporaryDir folder;
    const QString path = folder.filePath("tapestrel.ini");
    QVERIFY(TestPictures::writeBytes(path, text));
    QString problem;
    const auto stored = IniStorage(path).read(&problem);
    QVERIFY2(stored, qPrintable(problem));
    QStringList found;
    const Kept kept = SettingsKeys::read(*stored, &found);
    QCOMPARE(found, invalid);
    // The interval counts seconds, so a row's minutes and seconds are joined as minutes * 60 +
    // seconds.
    QCOMPARE(kept.settings.schedule.interval.count(), minutes * 60 + seconds);
    QCOMPARE(kept.settings.schedule.changeAt.value_or(QTime()), changeAt);
    QCOMPARE(kept.settings.schedule.random(), random);
    // No row has a valid Chosen or any valid progress key, so these two stay at their defaults in
    // every row.
    QCOMPARE(kept.settings.timerChosen, false);
    QCOMPARE(kept.progress, Progress());
}

// The file has a top-level key, an unknown key in Timer and a whole unknown section. Writing with
// the stored contents passed in must carry all of them over, beside the changed Chosen and the
// untouched Minutes. Keys are named Section/Key, and a key before any section is named alone.
void TestSettingsKeys::keysOfANewerVersionAreKept()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("tapestrel.ini");
    QVERIFY(TestPictures::writeBytes(path, "Top=level\n[Timer]\nMinutes=20\nBlinking=yes\n[Monitors]\nLeft=portrait\n"));
    IniStorage file(path);
    QString problem;
    const auto stored = file.read(&problem);
    QVERIFY(stored);
    Kept kept = SettingsKeys::read(*stored);
    kept.settings.timerChosen = true;
    QVERIFY2(file.write(SettingsKeys::write(kept, *stored), &problem), qPrintable(problem));
    const auto again = file.read(&problem);
    QVERIFY(again);
    QCOMPARE(again->value("Top"), QString("level"));
    QCOMPARE(again->value("Timer/Blinking"), QString("yes"));
    QCOMPARE(again->value("Monitors/Left"), QString("portrait"));
    QCOMPARE(again->value("Timer/Minutes"), QString("20"));
    QCOMPARE(again->value("Timer/Chosen"), QString("true"));
}

void TestSettingsKeys::aFailedWriteKeepsWhatWasThere_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("a full disk") << "full";
    QTest::newRow("a read-only folder") << "read-only";
    QTest::newRow("a folder where the file should be") << "folder";
    QTest::newRow("a link where the file should be") << "link";
}

// For each way a write can fail, the old file, or whatever stands at its path, must be untouched,
// and the folder must hold nothing the write left behind.
void TestSettingsKeys::aFailedWriteKeepsWhatWasThere()
{
    QFETCH(QString, how);
    QTemporaryDir base;
    const QString folder = base.filePath("settings");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + "/tapestrel.ini";
    QString why;
    bool mounted = false;
    // The tmpfs is mounted before the old file is written, because a mount hides whatever the
    // folder held beneath it. Its size is 16 * 4096 = 65536 bytes.
    if (how == "full" && !(mounted = PrivateMounts::emptyTmpfs(folder, 16 * 4096, &why)))
        TAPESTREL_SKIP_ONLY_IF_ASKED("mount-namespace", why);
    const QByteArray before = "[Timer]\nMinutes=20\n";
    const QString elsewhere = base.filePath("victim");
    if (how == "folder") {
        QVERIFY(QDir().mkpath(path + "/inside"));
    } else if (how == "link") {
        QVERIFY(TestPictures::writeBytes(elsewhere, "not the settings"));
        QVERIFY(QFile::link(elsewhere, path));
    } else {
        QVERIFY(TestPictures::writeBytes(path, before));
    }
    // Filling comes after the old file is written, so that file keeps its room and only the new
    // write lacks space.
    if (how == "full")
        QVERIFY2(PrivateMounts::fill(folder, &why), qPrintable(why));
    if (how == "read-only" && !(mounted = PrivateMounts::bindReadOnly(folder, &why)))
        TAPESTREL_SKIP_ONLY_IF_ASKED("mount-namespace", why);

    Kept kept;
    kept.progress.lastShown = QString(4 * 4096, u'x'); // longer than the old file: a cut would show
    QString problem;
    QVERIFY(!IniStorage(path).write(SettingsKeys::write(kept), &problem));
    QVERIFY(!problem.isEmpty());
    // The link row reads the link's target, because a write through the link would change those
    // bytes.
    if (how == "folder")
        QVERIFY(QFileInfo(path).isDir());
    else if (how == "link")
        QCOMPARE(TestPictures::readBytes(elsewhere), QByteArray("not the settings"));
    else
        QCOMPARE(TestPictures::readBytes(path), before);
    // Only the filler and the settings entry (a file, folder or link) may remain. Any temporary
    // file the write made and did not remove shows up here.
    QStringList left = TestPictures::entriesOf(folder);
    left.removeAll(".filler");
    left.removeAll("tapestrel.ini");
    QCOMPARE(left, QStringList());
    if (mounted)
        QVERIFY2(PrivateMounts::unmount(folder, &why), qPrintable(why));
}

void TestSettingsKeys::whatCannotBeReadSaysWhy_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("the settings folder is a file") << "file for folder";
    QTest::newRow("the settings file is a folder") << "folder for file";
#ifndef Q_OS_WIN
    QTest::newRow("the settings file is a named pipe") << "pipe";
#endif
}

// Each row puts something unreadable where the settings file or its folder should be, and read
// must return nothing and say why. For the pipe, a plain blocking open for reading would wait for
// a writer, so the test returns only if read does not open it that way.
void TestSettingsKeys::whatCannotBeReadSaysWhy()
{
    QFETCH(QString, how);
    QTemporaryDir base;
    const QString folder = base.filePath("tapestrel");
    const QString path = folder + "/tapestrel.ini";
    if (how == "file for folder") {
        QVERIFY(TestPictures::writeBytes(folder, "a file"));
    } else if (how == "folder for file") {
        QVERIFY(QDir().mkpath(path));
    } else {
#ifndef Q_OS_WIN
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#endif
    }
    QString problem;
    QVERIFY(!IniStorage(path).read(&problem));
    QVERIFY2(!problem.isEmpty(), qPrintable(problem));
    // Nothing kept yet is no problem.
    QVERIFY(IniStorage(base.filePath("new/tapestrel.ini")).read(&problem));
}

QTEST_GUILESS_MAIN(TestSettingsKeys)
#include "tst_SettingsKeys.moc"
