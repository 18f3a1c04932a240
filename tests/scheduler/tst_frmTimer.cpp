/*
 * Tests frmTimer, the timer settings window, one behaviour per slot, against a ManualClock whose
 * time the tests set or advance and a WatchingDialogs that answers message boxes from a script.
 * Every test builds its own Fixture, so no window state carries from one row or slot to the next.
 * Most tests show and activate the window first, because keys and focus go only to an active
 * window and the window's clocks run only while it is shown. Each slot with a _data twin reads its
 * rows through QFETCH. The helpers hiddenPart and showsWholeAt judge whether a time fits its box
 * from where the line edit draws its cursor at either end of the text.
 */
#include "Captions.h"
#include "ManualClock.h"
#include "ScriptedDialogs.h"

#include "ui/scheduler/frmTimer.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>

namespace {

// Records, for every message box, which box had the focus and what of it was selected at that moment.
struct WatchingDialogs final : Dialogs {
    // Does the answering and keeps the record of every box shown; this struct only adds the focus
    // snapshot taken just before.
    ScriptedDialogs script;
    // One entry per message: the object name of the focused QLineEdit, or an empty string when the
    // focus is on anything else.
    QStringList focusAtMessage;
    QStringList selectionAtMessage;
    // The snapshot is taken before delegating, so it records the focus and selection as they stood
    // when the window asked for the message, not after the scripted answer returns.
    Answer message(QWidget* parent, const QString& text, const QString& title, Icon icon, Buttons buttons) override
    {
        // qobject_cast yields null when no widget has the focus or it is not a line edit; both
        // lists then get an empty entry, which keeps them one-to-one with shown().
        const auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        focusAtMessage << (box ? box->objectName() : QString());
        selectionAtMessage << (box ? box->selectedText() : QString());
        return script.message(parent, text, title, icon, buttons);
    }
    // Passed straight through: file dialogs are not watched.
    std::optional<QString> openFile(QWidget* parent, const QString& title, const QStringList& filters) override
    {
        return script.openFile(parent, title, filters);
    }
    // Lets tests count and inspect the messages without reaching into script.
    const QList<ScriptedDialogs::Shown>& shown() const { return script.shown; }
};

// Members are built in declaration order, so dialogs and clock exist before window, which is
// constructed with both.
struct Fixture {
    // The clock starts at 9:41:07 and carries the locale; tests pass one here to change how times
    // are written and how the boxes' numbers are read.
    explicit Fixture(const QLocale& locale = QLocale::system())
        : clock(QDateTime(QDate(2026, 12, 13), QTime(9, 41, 7)), locale)
    {
    }
    WatchingDialogs dialogs;
    ManualClock clock;
    frmTimer window{dialogs, clock};

    // False when the window does not become active in time; callers wrap this in QVERIFY so the
    // test stops there.
    bool showActive()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
    // Lookup by object name lets the data tables name boxes as plain strings.
    QLineEdit* box(const QString& name) { return window.findChild<QLineEdit*>(name); }
};

// What of a box's text does not show; empty when all of it does. A text too wide for its box is scrolled to keep
// the cursor in view, which cuts off its start ("2:59:59 PM") or its end: where the cursor is drawn at either end
// of the text, after the box was painted, tells how far.
QString hiddenPart(QLineEdit* box)
{
    // Moving the cursor to the start, without selecting, makes the line edit scroll so the start
    // is in view; the repaint lays the text out again so the cursor rectangle read next is
    // current.
    box->home(false);
    box->repaint();
    // The cursor's centre x is where the first character begins on screen.
    const QRect start = box->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    box->end(false);
    box->repaint();
    const QRect end = box->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    // Rounded so it can be compared with the integer pixel positions of the two cursor rectangles.
    const int width = qRound(QFontMetricsF(box->font(), box).horizontalAdvance(box->text()));
    // A frame option built from the box, with the style's frame width, lets subElementRect report
    // the area inside the frame where text can show.
    QStyleOptionFrame option;
    option.initFrom(box);
    option.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box);
    const QRect inside = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
    // When the distance between the two cursor positions differs from the text's width, the box
    // scrolled between the two queries, so part of the text was out of view at one end or the
    // other.
    if (end.center().x() - start.center().x() != width)
        return QStringLiteral("\"%1\" is %2 pixels wide, but its ends are drawn %3 apart in %4 pixels")
            .arg(box->text())
            .arg(width)
            .arg(end.center().x() - start.center().x())
            .arg(inside.width());
    // Even without scrolling, an end that falls outside the contents rectangle is cut off by the
    // frame or margins.
    if (start.center().x() < inside.left() || end.center().x() > inside.right())
        return QStringLiteral("\"%1\" runs from x = %2 to %3, outside %4 to %5")
            .arg(box->text())
            .arg(start.center().x())
            .arg(end.center().x())
            .arg(inside.left())
            .arg(inside.right());
    // Both ends lie inside the contents area and no scrolling happened, so nothing is hidden.
    return {};
}

