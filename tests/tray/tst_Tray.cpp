// The notification-area icon on a real X server with a real XEmbed tray host (trayer) and window manager (openbox).
#include "MainFormFixture.h"
#include "TestPictures.h"
#include "XTools.h"

#include "ui/about/AboutLinks.h"
#include "ui/about/frmAbout.h"
#include "ui/library/PictureList.h"
#include "ui/main_window/SchedulerController.h"
#include "ui/scheduler/frmTimer.h"
#include "ui/tray/Tray.h"
#include "ui/widgets/PressableLabel.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

namespace {

struct TrayFixture : MainFormFixture {
    TrayFixture()
    {
        if (!startAndFollow() || !QTest::qWaitForWindowExposed(form.get(), 15000))
            qWarning("the main window was not shown");
    }
    QSystemTrayIcon* icon() const { return form->tray().icon(); }
};

QPoint iconCentre(const QSystemTrayIcon* icon)
{
    const QRect docked = icon->geometry();
    return docked.center();
}

// Minimizes the way the scheduler's "Ok (Minimize)" does, and waits until the window manager has let go of the
// window and the icon is docked.
bool minimizeToTray(TrayFixture& f)
{
    f.form->showMinimized();
    return QTest::qWaitFor([&] { return !f.form->isVisible(); }, 5000) &&
           QTest::qWaitFor([&] { return XTools::wmState(f.form->winId()) == "Withdrawn"; }, 5000) &&
           QTest::qWaitFor([&] { return f.icon()->geometry().width() > 0 && f.icon()->geometry().x() > 0; }, 5000);
}

// Counts the times the window it watches is shown.
struct ShowCounter : QObject {
    int count = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

bool openMenu(TrayFixture& f)
{
    XTools::click(iconCentre(f.icon()), 3);
    return QTest::qWaitFor([&] { return f.form->mnuPopUp->isVisible(); }, 5000);
}

void chooseFromMenu(TrayFixture& f, QAction* action)
{
    QMenu* menu = f.form->mnuPopUp;
    XTools::click(menu->mapToGlobal(menu->actionGeometry(action).center()), 1);
}

} // namespace

class TestTray : public QObject {
    Q_OBJECT
private slots:
    void minimizingPutsTheWindowInTheTray_data();
    void minimizingPutsTheWindowInTheTray();
    void clicksOnTheIcon_data();
    void clicksOnTheIcon();
    void showTapestrelFromTheMenuRestores();
    void exitFromTheMenuEndsTheProgramAndLeavesNoIcon();
    void aboutFromTheMenuKeepsTheWindowInTheTray_data();
    void aboutFromTheMenuKeepsTheWindowInTheTray();
    void startUpThatFailedBeforeTheIconMinimizesToTheTaskBar();
    void startedInTheTrayOnlyTheIconShows_data();
    void startedInTheTrayOnlyTheIconShows();
    void startedInTheTrayAfterAFailedStartUpTheWindowShows();
    void openMessageBoxKeepsTheWindowInTheTaskBar();
    void aSecondStartBringsTheProgramForward();
    void settingsBroughtUpInTheTrayReturnWithoutAStaleIcon();
    void minimizedSettingsOrAboutGoToTheTrayAndComeBack_data();
    void minimizedSettingsOrAboutGoToTheTrayAndComeBack();
    void settingsOrAboutHaveATaskBarButtonWhileTheMainWindowIsHidden_data();
    void settingsOrAboutHaveATaskBarButtonWhileTheMainWindowIsHidden();
    void aboutBesideTheMainWindowStaysOutOfTheTaskBar();
};

void TestTray::minimizingPutsTheWindowInTheTray_data()
{
    QTest::addColumn<bool>("byWindowManager");
    QTest::newRow("the window's minimize button") << true;
    QTest::newRow("Ok (Minimize), which minimizes from the program") << false;
}

void TestTray::minimizingPutsTheWindowInTheTray()
{
    QFETCH(bool, byWindowManager);
    TrayFixture f;
    QVERIFY(QSystemTrayIcon::isSystemTrayAvailable());
    QVERIFY(f.icon());
    QVERIFY(!f.form->tray().statusNotifierHost()); // trayer docks XEmbed icons
    QVERIFY(!f.icon()->isVisible());
    QCOMPARE(XTools::trayerIcons(), 0);

    if (byWindowManager)
        XTools::minimize(f.form->winId());
    else
        f.form->showMinimized();
    QTRY_VERIFY_WITH_TIMEOUT(!f.form->isVisible(), 5000);
    QVERIFY(f.icon()->isVisible());
    QCOMPARE(f.icon()->toolTip(), QString("Tapestrel"));
    QCOMPARE(f.icon()->icon().pixmap(32).toImage(), f.form->windowIcon().pixmap(32).toImage());
    QTRY_COMPARE_WITH_TIMEOUT(XTools::trayerIcons(), 1, 5000);
    QCOMPARE(XTools::wmState(f.form->winId()), QString("Withdrawn")); // gone from the task bar too
}

void TestTray::clicksOnTheIcon_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("restores");
    QTest::addColumn<bool>("opensMenu");
    QTest::newRow("a left double click restores the window and removes the icon") << 1 << 2 << true << false;
    QTest::newRow("a single left click changes nothing") << 1 << 1 << false << false;
    QTest::newRow("a right click opens the menu") << 3 << 1 << false << true;
}

