// Minimizing where the desktop has no notification area: a session bus and a window manager, but no tray host.
#include "MainFormFixture.h"
#include "XTools.h"

#include "tray/Tray.h"

#include <QSystemTrayIcon>
#include <QTest>

class TestTrayNoHost : public QObject {
    Q_OBJECT
private slots:
    void minimizingLeavesTheWindowInTheTaskBar_data();
    void minimizingLeavesTheWindowInTheTaskBar();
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
    f.form->start();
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
    QVERIFY(!f.services.module.TrayIcon->isVisible());

    // And it comes back as any minimized window does.
    XTools::run("xdotool", {"windowactivate", QString::number(f.form->winId())});
    QTRY_COMPARE_WITH_TIMEOUT(XTools::wmState(f.form->winId()), QString("Normal"), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!f.form->isMinimized(), 5000);
    QVERIFY(f.form->isVisible());
}

QTEST_MAIN(TestTrayNoHost)
#include "tst_TrayNoHost.moc"