// Whether `text` shows whole in a box of `box`'s place, margins and style at `font`.
bool showsWholeAt(QLineEdit* box, const QFont& font, const QString& text)
{
    // A temporary twin with the same parent, geometry, margins and read-only state, so only the
    // font differs from the real box; it is destroyed on return.
    QLineEdit probe(box->parentWidget());
    probe.setGeometry(box->geometry());
    probe.setTextMargins(box->textMargins());
    probe.setReadOnly(box->isReadOnly());
    probe.setFont(font);
    probe.setText(text);
    // Shown so that hiddenPart's repaints lay out and draw the text as they would for a real box.
    probe.show();
    return hiddenPart(&probe).isEmpty();
}

} // namespace

// Qt Test runs each slot with the rows of the _data slot of the same name.
class TestFrmTimer : public QObject {
    Q_OBJECT
private slots:
    void windowMatchesItsLayout_data();
    void windowMatchesItsLayout();
    void startsWithTheDefaults();
    void lengthLimitsHoldForTypingOnly();
    void modeBoxesAlwaysEndWithExactlyOneChecked();
    void keyFilter_data();
    void keyFilter();
    void okTestsTheNumbersInOrder_data();
    void okTestsTheNumbersInOrder();
    void cancelAndTheCloseBoxKeepWhatWasChanged_data();
    void cancelAndTheCloseBoxKeepWhatWasChanged();
    void anyFocusIntoTheTimeStopsItsClock_data();
    void anyFocusIntoTheTimeStopsItsClock();
    void clocksTickOnlyWhileShown();
    void timeBoxesShowTheWholeTime_data();
    void timeBoxesShowTheWholeTime();
};

// Each row names one control, the geometry it must have inside Frame1, and the text it must show;
// the two rows holding a time are rewritten at run time.
void TestFrmTimer::windowMatchesItsLayout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::newRow("Frame1") << "Frame1" << QRect(8, 8, 265, 177) << "Timer Properties:";
    QTest::newRow("chkMin") << "chkMin" << QRect(8, 24, 17, 17) << "Check2";
    QTest::newRow("lblChange") << "lblChange" << QRect(24, 24, 117, 13) << "Change Wallpaper every";
    QTest::newRow("txtChange") << "txtChange" << QRect(144, 24, 33, 19) << "00";
    QTest::newRow("lblMin") << "lblMin" << QRect(184, 24, 49, 17) << "seconds.";
    QTest::newRow("lblChange12") << "lblChange12" << QRect(24, 48, 117, 13) << "Change Wallpaper every";
    QTest::newRow("txtChange2") << "txtChange2" << QRect(144, 48, 33, 19) << "10";
    QTest::newRow("lblSec") << "lblSec" << QRect(184, 48, 49, 17) << "minutes.";
    QTest::newRow("chkTime") << "chkTime" << QRect(8, 72, 17, 13) << "Check1";
    QTest::newRow("lblChange2") << "lblChange2" << QRect(24, 72, 100, 13) << "Change Wallpaper at";
    QTest::newRow("txtDate") << "txtDate" << QRect(128, 72, 65, 19) << "9:41:07";
    QTest::newRow("lblCurrent") << "lblCurrent" << QRect(24, 96, 63, 13) << "Current Time:";
    QTest::newRow("txtCurrent") << "txtCurrent" << QRect(128, 96, 65, 19) << "9:41:07";
    QTest::newRow("optOrder") << "optOrder" << QRect(8, 128, 81, 17) << "In order";
    QTest::newRow("optRnd") << "optRnd" << QRect(8, 152, 65, 17) << "Random";
    QTest::newRow("cmdCancel") << "cmdCancel" << QRect(96, 144, 73, 25) << "Cancel";
    QTest::newRow("cmdOK") << "cmdOK" << QRect(184, 144, 73, 25) << "Ok";
}

