/*
 * Drives the main window's add and delete flows end to end against a real library folder on disk,
 * with every file chooser and message box answered from queues in the fixture's scripted dialogs.
 * Each test builds a Library fixture, then enqueues a chosen path or an answer. It then sets a
 * flow going by a click, a direct LibraryFlows call, a core addFile call or a drag-and-drop event.
 * Finally it checks the recorded dialogs, the folder's entries, the preview bytes, the load text
 * box and the picture list. Full or read-only library folders are staged through private mounts,
 * and TAPESTREL_SKIP_ONLY_IF_ASKED takes over when a mount cannot be made.
 */
#include "MainFormFixture.h"
#include "PrivateMounts.h"
#include "TestPictures.h"
#include "TestSkips.h"

#include "ui/library/PictureList.h"
#include "ui/main_window/LibraryFlows.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The exact first filter the add dialog must offer; the cancel test compares it character for
// character.
const QString filter =
    QStringLiteral("Supported Picture Files (JPEG, BMP, GIF) (*.jpg *.jpeg *.jpe *.jfif *.bmp *.gif)");

// Expected text of the name-in-use box, built around the bare file name so the library, outside,
// folder, race and drop cases all share it.
QString inUseText(const QString& bare)
{
    return "There is already IMAGE File with this name: --> " + bare +
           " <-- Please Re-Name your IMAGE file before importing it into The Tapestrel. This is done to avoid image "
           "file override!";
}

QString inUseTitle(const QString& bare)
{
    return "The Tapestrel - IMAGE File Name is already in USE: " + bare;
}

// A started window over a library holding `names` (JPEG pictures), with a folder of pictures to add beside it.
struct Library : MainFormFixture {
    // A folder apart from the library that holds the pictures to be added; it is removed with the
    // fixture.
    QTemporaryDir outside;
    // The pictures are written before start() so the started window already lists them and shows
    // one.
    explicit Library(const QStringList& names = {})
    {
        QDir().mkpath(images());
        for (const QString& name : names)
            TestPictures::write(images() + u'/' + name, "JPEG", QColor(20, 20, 200));
        form->start();
    }
    // Writes a picture into the outside folder and returns its full path, ready to enqueue or
    // drop; its default colour differs from the library pictures' colour, so their bytes differ
    // even in the same format.
    QString add(const QString& name, const char* format = "JPEG", QColor colour = QColor(200, 100, 50))
    {
        const QString path = outside.filePath(name);
        TestPictures::write(path, format, colour);
        return path;
    }
    // The bytes of the picture the core currently holds; comparing them before and after an action
    // tells whether the preview changed.
    QByteArray previewBytes() const { return core->currentPicture().bytes(); }
};

} // namespace

// Adding and deleting pictures through the main window, answered through the scripted dialogs.
class TestLibraryFlows : public QObject {
    Q_OBJECT
private slots:
    void cancellingTheDialogChangesAndShowsNothing();
    void aGoodAddCopiesShowsAndLists_data();
    void aGoodAddCopiesShowsAndLists();
    void aNameInUseIsRefusedWithItsMessage_data();
    void aNameInUseIsRefusedWithItsMessage();
    void aNameTakenDuringTheCopyIsNeverReplaced();
    void whatIsNotAPictureIsRefusedBeforeAnyCopy_data();
    void whatIsNotAPictureIsRefusedBeforeAnyCopy();
    void aCopyThatFailsSaysSoAndLeavesNothing_data();
    void aCopyThatFailsSaysSoAndLeavesNothing();
    void deleteAsksAndActs_data();
    void deleteAsksAndActs();
    void deletingThePictureOnShowKeepsThePreview();
    void droppedFilesAreAddedOneByOneByTheSameRules();
    void dragsWithoutLocalFilesAreRefused();
};