void TestTray::clicksOnTheIcon()
{
    QFETCH(int, button);
    QFETCH(int, count);
    QFETCH(bool, restores);
    QFETCH(bool, opensMenu);
    TrayFixture f;
    QVERIFY(minimizeToTray(f));

    XTools::click(iconCentre(f.icon()), button, count);
    if (restores) {
        QTRY_VERIFY_WITH_TIMEOUT(f.form->isVisible(), 5000);
        QVERIFY(!f.form->isMinimized());
        QCOMPARE(f.form->windowState(), Qt::WindowNoState);
        QTRY_COMPARE_WITH_TIMEOUT(XTools::wmState(f.form->winId()), QString("Normal"), 5000);
        QVERIFY(!f.icon()->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(XTools::trayerIcons(), 0, 5000);
        return;
    }
    if (opensMenu) {
        QTRY_VERIFY_WITH_TIMEOUT(f.form->mnuPopUp->isVisible(), 5000);
        QStringList items;
        for (const QAction* action : f.form->mnuPopUp->actions())
            items << (action->isSeparator() ? QString("-") : action->text());
        QCOMPARE(items, (QStringList{"&Show Tapestrel", "&About", "&Preferences...", "-", "E&xit"}));
        f.form->mnuPopUp->hide();
    }
    // Longer than any double-click interval: nothing more is coming.
    QTest::qWait(2 * QApplication::doubleClickInterval());
    QVERIFY(!f.form->isVisible());
    QVERIFY(f.icon()->isVisible());
    QCOMPARE(XTools::trayerIcons(), 1);
}

void TestTray::showTapestrelFromTheMenuRestores()
{
    TrayFixture f;
    QVERIFY(minimizeToTray(f));
    QVERIFY(openMenu(f));
    chooseFromMenu(f, f.form->mnuShow);
    QTRY_VERIFY_WITH_TIMEOUT(f.form->isVisible(), 5000);
    QCOMPARE(f.form->windowState(), Qt::WindowNoState);
    QTRY_COMPARE_WITH_TIMEOUT(XTools::wmState(f.form->winId()), QString("Normal"), 5000);
    QVERIFY(!f.icon()->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(XTools::trayerIcons(), 0, 5000);

    // And the way back works again.
    QVERIFY(minimizeToTray(f));
    QTRY_COMPARE_WITH_TIMEOUT(XTools::trayerIcons(), 1, 5000);
}

void TestTray::exitFromTheMenuEndsTheProgramAndLeavesNoIcon()
{
    TrayFixture f;
    QVERIFY(QDir().mkpath(f.images()));
    QVERIFY(TestPictures::writeBytes(f.images() + "/sea.jpg", "x"));
    f.core->library().refresh();
    QSignalSpy quit(f.core.get(), &AppCore::quitting);
    QVERIFY(minimizeToTray(f));
    QTRY_COMPARE_WITH_TIMEOUT(XTools::trayerIcons(), 1, 5000);
    QVERIFY(openMenu(f));
    chooseFromMenu(f, f.form->mnuExit);
    QTRY_COMPARE_WITH_TIMEOUT(quit.size(), 1, 5000);
    QCOMPARE(TestPictures::readBytes(f.path("wallppr.txt")), QByteArray("sea.jpg\r\n"));
    QVERIFY(!f.icon()->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(XTools::trayerIcons(), 0, 5000);
}

void TestTray::aboutFromTheMenuKeepsTheWindowInTheTray_data()
{
    QTest::addColumn<QString>("closer");
    QTest::newRow("Done") << "Done";
    QTest::newRow("Esc") << "Esc";
    QTest::newRow("the close box") << "close";
}

void TestTray::aboutFromTheMenuKeepsTheWindowInTheTray()
{
    QFETCH(QString, closer);
    TrayFixture f;
    QVERIFY(minimizeToTray(f));
    QVERIFY(openMenu(f));
    chooseFromMenu(f, f.form->aboutAction);
    QTRY_VERIFY_WITH_TIMEOUT(f.form->aboutLinks().about(), 5000);
    QPointer<frmAbout> about = f.form->aboutLinks().about();
    QVERIFY(QTest::qWaitForWindowExposed(about, 15000));
    QVERIFY(!f.form->isVisible());
    QVERIFY(f.icon()->isVisible());

    if (closer == "Done")
        XTools::click(about->cmdOK->mapToGlobal(about->cmdOK->rect().center()), 1);
    else if (closer == "Esc")
        QTest::keyClick(about->cmdOK, Qt::Key_Escape);
    else
        about->close();
    QTRY_VERIFY_WITH_TIMEOUT(!about, 5000);
    // Back as it was: still in the tray, the icon there to bring it back, not a window shown beside a stale icon.
    QTest::qWait(200);
    QVERIFY(!f.form->isVisible());
    QVERIFY(f.icon()->isVisible());
    QCOMPARE(XTools::trayerIcons(), 1);
    XTools::click(iconCentre(f.icon()), 1, 2);
    QTRY_VERIFY_WITH_TIMEOUT(f.form->isVisible(), 5000);
}

void TestTray::startUpThatFailedBeforeTheIconMinimizesToTheTaskBar()
{
    MainFormFixture f;
    QVERIFY(TestPictures::writeBytes(f.path("Images"), "a file where the library folder should be"));
    f.form->start();
    QCOMPARE(f.dialogs.shown.size(), 1);
    QVERIFY(QTest::qWaitForWindowExposed(f.form.get(), 15000));
    QVERIFY(!f.form->tray().icon());
    f.form->showMinimized();
    // No icon could lead back to a hidden window: it stays in the task bar.
    QTRY_COMPARE_WITH_TIMEOUT(XTools::wmState(f.form->winId()), QString("Iconic"), 5000);
    QTest::qWait(200);
    QVERIFY(f.form->isVisible());
    QVERIFY(f.form->isMinimized());
    QCOMPARE(XTools::trayerIcons(), 0);
}

void TestTray::startedInTheTrayOnlyTheIconShows_data()
{
    QTest::addColumn<QString>("comesOut");
    QTest::newRow("by a double click on the icon") << "double click";
    QTest::newRow("by a second start") << "second start";
}

void TestTray::startedInTheTrayOnlyTheIconShows()
{
    QFETCH(QString, comesOut);
    MainFormFixture f;
    QVERIFY(QDir().mkpath(f.images()));
    QVERIFY(TestPictures::write(f.services.folders.entryPath("a.bmp"), "BMP", Qt::red));
    QSignalSpy firstFrame(f.form.get(), &MainForm::firstFrameShown);
    ShowCounter shows;
    f.form->installEventFilter(&shows);
    f.form->start(MainForm::Opening::InTray);
    QSystemTrayIcon* icon = f.form->tray().icon();
    QVERIFY(icon);
    QVERIFY(icon->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(XTools::trayerIcons(), 1, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(icon->geometry().width() > 0 && icon->geometry().x() > 0, 5000);
    // What waits for the first frame did not wait for one that never comes: the library follows its folder.
    QTRY_COMPARE_WITH_TIMEOUT(firstFrame.size(), 1, 5000);
    QVERIFY(TestPictures::write(f.services.folders.entryPath("b.bmp"), "BMP", Qt::blue));
    QTRY_COMPARE_WITH_TIMEOUT(f.core->entries(), (QStringList{"a.bmp", "b.bmp"}), 5000);
    // The window was never shown, not even for a moment.
    QVERIFY(!f.form->isVisible());
    QCOMPARE(shows.count, 0);
    QVERIFY(f.dialogs.shown.isEmpty());

    if (comesOut == "double click")
        XTools::click(iconCentre(icon), 1, 2);
    else
        f.form->tray().bringToFront();
    QTRY_VERIFY_WITH_TIMEOUT(f.form->isVisible(), 5000);
    QVERIFY(QTest::qWaitForWindowExposed(f.form.get(), 15000));
    QCOMPARE(f.form->windowState(), Qt::WindowNoState);
    QTRY_COMPARE_WITH_TIMEOUT(XTools::wmState(f.form->winId()), QString("Normal"), 5000);
    QVERIFY(!icon->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(XTools::trayerIcons(), 0, 5000);
    QCOMPARE(firstFrame.size(), 1);
    QCOMPARE(f.form->lstPic->entries(), (QStringList{"a.bmp", "b.bmp"}));

    // And to the tray and back as any start.
    f.form->showMinimized();
    QTRY_VERIFY_WITH_TIMEOUT(!f.form->isVisible(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(XTools::trayerIcons(), 1, 5000);
}

void TestTray::startedInTheTrayAfterAFailedStartUpTheWindowShows()
{
    // The start-up's message is for someone to read, and the window is the way on from it.
    MainFormFixture f;
    QVERIFY(TestPictures::writeBytes(f.path("Images"), "a file where the library folder should be"));
    f.form->start(MainForm::Opening::InTray);
    QCOMPARE(f.dialogs.shown.size(), 1);
    QVERIFY(QTest::qWaitForWindowExposed(f.form.get(), 15000));
    QVERIFY(!f.form->tray().icon());
    QTest::qWait(300);
    QCOMPARE(XTools::trayerIcons(), 0);
}

void TestTray::openMessageBoxKeepsTheWindowInTheTaskBar()
{
    TrayFixture f;
    QMessageBox box(QMessageBox::Warning, "Tapestrel", "Something to answer", QMessageBox::Ok, f.form.get());
    box.open();
    QVERIFY(QTest::qWaitForWindowExposed(&box, 15000));
    XTools::minimize(f.form->winId());
    QTRY_COMPARE_WITH_TIMEOUT(XTools::wmState(f.form->winId()), QString("Iconic"), 5000);
    QTest::qWait(300);
    QVERIFY(f.form->isVisible());
    QVERIFY(!f.icon()->isVisible());

    // Answered, the box is out of the way: the next minimize goes to the tray.
    XTools::run("xdotool", {"windowactivate", QString::number(f.form->winId())});
    QTRY_VERIFY_WITH_TIMEOUT(!f.form->isMinimized(), 5000);
    box.accept();
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QVERIFY(minimizeToTray(f));
}

void TestTray::aSecondStartBringsTheProgramForward()
{
    TrayFixture f;
    // From the tray: the window comes back and the icon goes.
    QVERIFY(minimizeToTray(f));
    f.form->tray().bringToFront();
    QTRY_VERIFY_WITH_TIMEOUT(f.form->isVisible(), 5000);
    QVERIFY(!f.icon()->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(XTools::wmState(f.form->winId()), QString("Normal"), 5000);

    // Behind the About window: About comes forward, and the main window waits for it to close.
    QTest::mouseClick(f.form->ImageAbout, Qt::LeftButton);
    QPointer<frmAbout> about = f.form->aboutLinks().about();
    QVERIFY(about);
    QVERIFY(!f.form->isVisible());
    f.form->tray().bringToFront();
    QTRY_VERIFY_WITH_TIMEOUT(about->isActiveWindow(), 5000);
    QVERIFY(!f.form->isVisible());
    QTest::mouseClick(about->cmdOK, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!about, 5000);
    QVERIFY(f.form->isVisible());
}

void TestTray::settingsBroughtUpInTheTrayReturnWithoutAStaleIcon()
{
    TrayFixture f;
    QVERIFY(TestPictures::write(f.services.folders.entryPath("a.bmp"), "BMP", Qt::red));
    f.core->library().refresh();
    // The timer runs, but the user took the tick off "Timer Wallpaper Change" before going to the tray: the next
    // change ticks it again, which brings up the settings while the icon is in the tray.
    QTest::mouseClick(f.form->chkRnd, Qt::LeftButton, {}, QPoint(8, f.form->chkRnd->height() / 2));
    frmTimer& settings = f.form->scheduler().settingsWindow();
    QTest::mouseClick(settings.cmdOK, Qt::LeftButton);
    QTest::mouseClick(f.form->cmdOK, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!f.form->isVisible(), 5000);
    f.form->tray().restore();
    QTRY_VERIFY_WITH_TIMEOUT(f.form->isVisible(), 5000);
    QTest::mouseClick(f.form->chkRnd, Qt::LeftButton, {}, QPoint(8, f.form->chkRnd->height() / 2));
    QVERIFY(!f.form->chkRnd->isChecked());
    QVERIFY(minimizeToTray(f));

    f.clock.advance(600);
    f.core->checkNow();
    QVERIFY(settings.isVisible());
    QVERIFY(!f.form->isVisible());
    QTest::mouseClick(settings.cmdOK, Qt::LeftButton);
    // The main window is back, so the icon that would bring it back goes.
    QTRY_VERIFY_WITH_TIMEOUT(f.form->isVisible(), 5000);
    QVERIFY(!f.icon()->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(XTools::trayerIcons(), 0, 5000);
}

void TestTray::minimizedSettingsOrAboutGoToTheTrayAndComeBack_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("back");
    QTest::newRow("the settings window, by a double click on the icon") << "frmTimer" << "double click";
    QTest::newRow("the About window, by a double click on the icon") << "frmAbout" << "double click";
    QTest::newRow("the settings window, by a second start") << "frmTimer" << "second start";
    QTest::newRow("the About window, by \"&Show Tapestrel\"") << "frmAbout" << "menu";
    QTest::newRow("the About window, opened again from the icon's menu") << "frmAbout" << "About";
}

void TestTray::minimizedSettingsOrAboutGoToTheTrayAndComeBack()
{
    QFETCH(QString, window);
    QFETCH(QString, back);
    TrayFixture f;
    QPointer<QWidget> standIn;
    QPushButton* closer = nullptr;
    if (window == "frmTimer") {
        QTest::mouseClick(f.form->chkRnd, Qt::LeftButton, {}, QPoint(8, f.form->chkRnd->height() / 2));
        standIn = &f.form->scheduler().settingsWindow();
        closer = f.form->scheduler().settingsWindow().cmdCancel;
    } else {
        QTest::mouseClick(f.form->ImageAbout, Qt::LeftButton);
        standIn = f.form->aboutLinks().about();
        closer = f.form->aboutLinks().about()->cmdOK;
    }
    QVERIFY(standIn);
    QVERIFY(QTest::qWaitForWindowExposed(standIn, 15000));
    QVERIFY(!f.form->isVisible());

    // Minimized by the window manager, which offers it although the window asks for no minimize button.
    XTools::minimize(standIn->winId());
    QTRY_VERIFY_WITH_TIMEOUT(!standIn->isVisible(), 5000);
    QVERIFY(f.icon()->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(XTools::trayerIcons(), 1, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(XTools::wmState(standIn->winId()), QString("Withdrawn"), 5000);
    QVERIFY(!f.form->isVisible());

    if (back == "double click") {
        QTRY_VERIFY_WITH_TIMEOUT(f.icon()->geometry().width() > 0 && f.icon()->geometry().x() > 0, 5000);
        XTools::click(iconCentre(f.icon()), 1, 2);
    } else if (back == "second start") {
        f.form->tray().bringToFront();
    } else if (back == "menu") {
        f.form->mnuShow->trigger();
    } else {
        f.form->aboutAction->trigger();
    }
    // The window that went to the tray comes back as it was; the main window still waits for it.
    QTRY_VERIFY_WITH_TIMEOUT(standIn->isVisible(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(XTools::wmState(standIn->winId()), QString("Normal"), 5000);
    // In front as the window manager and the keyboard see it. (Qt's own isActiveWindow() lags now and then after a
    // window comes back from hidden and minimized, though the keyboard reaches it.)
    QTRY_COMPARE_WITH_TIMEOUT(XTools::activeWindow(), standIn->winId(), 5000);
    QCOMPARE(standIn->windowState(), Qt::WindowNoState);
    QVERIFY(!f.icon()->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(XTools::trayerIcons(), 0, 5000);
    QVERIFY(!f.form->isVisible());
    // In the task bar again, as every time it shows in the hidden main window's place.
    QTRY_COMPARE_WITH_TIMEOUT(XTools::taskBar(standIn->winId()), QString("in the task bar"), 5000);

    QTest::mouseClick(closer, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(f.form->isVisible(), 5000);
    QVERIFY(!f.icon()->isVisible());
}

void TestTray::settingsOrAboutHaveATaskBarButtonWhileTheMainWindowIsHidden_data()
{
    QTest::addColumn<QString>("opening");
    QTest::newRow("the settings window, from \"Timer Wallpaper Change\"") << "settings";
    QTest::newRow("the About window, from its icon") << "About icon";
    QTest::newRow("the About window, from the icon's menu with the main window in the tray") << "menu";
}

void TestTray::settingsOrAboutHaveATaskBarButtonWhileTheMainWindowIsHidden()
{
    QFETCH(QString, opening);
    TrayFixture f;
    QCOMPARE(XTools::taskBar(f.form->winId()), QString("in the task bar"));
    QPointer<QWidget> standIn;
    QPushButton* closer = nullptr;
    if (opening == "settings") {
        QTest::mouseClick(f.form->chkRnd, Qt::LeftButton, {}, QPoint(8, f.form->chkRnd->height() / 2));
        standIn = &f.form->scheduler().settingsWindow();
        closer = f.form->scheduler().settingsWindow().cmdCancel;
    } else {
        if (opening == "About icon") {
            QTest::mouseClick(f.form->ImageAbout, Qt::LeftButton);
        } else {
            QVERIFY(minimizeToTray(f));
            QVERIFY(openMenu(f));
            chooseFromMenu(f, f.form->aboutAction);
            QTRY_VERIFY_WITH_TIMEOUT(f.form->aboutLinks().about(), 5000);
        }
        standIn = f.form->aboutLinks().about();
        closer = f.form->aboutLinks().about()->cmdOK;
    }
    QVERIFY(standIn);
    QVERIFY(QTest::qWaitForWindowExposed(standIn, 15000));
    QVERIFY(!f.form->isVisible());
    // The program's one window on screen: not marked to skip the task bar, nor as belonging to the hidden one.
    QTRY_COMPARE_WITH_TIMEOUT(XTools::taskBar(standIn->winId()), QString("in the task bar"), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(XTools::wmState(standIn->winId()), QString("Normal"), 5000);
    XTools::click(closer->mapToGlobal(closer->rect().center()), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!standIn || !standIn->isVisible(), 5000);
}

void TestTray::aboutBesideTheMainWindowStaysOutOfTheTaskBar()
{
    TrayFixture f;
    QVERIFY(minimizeToTray(f));
    QVERIFY(openMenu(f));
    chooseFromMenu(f, f.form->aboutAction);
    QTRY_VERIFY_WITH_TIMEOUT(f.form->aboutLinks().about(), 5000);
    QPointer<frmAbout> about = f.form->aboutLinks().about();
    QVERIFY(QTest::qWaitForWindowExposed(about, 15000));
    QTRY_COMPARE_WITH_TIMEOUT(XTools::taskBar(about->winId()), QString("in the task bar"), 5000);

    // The main window back from the tray: it has the button, About steps out of the task bar.
    XTools::click(iconCentre(f.icon()), 1, 2);
    QTRY_VERIFY_WITH_TIMEOUT(f.form->isVisible(), 5000);
    QVERIFY(about->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(XTools::taskBar(about->winId()), QString("skips the task bar"), 5000);
    QCOMPARE(XTools::taskBar(f.form->winId()), QString("in the task bar"));

    // The main window to the tray again: About is all there is on screen, and back in the task bar.
    QVERIFY(minimizeToTray(f));
    QVERIFY(about->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(XTools::taskBar(about->winId()), QString("in the task bar"), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(XTools::wmState(about->winId()), QString("Normal"), 5000);
    about->close();
    QTRY_VERIFY_WITH_TIMEOUT(!about, 5000);
}

QTEST_MAIN(TestTray)
#include "tst_Tray.moc"