// The checks on the window itself run again for every row.
void TestFrmTimer::windowMatchesItsLayout()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    Fixture f;
    QCOMPARE(f.window.objectName(), QString("frmTimer"));
    QCOMPARE(f.window.windowTitle(), QString("Tapestrel Timer"));
    QCOMPARE(f.window.size(), QSize(282, 193));
    QVERIFY(!f.window.windowIcon().isNull());
    QCOMPARE(f.window.windowType(), Qt::Tool); // a tool window is left out of the taskbar
    // The window may offer neither a minimize nor a maximize button.
    QVERIFY(!(f.window.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));

    QWidget* control = f.window.findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), geometry);
    // Every control but the frame sits inside Frame1, so the table's geometries are in Frame1's
    // coordinates.
    if (name != "Frame1")
        QCOMPARE(control->parentWidget(), f.window.Frame1);
    // Every control needs an accessible name; for a label it must be its caption.
    QVERIFY(!control->accessibleName().isEmpty());
    // The table's "9:41:07" fits one time format only, so the two clock boxes expect the fixture's
    // start time as Clock::timeText writes it for the system locale.
    if (text.contains(':') && name.startsWith("txt")) // the live clocks, in the system's format
        text = Clock::timeText(QTime(9, 41, 7));
    QString shown;
    // The casts are tried from the most specific class; a control matching none leaves shown empty
    // and fails the comparison.
    if (auto* label = qobject_cast<QLabel*>(control)) {
        shown = label->text();
        // A label's caption may need no more width than the label has.
        QVERIFY2(label->fontMetrics().horizontalAdvance(shown) <= label->width(), "the caption shows whole");
        QCOMPARE(label->accessibleName(), shown);
    } else if (auto* box = qobject_cast<QLineEdit*>(control)) {
        shown = box->text();
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        shown = button->text();
        // chkMin and chkTime are boxes alone: the labels beside them are their captions.
        if (name != "chkMin" && name != "chkTime")
            QVERIFY2(captionShowsWhole(button), "the caption shows whole");
    } else if (auto* frame = qobject_cast<QGroupBox*>(control)) {
        shown = frame->title();
    }
    QCOMPARE(shown, text);
}

void TestFrmTimer::lengthLimitsHoldForTypingOnly()
{
    Fixture f;
    QVERIFY(f.showActive());
    // The length limits hold for typing; text the program sets is never cut.
    for (auto [box, limit] : {std::pair{f.window.txtChange, 2}, std::pair{f.window.txtChange2, 2},
                              std::pair{f.window.txtDate, 12}}) {
        // Focus first, so the typed keys reach the box, and emptied so the count starts at zero.
        box->setFocus();
        box->clear();
        // Three characters past the limit are typed and only the limit kept: five '1's give "11"
        // in the two-digit boxes, fifteen give twelve in txtDate.
        QTest::keyClicks(box, QString(limit + 3, u'1'));
        QCOMPARE(box->text(), QString(limit, u'1'));
        // Text set by the program is kept whole: seven characters in the two-digit boxes,
        // seventeen in txtDate.
        box->setText(QString(limit + 5, u'2'));
        QCOMPARE(box->text().size(), limit + 5);
    }
}