void TestLibraryFlows::cancellingTheDialogChangesAndShowsNothing()
{
    Library f({"kept.jpg"});
    const QByteArray before = f.previewBytes();
    // An empty answer stands for the user closing the chooser without picking a file.
    f.dialogs.files.enqueue(std::nullopt);
    QTest::mouseClick(f.form->cmdAddImg, Qt::LeftButton);

    QCOMPARE(f.dialogs.fileRequests.size(), 1);
    QCOMPARE(f.dialogs.fileRequests[0].title, QString("The Tapestrel - Add Image File"));
    // The program's own filter first, which the dialog selects, then every picture it takes.
    QCOMPARE(f.dialogs.fileRequests[0].filters.size(), 2);
    QCOMPARE(f.dialogs.fileRequests[0].filters[0], filter);
    // The second filter must reach past the first one's JPEG, BMP and GIF, e.g. to PNG, WebP and
    // TIFF.
    for (const char* pattern : {"*.jpg", "*.png", "*.webp", "*.tif"})
        QVERIFY(f.dialogs.fileRequests[0].filters[1].contains(QLatin1String(pattern)));
    QVERIFY(f.dialogs.shown.isEmpty());
    QCOMPARE(TestPictures::entriesOf(f.images()), QStringList{"kept.jpg"});
    QCOMPARE(f.previewBytes(), before);
    // A cancelled choice leaves no path in the load box.
    QCOMPARE(f.form->txtLoad->text(), QString());
}

// Rows cover quotes, spaces, letters beyond ASCII, a case-only difference and formats beyond the
// first filter; byPreviewClick tests the preview as a second way into the same add.
void TestLibraryFlows::aGoodAddCopiesShowsAndLists_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<bool>("byPreviewClick");
    QTest::newRow("a JPEG through Add Picture") << "sea.jpg" << QByteArray("JPEG") << false;
    QTest::newRow("a BMP through a click on the preview") << "lake.bmp" << QByteArray("BMP") << true;
    QTest::newRow("a GIF with spaces and quotes in its name")
        << "my \"blue\" sea 'at' dusk.gif" << QByteArray("GIF") << false;
    QTest::newRow("a name with letters beyond ASCII")
        << QStringLiteral("Ärger über Öl – 海.jpg") << QByteArray("JPEG") << true;
    // The test's temporary folder keeps case apart, so KEPT.JPG is a new name beside kept.jpg.
    QTest::newRow("a name that differs from a library picture only in case (case matters here)")
        << "KEPT.JPG" << QByteArray("JPEG") << false;
    QTest::newRow("a PNG screenshot") << "screenshot.png" << QByteArray("PNG") << false;
    QTest::newRow("a WebP download by a click on the preview") << "download.webp" << QByteArray("WEBP") << true;
}

void TestLibraryFlows::aGoodAddCopiesShowsAndLists()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    QFETCH(bool, byPreviewClick);
    Library f({"kept.jpg", "zebra.jpg"});
    const QString sel = f.add(name, format.constData());
    f.dialogs.files.enqueue(sel);
    // The spy exists before the click so the signal sent during the add is counted.
    QSignalSpy added(f.core.get(), &AppCore::pictureAdded);
    if (byPreviewClick)
        QTest::mouseClick(f.form->preview, Qt::LeftButton);
    else
        QTest::mouseClick(f.form->cmdAddImg, Qt::LeftButton);

    QCOMPARE(f.dialogs.fileRequests.size(), 1);
    QVERIFY(f.dialogs.shown.isEmpty());
    QCOMPARE(added.size(), 1);
    // The library copy must match the source byte for byte, whatever the format.
    QCOMPARE(TestPictures::readBytes(f.images() + u'/' + name), TestPictures::readBytes(sel));
    QCOMPARE(TestPictures::entriesOf(f.images()).size(), 3); // nothing but the new picture came in
    QCOMPARE(f.previewBytes(), TestPictures::readBytes(sel));
    // The load box shows the chosen source path in native separators, not the library path.
    QCOMPARE(f.form->txtLoad->text(), QDir::toNativeSeparators(sel));
    QVERIFY(f.form->lstPic->entries().contains(name));
    // After the add, the new picture is the selected list entry.
    QCOMPARE(f.form->lstPic->entry(f.form->lstPic->selectedIndex()), name);
}

// Three ways a name can already be held in the library.
void TestLibraryFlows::aNameInUseIsRefusedWithItsMessage_data()
{
    QTest::addColumn<QString>("from");
    QTest::newRow("a picture chosen from the library itself") << "library";
    QTest::newRow("a picture elsewhere with a library picture's name") << "elsewhere";
    QTest::newRow("a name held in the library by a folder") << "folder";
}

