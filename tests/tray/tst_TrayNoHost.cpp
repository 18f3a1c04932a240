// Minimizing where the desktop has no notification area: a session bus and a window manager, but no tray host.
#include "MainFormFixture.h"
#include "XTools.h"

#include "ui/about/AboutLinks.h"
#include "ui/about/frmAbout.h"
#include "ui/main_window/SchedulerController.h"
#include "ui/scheduler/frmTimer.h"
#include "ui/tray/Tray.h"
#include "ui/widgets/PressableLabel.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWindow>

class TestTrayNoHost : public QObject {
    Q_OBJECT
private slots:
    void minimizingLeavesTheWindowInTheTaskBar_data();
    void minimizingLeavesTheWindowInTheTaskBar();
    void minimizedSettingsOrAboutComeStraightBack_data();
    void minimizedSettingsOrAboutComeStraightBack();
    void startedInTheTrayTheWindowShowsOnceNoneCame();
};

void TestTrayNoHost::minimizingLeavesTheWindowInTheTaskBar_data()
{
    QTest::addColumn<bool>("byWindowManager");
    QTest::newRow("the window's minimize button") << true;
    QTest::newRow("Ok (Minimize), which minimizes from the program") << false;
}

void TestTrayNoHost::minimizingLeavesTheWindowInTheTaskBar()
{
    QFETCH(bool, byWindowManager);
    MainFormFixture f;
    QVERIFY(f.startAndFollow());
    QVERIFY(QTest::qWaitForWindowExposed(f.form.get(), 15000));
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    QVERIFY(!f.form->tray().statusNotifierHost()); // a session bus alone is no StatusNotifierItem host

    if (byWindowManager)
        XTools::minimize(f.form->winId());
    else
        f.form->showMinimized();
    QTRY_COMPARE_WITH_TIMEOUT(XTools::wmState(f.form->winId()), QString("Iconic"), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(f.form->isMinimized(), 5000);
    // Hidden, it could never be found again: it stays a minimized window the task bar shows.
    QTest::qWait(300);
    QVERIFY(f.form->isVisible());
    QCOMPARE(XTools::wmState(f.form->winId()), QString("Iconic"));
    QVERIFY(!f.form->tray().icon()->isVisible());

    // And it comes back as any minimized window does.
    XTools::run("xdotool", {"windowactivate", QString::number(f.form->winId())});
    QTRY_COMPARE_WITH_TIMEOUT(XTools::wmState(f.form->winId()), QString("Normal"), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!f.form->isMinimized(), 5000);
    QVERIFY(f.form->isVisible());
}

void TestTrayNoHost::minimizedSettingsOrAboutComeStraightBack_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("the settings window") << "frmTimer";
    QTest::newRow("the About window") << "frmAbout";
}

void TestTrayNoHost::minimizedSettingsOrAboutComeStraightBack()
{
    QFETCH(QString, window);
    MainFormFixture f;
    QVERIFY(f.startAndFollow());
    QVERIFY(QTest::qWaitForWindowExposed(f.form.get(), 15000));
    QPointer<QWidget> standIn;
    if (window == "frmTimer") {
        QTest::mouseClick(f.form->chkRnd, Qt::LeftButton, {}, QPoint(8, f.form->chkRnd->height() / 2));
        standIn = &f.form->scheduler().settingsWindow();
    } else {
        QTest::mouseClick(f.form->ImageAbout, Qt::LeftButton);
        standIn = f.form->aboutLinks().about();
    }
    QVERIFY(standIn);
    QVERIFY(QTest::qWaitForWindowExposed(standIn, 15000));
    QVERIFY(!f.form->isVisible());

    // The window manager offers minimize even so. Out of the task bar and with no tray to go to, a minimized window
    // could never be found again: it comes straight back.
    QSignalSpy states(standIn->windowHandle(), &QWindow::windowStateChanged);
    XTools::minimize(standIn->winId());
    QTRY_VERIFY_WITH_TIMEOUT(states.contains(QVariantList{QVariant::fromValue(Qt::WindowMinimized)}), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(XTools::wmState(standIn->winId()), QString("Normal"), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!standIn->isMinimized(), 5000);
    QTest::qWait(300);
    QVERIFY(standIn->isVisible());
    QCOMPARE(XTools::wmState(standIn->winId()), QString("Normal"));
    QVERIFY(!f.form->isVisible());
    QVERIFY(!f.form->tray().icon()->isVisible());
}

void TestTrayNoHost::startedInTheTrayTheWindowShowsOnceNoneCame()
{
    MainFormFixture f;
    QElapsedTimer waited;
    waited.start();
    f.form->start(MainForm::Opening::InTray);
    // A notification area starting along with the session is waited for, a while.
    QTest::qWait(Tray::hostWaitMs / 2);
    QVERIFY(!f.form->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(f.form->isVisible(), Tray::hostWaitMs + 5000);
    QVERIFY(waited.elapsed() >= Tray::hostWaitMs);
    QVERIFY(QTest::qWaitForWindowExposed(f.form.get(), 15000));
    QCOMPARE(XTools::wmState(f.form->winId()), QString("Normal"));
    QVERIFY(f.form->tray().icon());
    QVERIFY(!f.form->tray().icon()->isVisible());
    QVERIFY(f.dialogs.shown.isEmpty());
}

QTEST_MAIN(TestTrayNoHost)
#include "tst_TrayNoHost.moc"