void TestFrmTimer::startsWithTheDefaults()
{
    Fixture f;
    QVERIFY(f.showActive());
    // The window opens centred on its screen's available area.
    QCOMPARE(f.window.frameGeometry().center(), f.window.screen()->availableGeometry().center());
    QVERIFY(f.window.chkMin->isChecked());
    QVERIFY(!f.window.chkTime->isChecked());
    QVERIFY(f.window.optOrder->isChecked());
    QVERIFY(!f.window.optRnd->isChecked());
    QVERIFY(f.window.txtCurrent->isReadOnly());
    QVERIFY(!f.window.txtDate->isReadOnly());
    // texts() reports the mode flags and the boxes' texts as they stand, unchecked.
    const TimerTexts settings = f.window.texts();
    QVERIFY(settings.everyInterval);
    QVERIFY(!settings.random);
    QCOMPARE(settings.seconds, QString("00"));
    QCOMPARE(settings.minutes, QString("10"));
    // The time to change at starts as the clock's time.
    QCOMPARE(settings.changeAt, Clock::timeText(QTime(9, 41, 7)));
    // txtDate follows the clock until something stops it.
    QVERIFY(f.window.dateClockRunning());
}

void TestFrmTimer::modeBoxesAlwaysEndWithExactlyOneChecked()
{
    Fixture f;
    QVERIFY(f.showActive());
    QCheckBox* chkMin = f.window.chkMin;
    QCheckBox* chkTime = f.window.chkTime;
    const auto click = [](QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center()); };
    // Each click, and whether the interval mode is chosen after it.
    const QList<std::pair<QCheckBox*, bool>> steps{{chkTime, false}, {chkTime, true},  {chkMin, false},
                                                   {chkMin, true},   {chkTime, false}, {chkMin, true}};
    // The two boxes work as a pair: clicking the unchecked one checks it and unchecks the other,
    // and clicking the checked one hands the check to the other. Traced from chkMin checked:
    // chkTime gives time mode, chkTime again gives interval mode, chkMin gives time mode, and so
    // on.
    for (const auto& [box, intervalAfter] : steps) {
        click(box);
        QCOMPARE(chkMin->isChecked(), intervalAfter);
        QCOMPARE(chkTime->isChecked(), !intervalAfter);
        QCOMPARE(f.window.texts().everyInterval, intervalAfter);
    }
    // The last click left chkMin checked, so Space on chkTime must switch to time mode the same
    // way a click does.
    QTest::keyClick(chkTime, Qt::Key_Space);
    QVERIFY(chkTime->isChecked() && !chkMin->isChecked());
    // Switching modes never raises a message.
    QVERIFY(f.dialogs.shown().isEmpty());
}

