#pragma once

#include "core/settings/Settings.h"

#include <QLocale>
#include <QString>
#include <QTime>

#include <optional>

// The timer settings as the settings window holds them, texts as typed.
struct TimerTexts {
    bool everyInterval = true;              // the interval box; the time-of-day box is always its opposite
    bool random = false;                    // "Random"; "In order" otherwise
    QString seconds = QStringLiteral("00");
    QString minutes = QStringLiteral("10");
    QString changeAt;
};

// The rules the settings window applies to those texts, and how they become the schedule's values.
namespace TimerRules {

// Keys the minutes and seconds boxes take without a comment (a Qt key code, the modifiers held and the text the key
// types): digits, from the main keyboard or the keypad, Backspace, Delete, and Tab to move on; a modifier alone
// (Shift, Ctrl, Alt, AltGr, Meta, Caps Lock ...), which types nothing; and shortcuts with Ctrl, Alt or Meta (select
// all, copy, paste, undo). Ctrl with Alt that types a character is AltGr as Windows reports it: that is typing.
bool keyPasses(int key, Qt::KeyboardModifiers modifiers, const QString& text);

enum class Box { Seconds, Minutes };
struct Refusal {
    Box box;
    QString message;
};
// The first of the settings window's four "Ok" tests that is met, if any. A text that is not a number, written as
// `locale` writes numbers (in German "0,5", not "0.5"), meets the test it is put to.
std::optional<Refusal> refuseOk(const QString& seconds, const QString& minutes, const QLocale& locale);

// A whole number of minutes or seconds, 0 to 59, as typed ("5", "05", " 7 "); nothing for anything else.
std::optional<int> wholeMinutesOrSeconds(const QString& text);
// The time of day a text stands for, in the system's time format or a plain 24- or 12-hour form; nothing if none.
std::optional<QTime> timeOfDay(const QString& text);

// Why the timer cannot start with these texts, in words for the user; empty when it can.
QString refuseStart(const TimerTexts& texts);

// The schedule the texts stand for, and why the changes cannot start with them (startRefusal, in the words
// refuseStart() gives). Minutes or seconds that make no number leave `previous`'s interval; a time of day that
// cannot be read is none.
Schedule scheduleFrom(const TimerTexts& texts, const Schedule& previous);
// The texts that show `schedule` in the settings window; the time of day as the system writes it.
TimerTexts textsFor(const Schedule& schedule);

} // namespace TimerRules