void TestLibraryFlows::aNameInUseIsRefusedWithItsMessage()
{
    QFETCH(QString, from);
    Library f({"kept.jpg"});
    QString sel;
    QString bare = "kept.jpg";
    // The chosen file is the library's own kept.jpg, so the add would copy a file onto itself.
    if (from == "library") {
        sel = f.images() + "/kept.jpg";
    } else if (from == "elsewhere") {
        // A BMP under the same name, so the refusal rests on the name alone and not on the
        // content.
        sel = f.add("kept.jpg", "BMP");
    } else {
        // The name is held by a folder, and the chosen file is an ordinary JPEG named sea.jpg
        // outside.
        bare = "sea.jpg";
        QVERIFY(QDir(f.images()).mkdir(bare));
        sel = f.add(bare);
    }
    const QByteArray libraryBytes = TestPictures::readBytes(f.images() + "/kept.jpg");
    const QByteArray preview = f.previewBytes();
    const QStringList before = TestPictures::entriesOf(f.images());
    f.dialogs.files.enqueue(sel);
    // Calls the flow directly, skipping the button, since the button path is covered elsewhere.
    f.form->libraryFlows().AddImage();

    QCOMPARE(f.dialogs.shown.size(), 1);
    QCOMPARE(f.dialogs.shown[0].text, inUseText(bare));
    QCOMPARE(f.dialogs.shown[0].title, inUseTitle(bare));
    QCOMPARE(f.dialogs.shown[0].icon, Dialogs::Icon::Information);
    QCOMPARE(f.dialogs.shown[0].buttons, Dialogs::Buttons::Ok);
    // Nothing may change: the folder's entries, the library picture's bytes, the preview and the
    // empty load box.
    QCOMPARE(TestPictures::entriesOf(f.images()), before);
    QCOMPARE(TestPictures::readBytes(f.images() + "/kept.jpg"), libraryBytes);
    QCOMPARE(f.previewBytes(), preview);
    QCOMPARE(f.form->txtLoad->text(), QString());
}

void TestLibraryFlows::aNameTakenDuringTheCopyIsNeverReplaced()
{
    Library f({"kept.jpg"});
    const QString sel = f.add("sea.jpg");
    const QByteArray preview = f.previewBytes();
    // The hook runs just before the finished copy is moved onto its target; writing there stands
    // for another program taking the name after the earlier check had passed.
    f.core->copier().beforeMove = [](const QString& target) {
        TestPictures::writeBytes(target, "a picture saved there by someone else");
    };
    // The add must report failure after answering with the same name-in-use box as the early
    // check.
    QVERIFY(!f.ask(f.core->addFile(sel)));

    QCOMPARE(f.dialogs.shown.size(), 1);
    QCOMPARE(f.dialogs.shown[0].text, inUseText("sea.jpg"));
    QCOMPARE(f.dialogs.shown[0].title, inUseTitle("sea.jpg"));
    // The other writer's bytes survive, so the move never replaces an existing file.
    QCOMPARE(TestPictures::readBytes(f.images() + "/sea.jpg"), QByteArray("a picture saved there by someone else"));
    // Only the two names remain, so no leftover copy stays in the library.
    QCOMPARE(TestPictures::entriesOf(f.images()), (QStringList{"kept.jpg", "sea.jpg"}));
    QCOMPARE(f.previewBytes(), preview);
}

// Each row gives a path whose content or kind is no usable picture, or that names nothing at all.
void TestLibraryFlows::whatIsNotAPictureIsRefusedBeforeAnyCopy_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a text file named .jpg") << "text";
    QTest::newRow("an empty file") << "empty";
    QTest::newRow("an SVG drawing") << "svg";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a file that has gone") << "missing";
    QTest::newRow("a path that names no file") << "no name";
    QTest::newRow("a hidden file, which the list would never show") << "hidden";
}

