/*
 * Tests LibraryCopy on real folders. readPicture must accept only files that decode as pictures,
 * and refuse special files that would block or never end. copyIn must write a picture under its
 * requested name. Its beforeMove hook runs after the copy is complete but before it takes that
 * name, which lets a test inspect the waiting copy or put something at the target. Failed copies,
 * including ones on private mounts that are full or read-only, must leave the folder as it was.
 * sweepLeftovers must remove only old, exactly shaped temporary files.
 */
#include "core/library/LibraryCopy.h"
#include "core/library/PictureLibrary.h"

#include "HeldOpenFile.h"
#include "PrivateMounts.h"
#include "TestPictures.h"
#include "TestSkips.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace {

// Loads a fixture through readPicture and aborts the whole run on failure, because every later
// check depends on the fixture reading.
Picture picture(const QString& path)
{
    QString error;
    std::optional<Picture> loaded = LibraryCopy::readPicture(path, &error);
    if (!loaded)
        qFatal("test picture %s: %s", qPrintable(path), qPrintable(error));
    return *loaded;
}

// The permissions of the copy waiting to take its name. On Linux it may have no name yet (a file made with
// O_TMPFILE), only this process's open descriptor.
QFile::Permissions waitingCopyPermissions(const QString& library)
{
    const QStringList entries = TestPictures::entriesOf(library);
    // A single entry in the otherwise empty library is the waiting copy under its temporary name.
    if (entries.size() == 1)
        return QFileInfo(library + u'/' + entries.first()).permissions();
#ifdef Q_OS_LINUX
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    // Without a name, the copy is found through the descriptor whose link in /proc/self/fd points
    // inside the library.
    for (const QString& fd : descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QFileInfo open(descriptors.filePath(fd));
        if (open.symLinkTarget().startsWith(library + u'/'))
            return open.permissions(); // the open file's own, through its descriptor
    }
#endif
    // Empty permissions, which cannot equal those of the finished file, so the comparison in the
    // test fails.
    return {};
}

} // namespace

// The copy into the library on real folders, and on folders made to fail for root too (private mounts).
class TestLibraryCopy : public QObject {
    Q_OBJECT
private slots:
    void onlyReadablePicturesAreTaken_data();
    void onlyReadablePicturesAreTaken();
    void copyWritesTheBytesUnderTheNameAndNothingElse_data();
    void copyWritesTheBytesUnderTheNameAndNothingElse();
    void aNameTakenBeforeTheMoveIsNeverReplaced_data();
    void aNameTakenBeforeTheMoveIsNeverReplaced();
    void aFailedCopyLeavesNothingBehind_data();
    void aFailedCopyLeavesNothingBehind();
    void sweepRemovesOnlyItsOwnOldLeftovers();
};

void TestLibraryCopy::onlyReadablePicturesAreTaken_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("taken");
    QTest::newRow("a JPEG") << "JPEG" << true;
    QTest::newRow("a BMP") << "BMP" << true;
    QTest::newRow("a GIF") << "GIF" << true;
    QTest::newRow("a JPEG named .gif: the content decides") << "JPEG as gif" << true;
    QTest::newRow("a PNG named .jpg: the content decides") << "PNG" << true;
    QTest::newRow("a text file named .jpg") << "text" << false;
    QTest::newRow("an empty file named .jpg") << "empty" << false;
    QTest::newRow("a BMP cut short inside its header") << "cut BMP" << false;
    QTest::newRow("only the first bytes of a JPEG") << "cut JPEG" << false;
    // Sound headers and size, so only decoding finds these out.
    QTest::newRow("a JPEG whose scan data runs into a second frame header") << "JPEG scan: SOF" << false;
    QTest::newRow("a JPEG whose scan data runs into a broken Huffman table") << "JPEG scan: DHT" << false;
    QTest::newRow("a JPEG whose scan data runs into a second scan") << "JPEG scan: SOS" << false;
    QTest::newRow("a folder named .jpg") << "folder" << false;
    QTest::newRow("a file that is not there") << "missing" << false;
#ifdef Q_OS_WIN
    QTest::newRow("a picture another program holds open") << "held open" << false;
#else
    QTest::newRow("a named pipe, which would block a read for ever") << "pipe" << false;
    QTest::newRow("a device, which would never end") << "device" << false;
#endif
}

