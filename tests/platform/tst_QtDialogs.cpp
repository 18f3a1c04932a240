/*
 * Drives the program's own file-open dialog from QtDialogs over a temporary folder of placeholder
 * files, and reads back what its list shows and which filter its type list names. openFile does
 * not return while the dialog is up, so each test first queues a zero-delay timer. Its lambda runs
 * once the dialog is open, finds it as the active modal widget, looks at it and rejects it, which
 * makes openFile return no file. What the lambda gathered is compared only after openFile has
 * returned.
 */
#include "ui/dialogs/QtDialogs.h"

#include "core/library/PictureFormats.h"

#include "TestPictures.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QListView>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The program's own file-open dialog, as the user sees it.
class TestQtDialogs : public QObject {
    Q_OBJECT
private slots:
    void picturesShowWhateverTheCaseOfTheirNames();
    void eachFilterShowsItsPictures_data();
    void eachFilterShowsItsPictures();
};

// Three pictures with upper-, lower- and mixed-case extensions, matched against lower-case
// patterns, plus a text file: all three pictures must be listed and notes.txt left out.
void TestQtDialogs::picturesShowWhateverTheCaseOfTheirNames()
{
    QTemporaryDir dir;
    for (const char* name : {"IMG_0001.JPG", "sea.jpg", "Scan.BMP", "notes.txt"})
        QVERIFY(TestPictures::writeBytes(dir.filePath(name), "x"));
    QStringList listed;
    QString shownFilter;
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->setDirectory(dir.path());
        auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
        QVERIFY(view);
        // The list fills in some time after the folder is set, so the count is waited for; only
        // then are its three rows read.
        QTRY_COMPARE(view->model()->rowCount(view->rootIndex()), 3);
        for (int row = 0; row < 3; ++row)
            listed << view->model()->index(row, 0, view->rootIndex()).data().toString();
        // The expected text stops before the patterns, so the dialog is expected to name its
        // filters without them.
        shownFilter = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))->currentText();
        dialog->reject();
    });
    QtDialogs dialogs;
    const std::optional<QString> chosen =
        dialogs.openFile(nullptr, "The Tapestrel - Add Image File",
                         {"Supported Picture Files (JPEG, BMP, GIF) (*.jpg *.bmp *.gif)"});
    QVERIFY(!chosen);
    // Sorting makes the check independent of the view's order; the sort is case-sensitive, so
    // capitals come first: IMG_0001.JPG, Scan.BMP, sea.jpg.
    listed.sort();
    QCOMPARE(listed, (QStringList{"IMG_0001.JPG", "Scan.BMP", "sea.jpg"}));
    QCOMPARE(shownFilter, QString("Supported Picture Files (JPEG, BMP, GIF)"));
}

void TestQtDialogs::eachFilterShowsItsPictures_data()
{
    QTest::addColumn<int>("chosen"); // the filter the user picks; -1 leaves the one the dialog opens with
    QTest::addColumn<QString>("shownFilter");
    QTest::addColumn<QStringList>("listed");
    // Every JPEG extension the folder holds (.JPG, .jpg, .jpeg, .jpe, .jfif) plus the BMP, in the
    // order the test sorts them; no GIF file is written.
    const QStringList classic{"IMG_0001.JPG", "Scan.BMP", "old.jpe", "photo.jpeg", "sea.jpg", "sunset.jfif"};
    QTest::newRow("the dialog opens on the JPEG, BMP and GIF filter, JPEG under every name it goes by")
        << -1 << "Supported Picture Files (JPEG, BMP, GIF)" << classic;
    // Index 1 is the second filter; logo.svg and notes.txt show under neither.
    QTest::newRow("All Pictures adds PNG, WebP and TIFF")
        << 1 << "All Pictures"
        << QStringList{"IMG_0001.JPG", "Photo.WEBP", "Scan.BMP", "old.jpe", "photo.jpeg", "scan.tif", "sea.jpg",
                       "shot.png", "sunset.jfif"};
}

void TestQtDialogs::eachFilterShowsItsPictures()
{
    QFETCH(int, chosen);
    QFETCH(QString, shownFilter);
    QFETCH(QStringList, listed);
    QTemporaryDir dir;
    for (const char* name : {"IMG_0001.JPG", "sea.jpg", "Scan.BMP", "shot.png", "Photo.WEBP", "scan.tif", "photo.jpeg",
                             "old.jpe", "sunset.jfif", "logo.svg", "notes.txt"})
        QVERIFY(TestPictures::writeBytes(dir.filePath(name), "x"));
    QStringList seen;
    QString seenFilter;
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        const auto close = qScopeGuard([dialog] { dialog->reject(); }); // a failed check must not leave it open
        dialog->setDirectory(dir.path());
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        QVERIFY(types);
        // The filters come from the installed formats, which must give exactly these two.
        QCOMPARE(types->count(), 2);
        if (chosen >= 0) {
            // As a pick in the list does (activated, which a programmatic change of index does not send).
            types->setCurrentIndex(chosen);
            emit types->activated(chosen);
        }
        auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
        QVERIFY(view);
        QTRY_COMPARE(view->model()->rowCount(view->rootIndex()), listed.size());
        // The filter applies a moment after it changed; a wrong list shows by then.
        QTest::qWait(200);
        // Reads as many rows as the view has after the pause, not the expected count, so an extra
        // row shows up as a mismatch.
        for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
            seen << view->model()->index(row, 0, view->rootIndex()).data().toString();
        seenFilter = types->currentText();
    });
    QtDialogs dialogs;
    QVERIFY(!dialogs.openFile(nullptr, "The Tapestrel - Add Image File", PictureFormats::installed().dialogFilters()));
    seen.sort();
    QCOMPARE(seen, listed);
    QCOMPARE(seenFilter, shownFilter);
}

QTEST_MAIN(TestQtDialogs)
#include "tst_QtDialogs.moc"