void TestLibraryFlows::whatIsNotAPictureIsRefusedBeforeAnyCopy()
{
    QFETCH(QString, kind);
    Library f({"kept.jpg"});
    // The missing row never creates this path, so the chosen file does not exist.
    QString sel = f.outside.filePath("odd one.jpg");
    if (kind == "text")
        QVERIFY(TestPictures::writeBytes(sel, "not a picture\n"));
    else if (kind == "empty")
        QVERIFY(TestPictures::writeBytes(sel, {}));
    else if (kind == "svg")
        QVERIFY(TestPictures::writeBytes(sel, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"/>"));
    else if (kind == "folder")
        QVERIFY(QDir(f.outside.path()).mkdir("odd one.jpg"));
    else if (kind == "no name")
        sel = f.outside.path() + u'/';
    else if (kind == "hidden")
        sel = f.add(".odd one.jpg");
    const QByteArray preview = f.previewBytes();
    f.dialogs.files.enqueue(sel);
    f.form->libraryFlows().AddImage();

    QCOMPARE(f.dialogs.shown.size(), 1);
    QCOMPARE(f.dialogs.shown[0].icon, Dialogs::Icon::Warning);
    // The warning must quote the chosen path in native separators.
    QVERIFY2(f.dialogs.shown[0].text.contains(QDir::toNativeSeparators(sel)), qPrintable(f.dialogs.shown[0].text));
    QCOMPARE(TestPictures::entriesOf(f.images()), QStringList{"kept.jpg"});
    QCOMPARE(f.previewBytes(), preview);
    QCOMPARE(f.form->lstPic->entries(), QStringList{"kept.jpg"});
}

void TestLibraryFlows::aCopyThatFailsSaysSoAndLeavesNothing_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("the disk is full") << "full";
    QTest::newRow("the library folder is read-only") << "read-only";
}

void TestLibraryFlows::aCopyThatFailsSaysSoAndLeavesNothing()
{
    QFETCH(QString, failure);
    Library f({"kept.jpg"});
    const QString sel = f.add("sea.jpg");
    QString why;
    // Mounts either a full tmpfs or a read-only bind over the library folder; on failure, why
    // receives the reason.
    const bool mounted = failure == "full" ? PrivateMounts::fullTmpfs(f.images(), 64 * 1024, &why)
                                           : PrivateMounts::bindReadOnly(f.images(), &why);
    if (!mounted)
        TAPESTREL_SKIP_ONLY_IF_ASKED("mount-namespace", why);
    // The guard unmounts on every exit, including a failed QCOMPARE, so the folder is plain again
    // for cleanup and later tests.
    const auto unmount = qScopeGuard([&] { PrivateMounts::unmount(f.images(), &why); });
    // Read after mounting, because the mount changes what the folder shows; the list, loaded
    // before, still holds kept.jpg.
    const QStringList before = TestPictures::entriesOf(f.images());
    const QByteArray preview = f.previewBytes();
    QVERIFY(!f.ask(f.core->addFile(sel)));

    QCOMPARE(f.dialogs.shown.size(), 1);
    QCOMPARE(f.dialogs.shown[0].icon, Dialogs::Icon::Warning);
    const QString text = f.dialogs.shown[0].text;
    // The warning names both the source path and the library folder.
    QVERIFY2(text.contains(sel) && text.contains(QDir::toNativeSeparators(f.images())), qPrintable(text));
    QCOMPARE(TestPictures::entriesOf(f.images()), before);
    QCOMPARE(f.previewBytes(), preview);
    QCOMPARE(f.form->lstPic->entries(), QStringList{"kept.jpg"});
}

void TestLibraryFlows::deleteAsksAndActs_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("answer");
    // Titles of the boxes in the order shown; applicationTitle() comes from the fixture.
    QTest::addColumn<QStringList>("titles"); // of the boxes shown, in order
    QTest::addColumn<QStringList>("left");   // the library's files afterwards
    const QStringList two{"kept.jpg", "sea shore.jpg"};
    QTest::newRow("an empty library only says so")
        << QStringList{} << -1 << "" << QStringList{applicationTitle()} << QStringList{};
    QTest::newRow("entries but none selected: a message and no question")
        << two << -1 << "" << QStringList{applicationTitle()} << two;
    QTest::newRow("answered No: the file stays")
        << two << 1 << "No" << QStringList{"Deleting Image", "Tapestrel - Deletion was Cancelled"} << two;
    QTest::newRow("answered Yes: the file goes")
        << two << 1 << "Yes" << QStringList{"Deleting Image"} << QStringList{"kept.jpg"};
    // The answer text starts with Yes, which answers the question, and ends with read-only, which
    // triggers the mount.
    QTest::newRow("answered Yes but the library folder is read-only: the file stays")
        << two << 1 << "Yes, read-only" << QStringList{"Deleting Image", applicationTitle()} << two;
}