void TestLibraryCopy::onlyReadablePicturesAreTaken()
{
    QFETCH(QString, kind);
    QFETCH(bool, taken);
    QTemporaryDir dir;
    QString path = dir.filePath("picture.jpg");
    // A real picture of that format is saved as picture.jpg. PNG shows that the extension does not
    // decide.
    if (kind == "JPEG" || kind == "BMP" || kind == "GIF" || kind == "PNG") {
        QVERIFY(TestPictures::write(path, qPrintable(kind)));
    } else if (kind == "JPEG as gif") {
        path = dir.filePath("picture.gif");
        QVERIFY(TestPictures::write(path, "JPEG"));
    } else if (kind == "text") {
        QVERIFY(TestPictures::writeBytes(path, "just some words\n"));
    } else if (kind == "empty") {
        QVERIFY(TestPictures::writeBytes(path, {}));
    } else if (kind == "cut BMP") {
        QVERIFY(TestPictures::write(path, "BMP"));
        // A BMP file header is 14 bytes and the info header follows it, so 20 bytes ends inside
        // the headers.
        QVERIFY(QFile::resize(path, 20));
    } else if (kind == "cut JPEG") {
        QVERIFY(TestPictures::write(path, "JPEG"));
        QVERIFY(QFile::resize(path, 4));
    } else if (kind.startsWith("JPEG scan: ")) {
        QVERIFY(TestPictures::write(path, "JPEG"));
        QByteArray bytes = TestPictures::readBytes(path);
        // The entropy-coded data starts after the start-of-scan marker and its header; a marker planted a few
        // bytes into it cuts the scan short, and what follows is no valid JPEG. (Data merely cut short or garbled
        // decodes, grey or noisy, like any damaged photo.)
        const qsizetype scan = bytes.indexOf("\xFF\xDA");
        QVERIFY(scan > 0 && scan + 4 < bytes.size());
        const qsizetype data = scan + 2 + (quint8(bytes[scan + 2]) << 8 | quint8(bytes[scan + 3]));
        // Keeps the planted marker clear of the file's last two bytes.
        QVERIFY(data + 8 < bytes.size() - 2);
        const QHash<QString, char> markers{{"SOF", char(0xC0)}, {"DHT", char(0xC4)}, {"SOS", char(0xDA)}};
        bytes[data + 4] = char(0xFF);
        // mid(11) drops "JPEG scan: ", leaving "SOF", "DHT" or "SOS".
        bytes[data + 5] = markers.value(kind.mid(11));
        QVERIFY(TestPictures::writeBytes(path, bytes));
        // The header still passes Picture::fromFile, so the refusal below can only come from
        // readPicture decoding the file.
        QVERIFY(Picture::fromFile(path, nullptr)); // the header still reads as a whole picture
    } else if (kind == "folder") {
        QVERIFY(QDir(dir.path()).mkdir("picture.jpg"));
    }
    std::unique_ptr<HeldOpenFile> holder;
#ifdef Q_OS_WIN
    if (kind == "held open") {
        QVERIFY(TestPictures::write(path, "JPEG"));
        holder = std::make_unique<HeldOpenFile>(path);
        QVERIFY(holder->isOpen());
    }
#else
    if (kind == "pipe")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == "device")
        QVERIFY(QFile::link("/dev/zero", path));
#endif
    QString error;
    const std::optional<Picture> read = LibraryCopy::readPicture(path, &error);
    QCOMPARE(bool(read), taken);
    // Every refusal must give a reason, and every accepted file must give none.
    QCOMPARE(error.isEmpty(), taken);
    if (holder) // the system's own reason
        QVERIFY2(error.contains(qt_error_string(WindowsErrors::sharingViolation)), qPrintable(error));
}

void TestLibraryCopy::copyWritesTheBytesUnderTheNameAndNothingElse_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("a plain name") << "sea.jpg";
    QTest::newRow("spaces") << "sea at  dusk .jpg";
#ifdef Q_OS_WIN // no Windows name holds a double quote
    QTest::newRow("single quotes") << "my 'blue' sea's.jpg";
#else
    QTest::newRow("quotes of both kinds") << "my \"blue\" sea's.jpg";
#endif
    QTest::newRow("letters beyond ASCII") << QStringLiteral("Ärger über Öl – 海.jpg");
    // A name shaped like the temporary files must still be written and kept as given.
    QTest::newRow("a name much like the temporary files") << "tapestrel-add-abcdef.jpg";
}