void TestFrmTimer::keyFilter_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("text"); // what the key types, as X11 and Windows report it
    QTest::addColumn<bool>("warned");
    // For example "a digit passes" types "5" after "1" to leave "15", and Ctrl+V inserts the
    // clipboard's "2" to leave "12".
    QTest::addColumn<QString>("textAfter"); // the box held "1" with the cursor at its end, the clipboard "2"
    QTest::addColumn<QString>("selectedAfter");
    // An empty set of modifiers.
    const Qt::KeyboardModifiers none;
    const Qt::KeyboardModifiers ctrl(Qt::ControlModifier);
    // clang-format off
    QTest::newRow("a digit passes") << "txtChange" << int(Qt::Key_5) << none << "5" << false << "15" << "";
    QTest::newRow("a keypad digit passes")
        << "txtChange2" << int(Qt::Key_7) << Qt::KeyboardModifiers(Qt::KeypadModifier) << "7" << false << "17" << "";
    QTest::newRow("Backspace passes") << "txtChange" << int(Qt::Key_Backspace) << none << "\b" << false << "" << "";
    // With the cursor already at the end of "1", Delete has nothing to remove.
    QTest::newRow("Delete passes") << "txtChange2" << int(Qt::Key_Delete) << none << "\x7f" << false << "1" << "";
    QTest::newRow("Tab moves on without a word")
        << "txtChange" << int(Qt::Key_Tab) << none << "\t" << false << "1" << "";
    QTest::newRow("Shift+Tab moves back without a word")
        << "txtChange2" << int(Qt::Key_Backtab) << Qt::KeyboardModifiers(Qt::ShiftModifier) << "" << false << "1"
        << "";
    // A modifier or a lock alone types nothing: it is the start of a shortcut or of a capital.
    QTest::newRow("Shift alone passes") << "txtChange" << int(Qt::Key_Shift) << none << "" << false << "1" << "";
    QTest::newRow("Ctrl alone passes") << "txtChange" << int(Qt::Key_Control) << none << "" << false << "1" << "";
    QTest::newRow("Alt alone passes") << "txtChange2" << int(Qt::Key_Alt) << none << "" << false << "1" << "";
    QTest::newRow("AltGr alone passes") << "txtChange" << int(Qt::Key_AltGr) << none << "" << false << "1" << "";
    QTest::newRow("Meta alone passes") << "txtChange2" << int(Qt::Key_Meta) << none << "" << false << "1" << "";
    QTest::newRow("the Windows key alone passes")
        << "txtChange" << int(Qt::Key_Super_L) << none << "" << false << "1" << "";
    QTest::newRow("Caps Lock passes") << "txtChange2" << int(Qt::Key_CapsLock) << none << "" << false << "1" << "";
    QTest::newRow("Num Lock passes") << "txtChange" << int(Qt::Key_NumLock) << none << "" << false << "1" << "";
    // Shortcuts do what they do in any box, without a word; what they leave is for "Ok" to test.
    QTest::newRow("Ctrl+A selects all") << "txtChange" << int(Qt::Key_A) << ctrl << "\x01" << false << "1" << "1";
    QTest::newRow("Ctrl+V pastes") << "txtChange2" << int(Qt::Key_V) << ctrl << "\x16" << false << "12" << "";
    QTest::newRow("Ctrl+C passes") << "txtChange" << int(Qt::Key_C) << ctrl << "\x03" << false << "1" << "";
    QTest::newRow("Ctrl+Z passes") << "txtChange2" << int(Qt::Key_Z) << ctrl << "\x1a" << false << "1" << "";
    QTest::newRow("Ctrl+Shift+Z passes")
        << "txtChange" << int(Qt::Key_Z) << (ctrl | Qt::ShiftModifier) << "\x1a" << false << "1" << "";
    QTest::newRow("Ctrl+V passes whatever text the keyboard gives with it")
        << "txtChange2" << int(Qt::Key_V) << ctrl << "v" << false << "12" << "";
    // The message for a typed character stays.
    QTest::newRow("a letter is warned of and still typed over the selection")
        << "txtChange" << int(Qt::Key_A) << none << "a" << true << "a" << "";
    QTest::newRow("a minus sign is warned of")
        << "txtChange2" << int(Qt::Key_Minus) << none << "-" << true << "-" << "";
    QTest::newRow("a space is warned of") << "txtChange2" << int(Qt::Key_Space) << none << " " << true << " " << "";
    // An arrow key types no character yet is still warned of, and the text stays "1".
    QTest::newRow("an arrow key is warned of") << "txtChange" << int(Qt::Key_Left) << none << "" << true << "1" << "";
    QTest::newRow("Enter is warned of") << "txtChange" << int(Qt::Key_Return) << none << "\r" << true << "1" << "";
    QTest::newRow("a letter typed with Alt is warned of")
        << "txtChange" << int(Qt::Key_B) << Qt::KeyboardModifiers(Qt::AltModifier) << "b" << true << "b" << "";
    // Windows reports AltGr as Ctrl+Alt: an "@" typed that way on a German keyboard is typed, not a shortcut.
    QTest::newRow("an @ typed with AltGr, as Ctrl+Alt, is warned of")
        << "txtChange2" << int(Qt::Key_At) << (ctrl | Qt::AltModifier) << "@" << true << "@" << "";
    // clang-format on
}