void TestLibraryFlows::deleteAsksAndActs()
{
    QFETCH(QStringList, files);
    QFETCH(int, selected);
    QFETCH(QString, answer);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, left);
    Library f(files);
    if (selected >= 0)
        f.form->lstPic->select(selected);
    const QByteArray preview = f.previewBytes();
    const QString loadText = f.form->txtLoad->text();
    // Rows without a question enqueue no answer, so an unexpected question would find the queue
    // empty.
    if (!answer.isEmpty())
        f.dialogs.answers.enqueue(answer.startsWith("Yes") ? Dialogs::Answer::Yes : Dialogs::Answer::No);
    QString why;
    const bool readOnly = answer.endsWith("read-only");
    if (readOnly && !PrivateMounts::bindReadOnly(f.images(), &why))
        TAPESTREL_SKIP_ONLY_IF_ASKED("mount-namespace", why);
    // The guard unmounts only when this row mounted.
    const auto unmount = qScopeGuard([&] {
        if (readOnly)
            PrivateMounts::unmount(f.images(), &why);
    });
    QTest::mouseClick(f.form->cmdDelete, Qt::LeftButton);

    QStringList shownTitles;
    for (const ScriptedDialogs::Shown& shown : f.dialogs.shown)
        shownTitles.append(shown.title);
    QCOMPARE(shownTitles, titles);
    // Every path through the delete must leave no override cursor behind.
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    QCOMPARE(TestPictures::entriesOf(f.images()), left);
    QCOMPARE(f.form->lstPic->entries(), left);
    // A delete never touches the preview or the load box, even when it succeeds.
    QCOMPARE(f.previewBytes(), preview);
    QCOMPARE(f.form->txtLoad->text(), loadText);

    // Every row expects at least one box, so once the titles match, shown[0] exists.
    const ScriptedDialogs::Shown& first = f.dialogs.shown[0];
    if (files.isEmpty()) {
        QCOMPARE(first.text, QString("No entry in Images File List yet"));
        QCOMPARE(first.icon, Dialogs::Icon::None);
        QCOMPARE(first.buttons, Dialogs::Buttons::Ok);
        QVERIFY(!first.overrideCursor); // the pointer never changed
        return;
    }
    if (selected < 0) {
        QCOMPARE(first.buttons, Dialogs::Buttons::Ok);
        QVERIFY(!first.overrideCursor);
        QVERIFY(first.text.contains("No picture is selected"));
        return;
    }
    const QString name = files[selected];
    QCOMPARE(first.text, "Are you sure that you want to remove this Image ? --> " + name);
    QCOMPARE(first.icon, Dialogs::Icon::Question);
    QCOMPARE(first.buttons, Dialogs::Buttons::YesNo);
    // The question was shown while the wait cursor was active; each record keeps the cursor at the
    // time it was shown.
    QCOMPARE(first.overrideCursor, std::optional<Qt::CursorShape>(Qt::WaitCursor));
    if (answer == "No") {
        QCOMPARE(f.dialogs.shown[1].text, QString("Image was not deleted!"));
        QCOMPARE(f.dialogs.shown[1].icon, Dialogs::Icon::Critical);
    } else if (readOnly) {
        QCOMPARE(f.dialogs.shown[1].icon, Dialogs::Icon::Warning);
        QVERIFY2(f.dialogs.shown[1].text.contains(QDir::toNativeSeparators(f.images() + u'/' + name)),
                 qPrintable(f.dialogs.shown[1].text));
        // A failed delete keeps the selection on the same entry.
        QCOMPARE(f.form->lstPic->selectedIndex(), selected);
    }
}

void TestLibraryFlows::deletingThePictureOnShowKeepsThePreview()
{
    Library f({"kept.jpg", "sea.jpg"});
    f.form->lstPic->select(1);
    // Selecting a list entry puts its bare name, not a full path, into the load box.
    QCOMPARE(f.form->txtLoad->text(), QString("sea.jpg"));
    const QByteArray shown = TestPictures::readBytes(f.images() + "/sea.jpg");
    QCOMPARE(f.previewBytes(), shown);
    // The pixmap's cache key identifies the image on show; the same key after the delete proves
    // the preview was not redrawn.
    const qint64 pixmap = f.form->preview->pixmap().cacheKey();
    f.dialogs.answers.enqueue(Dialogs::Answer::Yes);
    f.form->libraryFlows().deleteSelected();

    QVERIFY(!QFileInfo::exists(f.images() + "/sea.jpg"));
    QCOMPARE(f.form->lstPic->entries(), QStringList{"kept.jpg"});
    QCOMPARE(f.previewBytes(), shown);
    QCOMPARE(f.form->preview->pixmap().cacheKey(), pixmap);
    QCOMPARE(f.form->txtLoad->text(), QString("sea.jpg"));
}