void TestLibraryCopy::copyWritesTheBytesUnderTheNameAndNothingElse()
{
    QFETCH(QString, name);
    QTemporaryDir source;
    QTemporaryDir library;
    QVERIFY(TestPictures::write(source.filePath("in.jpg"), "JPEG"));
    LibraryCopy copy(library.path());
    // The copy is whole, permissions and all, before it takes its name: nothing is done by name after the move,
    // where a link put in its place would lead it elsewhere.
    QFile::Permissions waiting;
    // Records the waiting copy's permissions at the moment the hook runs, just before the move.
    copy.beforeMove = [&](const QString&) { waiting = waitingCopyPermissions(library.path()); };
    const LibraryCopy::Result result = copy.copyIn(picture(source.filePath("in.jpg")), name);
    QCOMPARE(result.outcome, LibraryCopy::Outcome::Copied);
    // Equal to the final permissions, so nothing changed them by name after the move.
    QCOMPARE(waiting, QFileInfo(library.filePath(name)).permissions());
    QCOMPARE(result.target, library.filePath(name));
    // The named picture is the only entry, so no temporary file is left.
    QCOMPARE(TestPictures::entriesOf(library.path()), QStringList{name});
    QCOMPARE(TestPictures::readBytes(library.filePath(name)), TestPictures::readBytes(source.filePath("in.jpg")));
    // Shown in the list like a picture put there by hand, and others may read it as they may those.
    QVERIFY(!QFileInfo(library.filePath(name)).isHidden());
    QVERIFY(QFileInfo(library.filePath(name)).permissions().testFlag(QFile::ReadOther));
}

void TestLibraryCopy::aNameTakenBeforeTheMoveIsNeverReplaced_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("another file appears") << "file";
#ifndef Q_OS_WIN // QFile::link makes a shortcut there, a file of another name
    QTest::newRow("a link that leads nowhere appears") << "dangling link";
    QTest::newRow("a link to someone else's file appears") << "link";
#endif
    QTest::newRow("a folder appears") << "folder";
}

void TestLibraryCopy::aNameTakenBeforeTheMoveIsNeverReplaced()
{
    QFETCH(QString, what);
    QTemporaryDir source;
    QTemporaryDir library;
    QTemporaryDir elsewhere;
    // A file outside the library with owner-only access. Its bytes and permissions are checked at
    // the end for any write made through a link.
    const QString victim = elsewhere.filePath("someone else's.jpg");
    QVERIFY(TestPictures::write(source.filePath("sea.jpg"), "JPEG"));
    QVERIFY(TestPictures::writeBytes(victim, "someone else's picture"));
    QVERIFY(QFile::setPermissions(victim, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser));
    const QFile::Permissions victimPermissions = QFileInfo(victim).permissions();
    LibraryCopy copy(library.path());
    QString seen;
    // The hook gets the final path and fills it just before the move, so the move finds the name
    // taken.
    copy.beforeMove = [&](const QString& target) {
        seen = target;
        QVERIFY(!QFileInfo::exists(target));
        // The complete copy waits off the list under a temporary name, on every system.
        QCOMPARE(PictureLibrary::listFolder(library.path()), QStringList());
        QVERIFY(TestPictures::entriesOf(library.path()).size() <= 1);
        if (what == "file")
            QVERIFY(TestPictures::writeBytes(target, "someone else's picture"));
        else if (what == "dangling link")
            QVERIFY(QFile::link(library.filePath("elsewhere.jpg"), target));
        else if (what == "link")
            QVERIFY(QFile::link(victim, target));
        else
            QVERIFY(QDir().mkdir(target));
    };
    const LibraryCopy::Result result = copy.copyIn(picture(source.filePath("sea.jpg")), "sea.jpg");
    QCOMPARE(seen, library.filePath("sea.jpg"));
    // The name taken in between is reported, not replaced.
    QCOMPARE(result.outcome, LibraryCopy::Outcome::NameInUse);
    // Only what the hook planted remains, so the waiting copy was removed.
    QCOMPARE(TestPictures::entriesOf(library.path()), QStringList{"sea.jpg"});
    if (what == "file")
        QCOMPARE(TestPictures::readBytes(library.filePath("sea.jpg")), QByteArray("someone else's picture"));
    else if (what == "dangling link")
        QCOMPARE(QFileInfo(library.filePath("sea.jpg")).symLinkTarget(), library.filePath("elsewhere.jpg"));
    else if (what == "link")
        QCOMPARE(QFileInfo(library.filePath("sea.jpg")).symLinkTarget(), victim);
    else
        QVERIFY(QFileInfo(library.filePath("sea.jpg")).isDir());
    // Whatever a link there leads to is left as it was, its permissions too.
    QCOMPARE(TestPictures::readBytes(victim), QByteArray("someone else's picture"));
    QCOMPARE(QFileInfo(victim).permissions(), victimPermissions);
    // The dangling link's target was never created, so nothing was written through it.
    QVERIFY(!QFileInfo::exists(library.filePath("elsewhere.jpg")));
}

void TestLibraryCopy::aFailedCopyLeavesNothingBehind_data()
{
    QTest::addColumn<QString>("failure");
#ifndef Q_OS_WIN // private mounts are Linux's
    QTest::newRow("the disk is full") << "full";
    QTest::newRow("the library folder is read-only") << "read-only";
#endif
    QTest::newRow("a file stands where the library folder should be") << "file";
}