void TestFrmTimer::keyFilter()
{
    QFETCH(QString, box);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, text);
    QFETCH(bool, warned);
    QFETCH(QString, textAfter);
    QFETCH(QString, selectedAfter);
    Fixture f;
    QVERIFY(f.showActive());
    // Set for every row so the paste rows can expect "12".
    QGuiApplication::clipboard()->setText("2");
    QLineEdit* edit = f.box(box);
    edit->setFocus();
    // The cursor after "1" with nothing selected is the state every textAfter and selectedAfter in
    // the table starts from.
    edit->setText("1");
    edit->end(false);
    // With the modifiers' own presses before it and their releases after it, as a keyboard gives them.
    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key(key), text, modifiers);
    QCOMPARE(edit->text(), textAfter);
    if (!warned) {
        QCOMPARE(edit->selectedText(), selectedAfter);
        QVERIFY(f.dialogs.shown().isEmpty());
        // Tab from txtChange lands on txtChange2, and Shift+Tab from txtChange2 lands back on
        // txtChange.
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
            QCOMPARE(QApplication::focusWidget(), key == Qt::Key_Tab ? f.window.txtChange2 : f.window.txtChange);
        return;
    }
    // Exactly one message for each warned key.
    QCOMPARE(f.dialogs.shown().size(), 1);
    QCOMPARE(f.dialogs.shown()[0].text, QString("Please enter an integer between 0 and 60"));
    QCOMPARE(f.dialogs.shown()[0].title, QString("Integer only!"));
    QCOMPARE(f.dialogs.shown()[0].icon, Dialogs::Icon::None);
    // When the message appears, the box typed into has the focus and all of its "1" is selected.
    QCOMPARE(f.dialogs.focusAtMessage, QStringList{box});
    QCOMPARE(f.dialogs.selectionAtMessage, QStringList{"1"});
}

// An empty message means "Ok" is accepted; selected names the box that gets the focus after a
// refusal.
void TestFrmTimer::okTestsTheNumbersInOrder_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<QString>("message"); // empty: accepted
    QTest::addColumn<QString>("selected");
    // Nearly every refusal gives this text; only negative seconds give the message ending in 60.
    const QString upTo59 = "Enter an integer between 0 and 59";
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    // clang-format off
    QTest::newRow("the defaults are accepted") << english << "00" << "10" << "" << "";
    QTest::newRow("the limits are accepted") << english << "59" << "0" << "" << "";
    QTest::newRow("seconds above 59 are refused") << english << "75" << "10" << upTo59 << "txtChange";
    QTest::newRow("seconds made of letters are refused") << english << "ab" << "10" << upTo59 << "txtChange";
    QTest::newRow("empty seconds are refused") << english << "" << "10" << upTo59 << "txtChange";
    QTest::newRow("negative seconds are refused, differently")
        << english << "-5" << "10" << "Enter an integer between 0 and 60" << "txtChange";
    QTest::newRow("minutes above 59 are refused") << english << "00" << "60" << upTo59 << "txtChange2";
    QTest::newRow("negative minutes are refused") << english << "00" << "-1" << upTo59 << "txtChange2";
    QTest::newRow("minutes made of letters are refused") << english << "00" << "x" << upTo59 << "txtChange2";
    // Seconds are tested before minutes, so with both wrong just one message appears and txtChange
    // is the box selected.
    QTest::newRow("with both wrong, the seconds come first") << english << "99" << "99" << upTo59 << "txtChange";
    // Numbers are read as the system writes them: a fraction passes these tests (starting the timer refuses it).
    QTest::newRow("fractions pass the tests (English: a decimal point)") << english << ".5" << "9" << "" << "";
    QTest::newRow("a decimal comma is no number in English") << english << "0,5" << "9" << upTo59 << "txtChange";
    QTest::newRow("fractions pass the tests (German: a decimal comma)") << german << "0,5" << "9,5" << "" << "";
    QTest::newRow("a decimal point is no number in German") << german << "9" << "0.5" << upTo59 << "txtChange2";
    // In German "59,5" reads as 59.5, above 59, so it is refused.
    QTest::newRow("German: seconds above 59 are refused") << german << "59,5" << "10" << upTo59 << "txtChange";
    // clang-format on
}

