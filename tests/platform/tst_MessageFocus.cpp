// A message box hands the keyboard back to the window it came from, on a real X server with a real window manager
// (openbox), answered from the keyboard as a user answers it.
#include "XTools.h"

#include "ui/dialogs/QtDialogs.h"
#include "ui/widgets/WindowSystem.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <memory>

class TestMessageFocus : public QObject {
    Q_OBJECT
private slots:
    void theKeyboardGoesBackToTheWindowTheBoxCameFrom_data();
    void theKeyboardGoesBackToTheWindowTheBoxCameFrom();
};

void TestMessageFocus::theKeyboardGoesBackToTheWindowTheBoxCameFrom_data()
{
    QTest::addColumn<bool>("tool");           // a tool window, as the timer settings and About are
    QTest::addColumn<bool>("mainShown");      // the main window stays on screen beside it
    QTest::addColumn<bool>("ownedByTheMain"); // the settings are the main window's; About is a window of its own
    QTest::addColumn<bool>("inTaskBar");
    // openbox hands the keyboard back to no tool window that skips the task bar: with the main window hidden it
    // gives it to nobody, with the main window shown to the main window.
    QTest::newRow("the timer settings in the hidden main window's place, in the task bar")
        << true << false << true << true;
    QTest::newRow("About in the hidden main window's place, in the task bar") << true << false << false << true;
    QTest::newRow("a tool window out of the task bar, with the main window hidden") << true << false << true << false;
    QTest::newRow("About out of the task bar beside the main window (opened from the tray, the window back)")
        << true << true << false << false;
    QTest::newRow("the main window itself") << false << true << false << true;
}

void TestMessageFocus::theKeyboardGoesBackToTheWindowTheBoxCameFrom()
{
    QFETCH(bool, tool);
    QFETCH(bool, mainShown);
    QFETCH(bool, ownedByTheMain);
    QFETCH(bool, inTaskBar);
    QWidget main;
    main.resize(300, 200);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    std::unique_ptr<QWidget> owned;
    QWidget* window = &main;
    if (tool) {
        owned = std::make_unique<QWidget>(ownedByTheMain ? &main : nullptr,
                                          Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                              Qt::WindowCloseButtonHint);
        window = owned.get();
        // Shown and then hidden, as the program's main window is while the others stand in for it.
        if (!mainShown)
            main.hide();
    }
    auto* box = new QLineEdit(window); // what the keyboard goes on typing into
    box->show();
    window->resize(300, 200);
    window->winId();
    setInTaskBar(*window, inTaskBar);
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    setInTaskBar(*window, inTaskBar);
    QTRY_COMPARE_WITH_TIMEOUT(XTools::activeWindow(), window->winId(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(XTools::taskBar(window->winId()).startsWith("in the task bar"), inTaskBar, 5000);
    box->setFocus();

    // The box is answered with Enter once the window manager has given it the keyboard.
    bool answered = false;
    QTimer answer;
    answer.setInterval(50);
    connect(&answer, &QTimer::timeout, this, [&] {
        auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (answered || !shown || XTools::activeWindow() != shown->winId())
            return;
        answered = true;
        XTools::key({"Return"});
    });
    answer.start();
    QtDialogs qtDialogs;
    Dialogs& dialogs = qtDialogs;
    QCOMPARE(dialogs.message(box, "Please enter an integer between 0 and 60", "Integer only!", Dialogs::Icon::None),
             Dialogs::Answer::Ok);
    answer.stop();
    QVERIFY(answered);

    QTRY_COMPARE_WITH_TIMEOUT(XTools::activeWindow(), window->winId(), 5000);
    // And typing goes on there.
    XTools::key({"4", "2"});
    QTRY_COMPARE_WITH_TIMEOUT(box->text(), QString("42"), 5000);
}

QTEST_MAIN(TestMessageFocus)
#include "tst_MessageFocus.moc"