void TestLibraryFlows::droppedFilesAreAddedOneByOneByTheSameRules()
{
    Library f({"kept.jpg"});
    const QString first = f.add("first picture.jpg");
    const QString taken = f.add("kept.jpg", "BMP");
    const QString notes = f.outside.filePath("notes.jpg");
    QVERIFY(TestPictures::writeBytes(notes, "shopping list"));
    const QString screenshot = f.add("screenshot.png", "PNG");
    const QString drawing = f.outside.filePath("logo.svg");
    QVERIFY(TestPictures::writeBytes(drawing, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"/>"));
    const QString last = f.add(QStringLiteral("último.gif"), "GIF", QColor(0, 180, 0));
    QMimeData data;
    // The mix is a good picture, a taken name, a remote URL, text named .jpg, a PNG, an SVG and a
    // GIF with a non-ASCII name; the remote URL is expected to be skipped silently, leaving three
    // boxes.
    data.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(taken), QUrl("https://example.org/web.jpg"),
                  QUrl::fromLocalFile(notes), QUrl::fromLocalFile(screenshot), QUrl::fromLocalFile(drawing),
                  QUrl::fromLocalFile(last)});

    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(f.form.get(), &enter);
    QVERIFY(enter.isAccepted());
    // Move is offered but the window takes the drag as a copy.
    QCOMPARE(enter.dropAction(), Qt::CopyAction);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(f.form.get(), &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(drop.dropAction(), Qt::CopyAction); // the files where they were stay there
    // Spins the event loop until three boxes are recorded, so adds carried out after sendEvent
    // returns are counted too.
    QTRY_COMPARE(f.dialogs.shown.size(), 3);

    QCOMPARE(f.dialogs.shown[0].text, inUseText("kept.jpg"));
    QCOMPARE(f.dialogs.shown[1].icon, Dialogs::Icon::Warning);
    QVERIFY(f.dialogs.shown[1].text.contains(notes));
    QCOMPARE(f.dialogs.shown[2].icon, Dialogs::Icon::Warning);
    QVERIFY(f.dialogs.shown[2].text.contains(drawing));
    // Drops never open the file chooser.
    QVERIFY(f.dialogs.fileRequests.isEmpty());
    QCOMPARE(TestPictures::entriesOf(f.images()), (QStringList{"first picture.jpg", "kept.jpg", "screenshot.png",
                                                               QStringLiteral("último.gif")}));
    QCOMPARE(TestPictures::readBytes(f.images() + "/first picture.jpg"), TestPictures::readBytes(first));
    QCOMPARE(TestPictures::readBytes(f.images() + "/screenshot.png"), TestPictures::readBytes(screenshot));
    // The sources stay in place, because the drop copies rather than moves.
    QVERIFY(QFileInfo::exists(first) && QFileInfo::exists(last));
    // The last good file in the drop order ends up in the preview and the load box.
    QCOMPARE(f.previewBytes(), TestPictures::readBytes(last));
    QCOMPARE(f.form->txtLoad->text(), last);
    // The list matches the folder after all the adds.
    QCOMPARE(f.form->lstPic->entries(), TestPictures::entriesOf(f.images()));
}

void TestLibraryFlows::dragsWithoutLocalFilesAreRefused()
{
    Library f({"kept.jpg"});
    QMimeData data;
    data.setUrls({QUrl("https://example.org/web.jpg")});
    // Text that looks like a local path must not count as a dropped file.
    data.setText("/some/path/sea.jpg");
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(f.form.get(), &enter);
    QVERIFY(!enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(f.form.get(), &drop);
    QVERIFY(!drop.isAccepted());
    // Lets queued work run, so a box posted late would still be seen before the check.
    QTest::qWait(0);
    QVERIFY(f.dialogs.shown.isEmpty());
    QCOMPARE(TestPictures::entriesOf(f.images()), QStringList{"kept.jpg"});
}

QTEST_MAIN(TestLibraryFlows)
#include "tst_LibraryFlows.moc"