void TestFrmTimer::okTestsTheNumbersInOrder()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, seconds);
    QFETCH(QString, minutes);
    QFETCH(QString, message);
    QFETCH(QString, selected);
    Fixture f(locale);
    QVERIFY(f.showActive());
    // closedToMain is the signal the window gives when it hands back to the main form.
    QSignalSpy closed(&f.window, &frmTimer::closedToMain);
    f.window.txtChange->setText(seconds);
    f.window.txtChange2->setText(minutes);
    f.window.cmdOK->setFocus(); // a click on the button, as the mouse gives it
    QTest::mouseClick(f.window.cmdOK, Qt::LeftButton);
    // Accepted: no message, the window hides, signals once, and txtDate's clock stops.
    if (message.isEmpty()) {
        QVERIFY(f.dialogs.shown().isEmpty());
        QVERIFY(!f.window.isVisible());
        QCOMPARE(closed.size(), 1);
        QVERIFY(!f.window.dateClockRunning()); // "Ok" freezes the time to change at
        return;
    }
    // Refused: one message under the application's title, the window stays open without
    // signalling, the refused box has the focus with all its text selected, and txtDate keeps
    // following the clock.
    QCOMPARE(f.dialogs.shown().size(), 1);
    QCOMPARE(f.dialogs.shown()[0].text, message);
    QCOMPARE(f.dialogs.shown()[0].title, applicationTitle());
    QCOMPARE(f.dialogs.shown()[0].icon, Dialogs::Icon::None);
    QVERIFY(f.window.isVisible());
    QCOMPARE(closed.size(), 0);
    QLineEdit* box = f.box(selected);
    QVERIFY(box->hasFocus());
    QCOMPARE(box->selectedText(), box->text());
    QVERIFY(f.window.dateClockRunning());
}

void TestFrmTimer::cancelAndTheCloseBoxKeepWhatWasChanged_data()
{
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("Cancel") << false;
    QTest::newRow("the window's close box") << true;
}

// Cancel and the close box must act alike: hide, signal once, raise no message, keep every change
// and leave txtDate's clock running.
void TestFrmTimer::cancelAndTheCloseBoxKeepWhatWasChanged()
{
    QFETCH(bool, closeBox);
    Fixture f;
    QVERIFY(f.showActive());
    QSignalSpy closed(&f.window, &frmTimer::closedToMain);
    QTest::mouseClick(f.window.chkTime, Qt::LeftButton, {}, f.window.chkTime->rect().center());
    QTest::mouseClick(f.window.optRnd, Qt::LeftButton, {}, QPoint(6, f.window.optRnd->height() / 2));
    f.window.txtChange->setText("99"); // not tested by "Cancel"
    if (closeBox)
        QVERIFY(f.window.close() == false); // refused as a close: it is only hidden
    else
        QTest::mouseClick(f.window.cmdCancel, Qt::LeftButton);
    QVERIFY(!f.window.isVisible());
    QCOMPARE(closed.size(), 1);
    QVERIFY(f.dialogs.shown().isEmpty());
    // Read after hiding: time mode, random order and the unchecked "99" all survive.
    const TimerTexts kept = f.window.texts();
    QVERIFY(!kept.everyInterval);
    QVERIFY(kept.random);
    QCOMPARE(kept.seconds, QString("99"));
    QVERIFY(f.window.dateClockRunning());
}

void TestFrmTimer::anyFocusIntoTheTimeStopsItsClock_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("a click into it") << "mouse";
    QTest::newRow("Tab from the box before it") << "tab";
    QTest::newRow("Shift+Tab from the box after it") << "backtab";
}

// However the focus enters txtDate, its timer stops and the window reports the date clock as
// stopped.
void TestFrmTimer::anyFocusIntoTheTimeStopsItsClock()
{
    QFETCH(QString, how);
    Fixture f;
    QVERIFY(f.showActive());
    QVERIFY(f.window.tmrDate.isActive());
    if (how == "mouse") {
        QTest::mouseClick(f.window.txtDate, Qt::LeftButton);
    } else if (how == "tab") {
        f.window.chkTime->setFocus();
        QTest::keyClick(f.window.chkTime, Qt::Key_Tab);
    } else {
        f.window.txtCurrent->setFocus();
        QTest::keyClick(f.window.txtCurrent, Qt::Key_Backtab, Qt::ShiftModifier);
    }
    QVERIFY(f.window.txtDate->hasFocus());
    QVERIFY(!f.window.tmrDate.isActive());
    QVERIFY(!f.window.dateClockRunning());

    // It keeps its value from then on, across hiding and showing, while the other clock goes on.
    f.clock.advance(3600);
    f.window.hide();
    QVERIFY(f.showActive());
    QCOMPARE(f.window.txtDate->text(), Clock::timeText(QTime(9, 41, 7)));
    QCOMPARE(f.window.txtCurrent->text(), Clock::timeText(QTime(10, 41, 7)));
    QVERIFY(!f.window.tmrDate.isActive());
    QVERIFY(f.dialogs.shown().isEmpty());
}

