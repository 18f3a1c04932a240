// The preferences window: opened from the tray menu and the main window's own menu, it edits the core's settings.
#include "MainFormFixture.h"

#include "core/app/SessionStart.h"
#include "ui/preferences/PreferencesLinks.h"
#include "ui/preferences/PreferencesWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

class TestPreferences : public QObject {
    Q_OBJECT
private slots:
    void theTrayMenuOpensItOnTheSettingsOfNow();
    void okKeepsTheChoiceCancelLeavesIt_data();
    void okKeepsTheChoiceCancelLeavesIt();
    void aRightClickOnTheWindowOffersIt();
};

void TestPreferences::theTrayMenuOpensItOnTheSettingsOfNow()
{
    // Each test builds its own fixture, so no settings, window or session entry carry over from
    // one test to the next.
    MainFormFixture f;
    f.form->start();
    // The settings are copied, changed and handed back before the window is opened, so the check
    // on everyPictureOnce below shows that the window reads the core's settings at the time it
    // opens.
    Settings settings = f.core->settings();
    settings.schedule.everyPictureOnce = true;
    f.core->changeSettings(settings);
    // The window is reached through the same action that both menus trigger, and it must exist and
    // be visible once that action has run.
    f.form->preferencesAction->trigger();
    PreferencesWindow* window = f.form->preferences().window();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), QString("Tapestrel Preferences"));
    QVERIFY(window->everyPictureOnce->isChecked());
    QCOMPARE(window->everyPictureOnce->text(), QString("At random, show every picture once before any repeats"));
    // The text is checked against the session-start object's own wording and also against a fixed
    // sentence for each platform, so both have to agree.
    QCOMPARE(window->startWithSession->text(), f.sessionStart.choiceText());
#ifdef Q_OS_WIN
    QCOMPARE(window->startWithSession->text(), QString("Start Tapestrel when Windows starts"));
#else
    QCOMPARE(window->startWithSession->text(), QString("Start Tapestrel when I log in"));
#endif
    // Over the main window, which stays as it is.
    QVERIFY(f.form->isVisible());
    // The window counts as placed over the main window when its frame's centre lies inside the
    // main window's frame.
    QVERIFY(f.form->frameGeometry().contains(window->frameGeometry().center()));
    QVERIFY(window->windowFlags() & Qt::Tool);
}

// Each row gives a way to leave the window and says whether the two changes should be in force
// afterwards. Ok and Enter keep them, while Cancel, Esc and the close box drop them.
void TestPreferences::okKeepsTheChoiceCancelLeavesIt_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("kept");
    QTest::newRow("Ok") << "Ok" << true;
    QTest::newRow("Enter") << "Enter" << true;
    QTest::newRow("Cancel") << "Cancel" << false;
    QTest::newRow("Esc") << "Esc" << false;
    QTest::newRow("the close box") << "close" << false;
}

void TestPreferences::okKeepsTheChoiceCancelLeavesIt()
{
    QFETCH(QString, how);
    QFETCH(bool, kept);
    MainFormFixture f;
    f.form->start();
    // open() returns the window by reference, and the same object is checked again after the
    // second open() below.
    PreferencesWindow& window = f.form->preferences().open();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!window.everyPictureOnce->isChecked());
    QVERIFY(!window.startWithSession->isChecked()); // off until the user turns it on
    // The key sequence that follows depends on focus starting here, and on Tab moving next to
    // everyPictureOnce.
    QVERIFY(window.startWithSession->hasFocus());
    QTest::keyClick(window.startWithSession, Qt::Key_Space);
    QTest::keyClick(window.startWithSession, Qt::Key_Tab);
    QTest::keyClick(window.everyPictureOnce, Qt::Key_Space);
    QVERIFY(window.everyPictureOnce->isChecked() && window.startWithSession->isChecked());
    // Return is sent to a checkbox, not to the OK button, and still keeps the changes.
    if (how == "Ok")
        QTest::mouseClick(window.okButton, Qt::LeftButton);
    else if (how == "Enter")
        QTest::keyClick(window.everyPictureOnce, Qt::Key_Return);
    else if (how == "Cancel")
        QTest::mouseClick(window.cancelButton, Qt::LeftButton);
    else if (how == "Esc")
        QTest::keyClick(window.everyPictureOnce, Qt::Key_Escape);
    else
        window.close();
    QVERIFY(!window.isVisible());
    QCOMPARE(f.core->settings().schedule.everyPictureOnce, kept);
    // The session's own entry (in the test's settings folder) is there only when confirmed.
    QCOMPARE(f.sessionStart.isOn(), kept);
    // None of the five ways of leaving shows a dialog.
    QVERIFY(f.dialogs.shown.isEmpty());
    // Opened again, it shows what is in force; turned off again, the entry goes.
    f.form->preferences().open();
    QCOMPARE(window.everyPictureOnce->isChecked(), kept);
    QCOMPARE(window.startWithSession->isChecked(), kept);
    // In the Cancel, Esc and close rows the entry was never made, so this also checks that turning
    // it off when it is already off leaves no entry.
    window.startWithSession->setChecked(false);
    QTest::mouseClick(window.okButton, Qt::LeftButton);
    QVERIFY(!f.sessionStart.isOn());
}

void TestPreferences::aRightClickOnTheWindowOffersIt()
{
    MainFormFixture f;
    f.form->start();
    // The window has to be on screen before the context event, because the menu is placed at
    // global coordinates.
    QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
    QStringList offered;
    // The menu runs its own loop: it is read and answered from there.
    QTimer::singleShot(200, this, [&offered, &f] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (const QAction* action : menu->actions())
            offered << action->text();
        menu->close();
        f.form->preferencesAction->trigger();
    });
    // The point is 10 pixels in from the right edge at half the height, which keeps it inside the
    // form.
    const QPoint where(f.form->width() - 10, f.form->height() / 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, where, f.form->mapToGlobal(where));
    // sendEvent returns only after the menu's loop ends, so by the next line the lambda has filled
    // offered.
    QApplication::sendEvent(f.form.get(), &event);
    QCOMPARE(offered, QStringList{"&Preferences..."});
    // QTRY_VERIFY keeps polling, because the action is triggered from inside the timer and the
    // window may appear after sendEvent has returned.
    QTRY_VERIFY(f.form->preferences().window() && f.form->preferences().window()->isVisible());
}

QTEST_MAIN(TestPreferences)
#include "tst_Preferences.moc"