void TestLibraryCopy::aFailedCopyLeavesNothingBehind()
{
    QFETCH(QString, failure);
    QTemporaryDir source;
    QTemporaryDir top;
    QVERIFY(TestPictures::write(source.filePath("sea.jpg"), "JPEG", QColor(10, 200, 30), 400, 300));
    const Picture sea = picture(source.filePath("sea.jpg"));
    const QString library = top.filePath("Images");
    QVERIFY(QDir(top.path()).mkdir("Images"));
    // kept.jpg must survive a failed copy. In the "file" row, the folder is replaced below, and
    // `before` is taken after that.
    QVERIFY(TestPictures::write(library + "/kept.jpg", "JPEG"));

    QString why;
    [[maybe_unused]] bool mounted = false;
#ifndef Q_OS_WIN
    if (failure == "full") {
        // A private tmpfs over the library, sized by the 64 * 1024 argument. When no mount can be
        // made, the reason in why goes to TAPESTREL_SKIP_ONLY_IF_ASKED.
        mounted = PrivateMounts::fullTmpfs(library, 64 * 1024, &why);
        if (!mounted)
            TAPESTREL_SKIP_ONLY_IF_ASKED("mount-namespace", why);
    } else if (failure == "read-only") {
        mounted = PrivateMounts::bindReadOnly(library, &why);
        if (!mounted)
            TAPESTREL_SKIP_ONLY_IF_ASKED("mount-namespace", why);
    } else
#endif
    {
        QVERIFY(QDir(library).removeRecursively());
        // A regular file now stands at the library's path, so no copy can be made inside it.
        QVERIFY(TestPictures::writeBytes(library, "not a folder"));
    }
    // Unmounts on every exit, including a failing check's early return, so later rows do not run
    // inside the mount.
    const auto unmount = qScopeGuard([&] {
#ifndef Q_OS_WIN
        if (mounted)
            PrivateMounts::unmount(library, &why);
#endif
    });
    const QStringList before = TestPictures::entriesOf(library);

    LibraryCopy copy(library);
    bool moved = false;
    // The hook must never run: each of these failures happens before the copy is complete.
    copy.beforeMove = [&](const QString&) { moved = true; };
    const LibraryCopy::Result result = copy.copyIn(sea, "sea.jpg");
    QCOMPARE(result.outcome, LibraryCopy::Outcome::Failed);
    QVERIFY(!result.message.isEmpty());
    QVERIFY(!moved);
    QCOMPARE(TestPictures::entriesOf(library), before);
    if (failure == "file")
        QCOMPARE(TestPictures::readBytes(library), QByteArray("not a folder"));
}

void TestLibraryCopy::sweepRemovesOnlyItsOwnOldLeftovers()
{
    QTemporaryDir library;
    // Two days back, old enough for the sweep. The fresh entry keeps the current time.
    const QDateTime old = QDateTime::currentDateTime().addDays(-2);
    struct Entry {
        const char* name;
        bool old;
        bool stays;
    };
    // Only the first entry is removed: an old file named ".tapestrel-add-" plus six letters or
    // digits. The fresh twin, the wrong lengths, the dot inside "ab.jpg", the other hidden name
    // and the name without the leading dot all stay.
    const Entry entries[] = {
        {".tapestrel-add-Ab12cD", true, false}, // a copy cut short two days ago
        {".tapestrel-add-Zz9yX8", false, true}, // a copy that may still be going on
        {".tapestrel-add-notours.jpg", true, true},
        {".tapestrel-add-abc", true, true},
        {".tapestrel-add-ab.jpg", true, true}, // as long as ours, but not of its letters
        {".hidden.jpg", true, true},
        {"tapestrel-add-Ab12cD", true, true},
        {"sea.jpg", true, true},
    };
    for (const Entry& entry : entries) {
        const QString path = library.filePath(QString::fromLatin1(entry.name));
        QVERIFY(TestPictures::writeBytes(path, "x"));
        if (entry.old) {
            QFile file(path);
            // The modification time is set through the opened file after it is written.
            QVERIFY(file.open(QIODevice::ReadWrite) && file.setFileTime(old, QFileDevice::FileModificationTime));
        }
    }
    // A LibraryCopy made just for the sweep. Nothing else in the library is touched.
    LibraryCopy(library.path()).sweepLeftovers();
    for (const Entry& entry : entries)
        QVERIFY2(QFileInfo::exists(library.filePath(QString::fromLatin1(entry.name))) == entry.stays, entry.name);
}

QTEST_GUILESS_MAIN(TestLibraryCopy)
#include "tst_LibraryCopy.moc"