// Neither timer runs before the window is first shown.
void TestFrmTimer::clocksTickOnlyWhileShown()
{
    Fixture f;
    QVERIFY(!f.window.Timer1.isActive());
    QVERIFY(!f.window.tmrDate.isActive());
    // 125 seconds after 9:41:07 is 9:43:12, which both boxes must show at once when the window
    // opens.
    f.clock.advance(125);
    QVERIFY(f.showActive());
    // Current the moment the window shows, then once a second.
    QCOMPARE(f.window.txtCurrent->text(), Clock::timeText(QTime(9, 43, 12)));
    QCOMPARE(f.window.txtDate->text(), Clock::timeText(QTime(9, 43, 12)));
    QCOMPARE(f.window.Timer1.interval(), 1000);
    QCOMPARE(f.window.tmrDate.interval(), 1000);
    f.clock.advance(1);
    // Waits up to 2.5 seconds for the one-second timers to fire and read the advanced clock.
    QTRY_COMPARE_WITH_TIMEOUT(f.window.txtCurrent->text(), Clock::timeText(QTime(9, 43, 13)), 2500);
    QTRY_COMPARE_WITH_TIMEOUT(f.window.txtDate->text(), Clock::timeText(QTime(9, 43, 13)), 2500);
    // Hiding the window stops both timers.
    f.window.hide();
    QVERIFY(!f.window.Timer1.isActive());
    QVERIFY(!f.window.tmrDate.isActive());
}

// Three locales with different time formats, the last giving a time of all twelve characters.
void TestFrmTimer::timeBoxesShowTheWholeTime_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("a 12-hour clock (en_US): 12:59:59 PM") << QLocale(QStringLiteral("en_US"));
    QTest::newRow("a 24-hour clock (de_DE): 23:59:59") << QLocale(QStringLiteral("de_DE"));
    QTest::newRow("a time in all 12 characters (ms_MY): 12:59:59 PTG") << QLocale(QStringLiteral("ms_MY"));
}

void TestFrmTimer::timeBoxesShowTheWholeTime()
{
    QFETCH(QLocale, locale);
    Fixture f(locale);
    // Whether each time fits at the window's own font depends on the fonts (Linux's are wider than Windows'): a box
    // keeps that font when every time fits at it, and takes a smaller one only when some time would not.
    bool everyTimeFitsAtTheWindowsFont = true;
    // The first and the last second of each hour, 48 times per locale, each written in the row's
    // locale.
    for (int hour = 0; hour < 24; ++hour) {
        for (const QTime time : {QTime(hour, 0, 0), QTime(hour, 59, 59)}) {
            f.clock.set(QDateTime(QDate(2026, 12, 13), time));
            // Each time the window shows, both boxes show the clock's time.
            f.window.hide();
            f.window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&f.window));
            const QString text = Clock::timeText(time, locale);
            // Twelve characters is txtDate's typing limit, so every time the clock writes must fit
            // within it.
            QVERIFY(text.size() <= 12);
            for (QLineEdit* box : {f.window.txtDate, f.window.txtCurrent}) {
                QCOMPARE(box->text(), text);
                const QString hidden = hiddenPart(box);
                QVERIFY2(hidden.isEmpty(), qPrintable(box->objectName() + QStringLiteral(": ") + hidden));
                // Turns false once any time would be cut off in a probe at the window's own font.
                everyTimeFitsAtTheWindowsFont =
                    everyTimeFitsAtTheWindowsFont && showsWholeAt(box, f.window.font(), text);
            }
        }
    }
    // A box keeps the window's point size exactly when every time fitted at it, and takes a
    // different one only when some time did not.
    for (QLineEdit* box : {f.window.txtDate, f.window.txtCurrent})
        QCOMPARE(box->font().pointSizeF() == f.window.font().pointSizeF(), everyTimeFitsAtTheWindowsFont);
    // The boxes keep the places the layout gives them.
    QCOMPARE(f.window.txtDate->geometry(), QRect(128, 72, 65, 19));
    QCOMPARE(f.window.txtCurrent->geometry(), QRect(128, 96, 65, 19));
}

QTEST_MAIN(TestFrmTimer)
#include "tst_frmTimer.moc"
