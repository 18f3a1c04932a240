/*
 * Checks and converts the timer settings typed in the settings window. keyPasses filters
 * keystrokes for the minutes and seconds boxes, and refuseOk applies the window's Ok tests with
 * locale decimals. refuseStart uses the stricter wholeMinutesOrSeconds and timeOfDay to decide
 * whether the timer may start. scheduleFrom turns the texts into a Schedule that carries
 * refuseStart's message as startRefusal, and textsFor writes a Schedule back as texts.
 */
#include "core/scheduler/TimerRules.h"

#include "platform/Clock.h"

#include <QCoreApplication>
#include <QLocale>

#include <cmath>

namespace TimerRules {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("TimerRules", text);
}

// A number as the locale writes decimals; fractions are numbers too.
std::optional<double> number(const QString& text, const QLocale& locale)
{
    bool ok = false;
    // NaN is refused because it compares false both ways and would otherwise slip past the 0-to-59
    // tests in refuseOk.
    const double value = locale.toDouble(text.trimmed(), &ok);
    if (!ok || std::isnan(value))
        return std::nullopt;
    return value;
}

} // namespace

bool keyPasses(int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    // The keypad's digits come with the same codes as the main keyboard's, marked by a modifier that is ignored here.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return true;
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    // Modifiers and locks pressed alone: the start of a shortcut or of a capital, never a character.
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Mode_switch:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
        return true;
    default:
        break;
    }
    // Ctrl and Meta count as one kind of command key; Alt is judged on its own below.
    const bool command = modifiers & (Qt::ControlModifier | Qt::MetaModifier);
    const bool alt = modifiers & Qt::AltModifier;
    // Ctrl or Meta without Alt is always a shortcut, whatever text the key carries.
    if (command && !alt)
        return true;
    if (command || alt) {
        // Alt+key or Ctrl+Alt+key is a shortcut unless it typed something: AltGr on Windows, Option on macOS.
        for (const QChar c : text) {
            if (c.isPrint())
                return false;
        }
        return true;
    }
    // With no modifier and not in the list above, a letter, sign or space is refused.
    return false;
}

std::optional<Refusal> refuseOk(const QString& seconds, const QString& minutes, const QLocale& locale)
{
    const QString upTo59 = QStringLiteral("Enter an integer between 0 and 59");
    // Seconds are tested before minutes, and the upper bound before the lower one: "abc" or "60"
    // gives the 0-to-59 message, "-1" the other one, and the minutes are read only after that.
    const std::optional<double> secondsValue = number(seconds, locale);
    if (!secondsValue || *secondsValue > 59)
        return Refusal{Box::Seconds, upTo59};
    if (*secondsValue < 0)
        return Refusal{Box::Seconds, QStringLiteral("Enter an integer between 0 and 60")};
    const std::optional<double> minutesValue = number(minutes, locale);
    if (!minutesValue || *minutesValue > 59 || *minutesValue < 0)
        return Refusal{Box::Minutes, upTo59};
    return std::nullopt;
}

std::optional<int> wholeMinutesOrSeconds(const QString& text)
{
    const QString digits = text.trimmed();
    // More than two characters fails before any parse, so "005" fails here, "+5" fails the digit
    // test, and "60" to "99" fail on the bound below.
    if (digits.isEmpty() || digits.size() > 2)
        return std::nullopt;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    const int value = digits.toInt();
    return value <= 59 ? std::optional<int>(value) : std::nullopt;
}

std::optional<QTime> timeOfDay(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QLocale system = QLocale::system();
    for (const QString& format :
         {Clock::timeFormat(), system.timeFormat(QLocale::ShortFormat), system.timeFormat(QLocale::LongFormat)}) {
        const QTime time = system.toTime(trimmed, format);
        // The system's own forms are tried first; rebuilding from hour, minute and second drops
        // any milliseconds a format read.
        if (time.isValid())
            return QTime(time.hour(), time.minute(), time.second());
    }
    // What people type whatever their system's format: 14:30, 14:30:00, 2:30 PM, 2:30:00pm.
    static const char* const plain[] = {"H:mm:ss", "H:mm", "h:mm:ss AP", "h:mm AP", "h:mm:ssAP", "h:mmAP"};
    for (const char* format : plain) {
        // Upper-casing lets "2:30pm" match the AP forms, and the C locale keeps AM/PM in English,
        // so "2:30 pm" reads as 14:30.
        const QTime time = QLocale::c().toTime(trimmed.toUpper(), QLatin1String(format));
        if (time.isValid())
            return QTime(time.hour(), time.minute(), time.second());
    }
    return std::nullopt;
}

QString refuseStart(const TimerTexts& settings)
{
    const QString howToFix = tr("Uncheck and check \"Timer Wallpaper Change\" to correct the timer settings.");
    // Seconds, then minutes, then the time of day: only the first problem is reported.
    if (!wholeMinutesOrSeconds(settings.seconds))
        return tr("The timer was not started: the seconds must be a whole number from 0 to 59, not \"%1\".\n%2")
            .arg(settings.seconds, howToFix);
    if (!wholeMinutesOrSeconds(settings.minutes))
        return tr("The timer was not started: the minutes must be a whole number from 0 to 59, not \"%1\".\n%2")
            .arg(settings.minutes, howToFix);
    // The time of day is tested only in time-of-day mode, so an unreadable time never stops an
    // interval timer.
    if (!settings.everyInterval && !timeOfDay(settings.changeAt))
        return tr("The timer was not started: \"%1\" is not a time of day to change the wallpaper at; "
                  "write it like %2.\n%3")
            .arg(settings.changeAt, Clock::timeText(QTime(14, 30)), howToFix);
    return QString();
}

Schedule scheduleFrom(const TimerTexts& texts, const Schedule& previous)
{
    Schedule schedule = previous;
    schedule.mode = texts.everyInterval ? Schedule::Mode::Interval : Schedule::Mode::TimeOfDay;
    schedule.order = texts.random ? Schedule::Order::Random : Schedule::Order::InOrder;
    const std::optional<int> minutes = wholeMinutesOrSeconds(texts.minutes);
    const std::optional<int> seconds = wholeMinutesOrSeconds(texts.seconds);
    // Both must parse for the interval to change: "3" and "x" keep previous's interval, while "3"
    // and "20" give 200 seconds.
    if (minutes && seconds)
        schedule.interval = std::chrono::seconds(*minutes * 60 + *seconds);
    // None for a time that cannot be read: the scheduler keeps the last good one in force while it runs.
    schedule.changeAt = timeOfDay(texts.changeAt);
    // The refusal travels in the schedule, so Scheduler::start can refuse without parsing the
    // texts again.
    schedule.startRefusal = refuseStart(texts);
    return schedule;
}

TimerTexts textsFor(const Schedule& schedule)
{
    TimerTexts texts;
    texts.everyInterval = schedule.everyInterval();
    texts.random = schedule.random();
    const auto interval = schedule.interval.count();
    // An interval of 605 seconds shows as "10" and "05".
    texts.minutes = QString::number(interval / 60).rightJustified(2, u'0');
    texts.seconds = QString::number(interval % 60).rightJustified(2, u'0');
    if (schedule.changeAt)
        texts.changeAt = Clock::timeText(*schedule.changeAt);
    return texts;
}

} // namespace TimerRules
