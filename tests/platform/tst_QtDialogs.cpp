#include "platform/QtDialogs.h"

#include "TestPictures.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The program's own file-open dialog, as the user sees it.
class TestQtDialogs : public QObject {
    Q_OBJECT
private slots:
    void picturesShowWhateverTheCaseOfTheirNames();
};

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
        QTRY_COMPARE(view->model()->rowCount(view->rootIndex()), 3);
        for (int row = 0; row < 3; ++row)
            listed << view->model()->index(row, 0, view->rootIndex()).data().toString();
        shownFilter = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))->currentText();
        dialog->reject();
    });
    QtDialogs dialogs;
    const std::optional<QString> chosen =
        dialogs.openFile(nullptr, "The Tapestrel - Add Image File",
                         {"Supported Picture Files (JPEG, BMP, GIF) (*.jpg *.bmp *.gif)"});
    QVERIFY(!chosen);
    listed.sort();
    QCOMPARE(listed, (QStringList{"IMG_0001.JPG", "Scan.BMP", "sea.jpg"}));
    QCOMPARE(shownFilter, QString("Supported Picture Files (JPEG, BMP, GIF)"));
}

QTEST_MAIN(TestQtDialogs)
#include "tst_QtDialogs.moc"
