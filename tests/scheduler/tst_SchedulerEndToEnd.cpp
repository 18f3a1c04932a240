#include "MainFormFixture.h"
#include "TestPictures.h"

#include "ui/main_window/SchedulerController.h"
#include "ui/scheduler/frmTimer.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

QColor wallpaperColour(const MainFormFixture& f)
{
    const QImage bitmap(f.services.folders.bitmapPath());
    return bitmap.isNull() ? QColor() : bitmap.pixelColor(bitmap.width() * 3 / 4, bitmap.height() * 3 / 4);
}

// Empties a box the way a user can past its key filter, then types the digits.
void retype(QLineEdit* box, const QString& digits)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 3, box->height() / 2));
    for (int n = 0; n < 2; ++n)
        QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, digits);
}

} // namespace

// The whole way, on a real X server with a window manager: the box, the settings, both "Ok"s, and the wallpaper
// changing by itself as the clock moves on.
class TestSchedulerEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void theWallpaperChangesOnItsOwnEveryTwoSeconds();
};

void TestSchedulerEndToEnd::theWallpaperChangesOnItsOwnEveryTwoSeconds()
{
    MainFormFixture f;
    QVERIFY(QDir().mkpath(f.images()));
    QVERIFY(TestPictures::write(f.images() + "/1 red.bmp", "BMP", QColor(220, 20, 20)));
    QVERIFY(TestPictures::write(f.images() + "/2 blue.bmp", "BMP", QColor(20, 20, 220)));
    f.form->start();
    QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
    frmTimer& settings = f.form->scheduler().settingsWindow();

    QTest::mouseClick(f.form->chkRnd, Qt::LeftButton, {}, QPoint(8, f.form->chkRnd->height() / 2));
    QVERIFY(QTest::qWaitForWindowExposed(&settings));
    QTRY_VERIFY(!f.form->isVisible());
    retype(settings.txtChange2, "0");
    retype(settings.txtChange, "2");
    QCOMPARE(settings.txtChange2->text(), QString("0"));
    QCOMPARE(settings.txtChange->text(), QString("2"));
    QTest::mouseClick(settings.cmdOK, Qt::LeftButton);
    QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
    QVERIFY(!settings.isVisible());

    QTest::mouseClick(f.form->cmdOK, Qt::LeftButton);
    QTRY_VERIFY(f.form->windowState() & Qt::WindowMinimized);
    QVERIFY(f.desktop.applied.isEmpty());

    // The timer wakes by itself when the change is due; the test only moves the clock.
    f.clock.advance(2);
    QTRY_COMPARE_WITH_TIMEOUT(f.desktop.applied.size(), 1, 5000);
    QCOMPARE(f.desktop.applied[0], f.services.folders.bitmapPath());
    QCOMPARE(wallpaperColour(f), QColor(220, 20, 20));
    QCOMPARE(f.form->txtLoad->text(), QDir::toNativeSeparators(f.images() + "/1 red.bmp"));

    f.clock.advance(2);
    QTRY_COMPARE_WITH_TIMEOUT(f.desktop.applied.size(), 2, 5000);
    QCOMPARE(wallpaperColour(f), QColor(20, 20, 220));
    QCOMPARE(f.form->txtLoad->text(), QDir::toNativeSeparators(f.images() + "/2 blue.bmp"));
    QVERIFY(f.dialogs.shown.isEmpty());
}

QTEST_MAIN(TestSchedulerEndToEnd)
#include "tst_SchedulerEndToEnd.moc"
