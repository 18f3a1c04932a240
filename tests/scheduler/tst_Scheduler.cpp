/*
 * Tests the scheduler by driving it with a ManualClock that each test sets or advances by hand, so
 * every due moment is exact to the second. TextScheduler plays the settings window: before each
 * call it turns the window's texts into a Schedule with TimerRules::scheduleFrom, keeps that
 * Schedule as the fallback for the next call, then forwards to Scheduler. walk() sets the clock to
 * each moment in turn and records the position each check applies, so most tests compare a list of
 * positions, with -1 for no change. The last tests give Scheduler a Schedule directly, to check
 * shuffled rounds and the Progress that resume() takes back.
 */
#include "ManualClock.h"

#include "core/scheduler/Scheduler.h"
#include "core/scheduler/TimerRules.h"

#include <QSet>
#include <QTest>

namespace {

// The common library: positions 0, 1 and 2 stand for a.jpg, b.jpg and c.jpg, so a walk in order
// reads 0, 1, 2, 0.
const QStringList three{"a.jpg", "b.jpg", "c.jpg"};

// All moments fall in one fixed month and year, so tests name a moment by day, hour, minute and
// second alone. The value is a local time, because QDateTime is built from a QDate and a QTime.
QDateTime at(int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute, second));
}

// everyInterval keeps the TimerTexts default, which defaultsChangeEveryTenMinutesInOrder shows is
// true, and changeAt stays at its default. So these texts ask for an interval.
TimerTexts every(const QString& minutes, const QString& seconds, bool random = false)
{
    TimerTexts settings;
    settings.minutes = minutes;
    settings.seconds = seconds;
    settings.random = random;
    return settings;
}

// Only the mode and the time change. Minutes and seconds keep their defaults, which give 600
// seconds, so start() accepts them; start refuses a time of day when the minutes are bad.
TimerTexts daily(const QString& changeAt, bool random = false)
{
    TimerTexts settings;
    settings.everyInterval = false;
    settings.changeAt = changeAt;
    settings.random = random;
    return settings;
}

// The scheduler as the settings window drives it: what the window holds, as typed, becomes the schedule the moment
// it is handed over; what makes no value keeps the value handed over before.
class TextScheduler : public Scheduler {
public:
    using Scheduler::Scheduler;
    // Returns the refusal text, or an empty string when the timer started. Every test compares the
    // result with QString() for that reason.
    QString start(const TimerTexts& texts) { return Scheduler::start(typed(texts)); }
    // The same texts must be given on each call. Whatever they hold at that moment becomes the
    // schedule in force, as the window's fields would.
    Decision check(const TimerTexts& texts, const QStringList& entries, const Presence& present = {})
    {
        return Scheduler::check(typed(texts), entries, present);
    }
    Decision step(Step step, const TimerTexts& texts, const QStringList& entries, const Presence& present = {})
    {
        return Scheduler::step(step, typed(texts), entries, present);
    }
    // Even this query hands the texts over. changingTheTimeOfDayWhileRunningTakesEffect relies on
    // that, since it moves the time to 16:00 through nextDue alone.
    QDateTime nextDue(const TimerTexts& texts) { return Scheduler::nextDue(typed(texts)); }

private:
    // The previous m_schedule is the fallback, so a field whose text gives no value may keep what
    // was handed over before. Minutes "x" keep the old interval, as
    // theTextsBecomeTheScheduleAndBack shows with 4321 s. A time that cannot be read becomes no
    // time at all.
    Schedule typed(const TimerTexts& texts)
    {
        m_schedule = TimerRules::scheduleFrom(texts, m_schedule);
        return m_schedule;
    }
    // Starts as a default Schedule, so the first call falls back only on defaults.
    Schedule m_schedule;
};

// Where a check at each moment lands: the position applied, or -1 for no change.
QList<int> walk(TextScheduler& scheduler, ManualClock& clock, const TimerTexts& settings, const QStringList& entries,
                const QList<QDateTime>& moments)
{
    // One entry per moment, in the order the moments are given.
    QList<int> applied;
    for (const QDateTime& moment : moments) {
        // The clock has to move before the check, because the scheduler reads the time from the
        // clock and not from the call.
        clock.set(moment);
        // value_or(-1) turns "no change" into -1, so a walk can be compared with one plain list of
        // ints.
        applied << scheduler.check(settings, entries).position.value_or(-1);
    }
    return applied;
}

} // namespace

// Each slot builds its own clock and scheduler, so no state carries over from one test to the
// next.
class TestScheduler : public QObject {
    Q_OBJECT
private slots:
    void defaultsChangeEveryTenMinutesInOrder();
    void threePicturesTakeTurnsAtTenMinuteSteps();
    void noIntervalChangesAtEveryCheck();
    void stoppingAndStartingAgainGoesOnWithTheWalk();
    void intervalCountsAcrossMidnightAndDays();
    void aMissedChangeHappensOnceAtTheNextCheck_data();
    void aMissedChangeHappensOnceAtTheNextCheck();
    void clockSetBackCountsFromTheNewTime();
    void timeOfDayChangesOnceADay();
    void startingAfterTheTimeOfDayWaitsForTomorrow();
    void timeOfDayInOrderTakesTheNextEntry();
    void settingsMadeInvalidWhileRunningKeepTheLastGoodOnes();
    void changingTheTimeOfDayWhileRunningTakesEffect();
    void switchingToTimeOfDayWhileRunningCountsFromThen();
    void randomReachesEveryEntryAndNoOther_data();
    void randomReachesEveryEntryAndNoOther();
    void emptyLibraryChangesNothingAndKeepsTheIndex();
    void deletedPicturesWrapTheIndexBeforeTheChange();
    void theWalkStaysInsideTheListWhenPicturesGo_data();
    void theWalkStaysInsideTheListWhenPicturesGo();
    void picturesFoundGoneArePassedByAndNamed_data();
    void picturesFoundGoneArePassedByAndNamed();
    void randomPassesByGonePicturesToo();
    void startIsRefusedForSettingsThatMakeNoTime_data();
    void startIsRefusedForSettingsThatMakeNoTime();
    void theTextsBecomeTheScheduleAndBack_data();
    void theTextsBecomeTheScheduleAndBack();
    void timesOfDayAreReadAsPeopleWriteThem_data();
    void timesOfDayAreReadAsPeopleWriteThem();
    void nextAndPreviousFollowTheSettingsInForce_data();
    void nextAndPreviousFollowTheSettingsInForce();
    void nextAndPreviousLeaveTheScheduleAlone();
    void aShuffledRoundShowsEveryPictureOnce_data();
    void aShuffledRoundShowsEveryPictureOnce();
    void aShuffledRoundGoesOnAfterARestart();
    void picturesComingAndGoingInARound();
};

void TestScheduler::defaultsChangeEveryTenMinutesInOrder()
{
    ManualClock clock(at(13, 14, 0));
    TextScheduler scheduler(clock);
    // A new scheduler is stopped, has no next due time, and its walk in order stands at position
    // 0.
    QVERIFY(!scheduler.isRunning());
    QVERIFY(!scheduler.nextDue(TimerTexts()).isValid());
    QCOMPARE(scheduler.OrderIndex(), 0);

    const TimerTexts defaults;
    // every() and daily() rely on these defaults: an interval, in order.
    QVERIFY(defaults.everyInterval && !defaults.random);
    QCOMPARE(scheduler.start(defaults), QString());
    // "10" minutes and "00" seconds give 10 × 60 + 0 = 600 seconds.
    QCOMPARE(scheduler.ChangeInterval(), 600);
    QCOMPARE(scheduler.LastChange(), at(13, 14, 0));
    // 14:00 plus 600 s is 14:10. The first change is due one interval after the start, not at the
    // start.
    QCOMPARE(scheduler.nextDue(defaults), at(13, 14, 10));
}

void TestScheduler::threePicturesTakeTurnsAtTenMinuteSteps()
{
    ManualClock clock(at(13, 14, 0));
    TextScheduler scheduler(clock);
    QCOMPARE(scheduler.start(TimerTexts()), QString());
    const QList<int> applied =
        walk(scheduler, clock, TimerTexts(), three,
             {at(13, 14, 9, 59), at(13, 14, 10), at(13, 14, 19, 59), at(13, 14, 20), at(13, 14, 30), at(13, 14, 40)});
    // 14:09:59 falls one second short of 14:10, so it gives -1. After that each change is due ten
    // minutes after the one before. The fourth change wraps around to 0.
    QCOMPARE(applied, (QList<int>{-1, 0, -1, 1, 2, 0}));
    // After the changes 0, 1, 2, 0, OrderName is the picture applied last and OrderIndex is the
    // position the walk takes next.
    QCOMPARE(scheduler.OrderName(), QString("a.jpg"));
    QCOMPARE(scheduler.OrderIndex(), 1);

    // A late check counts the next interval from the change it made, not from when it was due.
    clock.set(at(13, 14, 52, 30));
    // The last change was at 14:40 and the next was due at 14:50, so this check at 14:52:30
    // applies position 1.
    QCOMPARE(scheduler.check(TimerTexts(), three).position, 1);
    // 14:52:30 plus 600 s is 15:02:30.
    QCOMPARE(scheduler.nextDue(TimerTexts()), at(13, 15, 2, 30));
}

void TestScheduler::noIntervalChangesAtEveryCheck()
{
    ManualClock clock(at(13, 14, 0));
    TextScheduler scheduler(clock);
    // An interval of zero seconds: every check is due, even two checks in the same second.
    const TimerTexts none = every("0", "0");
    QCOMPARE(scheduler.start(none), QString());
    // Four checks, the first two at the same instant, each move the walk on once.
    QCOMPARE(walk(scheduler, clock, none, three, {at(13, 14, 0), at(13, 14, 0), at(13, 14, 0, 1), at(13, 14, 0, 2)}),
             (QList<int>{0, 1, 2, 0}));
}

void TestScheduler::stoppingAndStartingAgainGoesOnWithTheWalk()
{
    ManualClock clock(at(13, 14, 0));
    TextScheduler scheduler(clock);
    QCOMPARE(scheduler.start(TimerTexts()), QString());
    QCOMPARE(walk(scheduler, clock, TimerTexts(), three, {at(13, 14, 10), at(13, 14, 20)}), (QList<int>{0, 1}));

    // Stopping keeps OrderIndex: the walk has applied 0 and 1, so it waits at 2.
    scheduler.stop();
    QVERIFY(!scheduler.isRunning());
    QVERIFY(!scheduler.nextDue(TimerTexts()).isValid());
    // A stopped scheduler makes no change, even well past the time a change would have been due.
    QCOMPARE(walk(scheduler, clock, TimerTexts(), three, {at(13, 15, 0)}), QList<int>{-1});

    // Starting again counts from now and goes on with the third picture.
    clock.set(at(13, 16, 3));
    QCOMPARE(scheduler.start(TimerTexts()), QString());
    // Counting from 16:03, the change is due at 16:13, and it takes position 2, where the walk was
    // left.
    QCOMPARE(walk(scheduler, clock, TimerTexts(), three, {at(13, 16, 12, 59), at(13, 16, 13)}), (QList<int>{-1, 2}));
}

void TestScheduler::intervalCountsAcrossMidnightAndDays()
{
    ManualClock clock(at(13, 23, 55));
    TextScheduler scheduler(clock);
    QCOMPARE(scheduler.start(TimerTexts()), QString());
    // Started at 23:55, the change is due at 00:05 the next day. The check one second before it
    // gives nothing, and the interval after it ends at 00:15.
    QCOMPARE(walk(scheduler, clock, TimerTexts(), three,
                  {at(13, 23, 59, 59), at(14, 0, 4, 59), at(14, 0, 5), at(14, 0, 14, 59), at(14, 0, 15)}),
             (QList<int>{-1, -1, 0, -1, 1}));

    // An interval of 59 minutes started just before midnight on New Year's Eve ends in the new year.
    clock.set(QDateTime(QDate(2026, 12, 31), QTime(23, 30)));
    QCOMPARE(scheduler.start(every("59", "0")), QString());
    // 23:30 plus 59 minutes is 00:29, so the year, the month and the day all roll over in one
    // step.
    QCOMPARE(scheduler.nextDue(every("59", "0")), QDateTime(QDate(2027, 1, 1), QTime(0, 29)));
    clock.set(QDateTime(QDate(2027, 1, 1), QTime(0, 29)));
    // A check at the exact due second counts as due.
    QVERIFY(scheduler.check(every("59", "0"), three).due);
}

void TestScheduler::aMissedChangeHappensOnceAtTheNextCheck_data()
{
    QTest::addColumn<bool>("timeOfDay");
    QTest::addColumn<QDateTime>("woke");
    QTest::addColumn<QDateTime>("nextDue");
    // Started at 14:00 and woken at 17:00: the change happens at 17:00, and the next one is
    // counted from then, so it falls at 17:10.
    QTest::newRow("interval: asleep three hours") << false << at(13, 17, 0) << at(13, 17, 10);
    // Woken at 9:00:30 two days later: the next change falls at 9:10:30, ten minutes after that
    // check.
    QTest::newRow("interval: asleep two days") << false << at(15, 9, 0, 30) << at(15, 9, 10, 30);
    // A daily change at 15:00 missed by sleeping until 18:00 is made once at 18:00. The next is
    // due at 15:00 the following day.
    QTest::newRow("time of day: asleep past it") << true << at(13, 18, 0) << at(14, 15, 0);
    // Even after three days asleep only one change is made. The next is the coming 15:00, on the
    // day after waking.
    QTest::newRow("time of day: asleep three days") << true << at(16, 16, 0) << at(17, 15, 0);
}

void TestScheduler::aMissedChangeHappensOnceAtTheNextCheck()
{
    QFETCH(bool, timeOfDay);
    QFETCH(QDateTime, woke);
    QFETCH(QDateTime, nextDue);
    ManualClock clock(at(13, 14, 0));
    TextScheduler scheduler(clock);
    const TimerTexts settings = timeOfDay ? daily("15:00") : TimerTexts();
    QCOMPARE(scheduler.start(settings), QString());
    // The machine slept, or the clock was put forward: the first check after makes one change, not a backlog.
    QCOMPARE(walk(scheduler, clock, settings, three, {woke, woke, woke.addSecs(1)}), (QList<int>{0, -1, -1}));
    QCOMPARE(scheduler.nextDue(settings), nextDue);
}

void TestScheduler::clockSetBackCountsFromTheNewTime()
{
    ManualClock clock(at(13, 14, 0));
    TextScheduler scheduler(clock);
    QCOMPARE(scheduler.start(TimerTexts()), QString());
    // The clock goes back two hours, before the last change at 14:00. The checks at 12:00 and
    // 12:09:59 give nothing, and the change comes at 12:10, ten minutes after the first check at
    // the earlier time.
    QCOMPARE(walk(scheduler, clock, TimerTexts(), three, {at(13, 12, 0), at(13, 12, 9, 59), at(13, 12, 10)}),
             (QList<int>{-1, -1, 0}));

    // The time of day: the clock put back a week still fires at the next 15:00 it reaches.
    QCOMPARE(scheduler.start(daily("15:00")), QString());
    // After the change at 15:00, the clock goes back a week: 14:59:59 gives nothing and 15:00 that
    // day changes again.
    QCOMPARE(walk(scheduler, clock, daily("15:00"), three, {at(13, 15, 0), at(6, 14, 59, 59), at(6, 15, 0)}),
             (QList<int>{1, -1, 2}));
}

void TestScheduler::timeOfDayChangesOnceADay()
{
    ManualClock clock(at(13, 14, 0));
    TextScheduler scheduler(clock);
    QCOMPARE(scheduler.start(daily("15:00")), QString());
    QCOMPARE(scheduler.nextDue(daily("15:00")), at(13, 15, 0));
    // 14:59:59 falls just short; 15:00 gives the day's change.
    QList<QDateTime> moments{at(13, 14, 59, 59), at(13, 15, 0)};
    // Checks all through the rest of the day change nothing more.
    for (int minute = 1; minute < 9 * 60; minute += 7)
        moments << at(13, 15, 0).addSecs(qint64(minute) * 60);
    // Then the next day: one second short, the change at 15:00, the same second again (no second
    // change), and 15:00:01 on the day after.
    moments << at(14, 14, 59, 59) << at(14, 15, 0) << at(14, 15, 0) << at(15, 15, 0, 1);
    QList<int> expected{-1, 0};
    // The loop adds 77 moments, from 15:01 to 23:53 in 7-minute steps. The resize fills all of
    // them with -1 and leaves room for the last four results.
    expected.resize(moments.size() - 4, -1);
    expected << -1 << 1 << -1 << 2;
    QCOMPARE(walk(scheduler, clock, daily("15:00"), three, moments), expected);
    // The last change was at 15:00:01 on day 15, so the next is 15:00 on day 16.
    QCOMPARE(scheduler.nextDue(daily("15:00")), at(16, 15, 0));
}

void TestScheduler::startingAfterTheTimeOfDayWaitsForTomorrow()
{
    ManualClock clock(at(13, 16, 0));
    TextScheduler scheduler(clock);
    QCOMPARE(scheduler.start(daily("15:00")), QString());
    // Started at 16:00, after today's 15:00, so the first change waits until 15:00 tomorrow.
    QCOMPARE(scheduler.nextDue(daily("15:00")), at(14, 15, 0));
    // The check at the start second and the check at 23:59:59 both give nothing, because today's
    // time has already passed.
    QCOMPARE(walk(scheduler, clock, daily("15:00"), three, {at(13, 16, 0), at(13, 23, 59, 59), at(14, 15, 0)}),
             (QList<int>{-1, -1, 0}));

    // Started at that very second, it changes at once.
    clock.set(at(20, 9, 30));
    // "9:30:00" with seconds is read as 9:30, the same second as the start.
    QCOMPARE(scheduler.start(daily("9:30:00")), QString());
    QVERIFY(scheduler.check(daily("9:30:00"), three).due);
}

void TestScheduler::timeOfDayInOrderTakesTheNextEntry()
{
    ManualClock clock(at(13, 14, 0));
    TextScheduler scheduler(clock);
    QCOMPARE(scheduler.start(TimerTexts()), QString());
    // The interval mode applies 0 at 14:10, and OrderIndex becomes 1.
    QCOMPARE(walk(scheduler, clock, TimerTexts(), three, {at(13, 14, 10)}), QList<int>{0});
    // Restarting in the time-of-day mode keeps the walk, so the daily changes take 1, 2, then wrap
    // to 0.
    QCOMPARE(scheduler.start(daily("15:00")), QString());
    QCOMPARE(walk(scheduler, clock, daily("15:00"), three, {at(13, 15, 0), at(14, 15, 0), at(15, 15, 0)}),
             (QList<int>{1, 2, 0}));
    QCOMPARE(scheduler.OrderName(), QString("a.jpg"));
    // After wrapping to a.jpg, the walk points at position 1.
    QCOMPARE(scheduler.OrderIndex(), 1);
}

void TestScheduler::settingsMadeInvalidWhileRunningKeepTheLastGoodOnes()
{
    ManualClock clock(at(13, 14, 0));
    TextScheduler scheduler(clock);
    QCOMPARE(scheduler.start(daily("15:00")), QString());
    // Left behind by "Cancel": a time that is no time, minutes and seconds that are no numbers.
    TimerTexts spoilt = daily("half past");
    // The minutes are not a number and the seconds are empty, so no field of these texts gives a
    // value.
    spoilt.minutes = "x";
    spoilt.seconds = "";
    // The texts now hold no readable time, yet the due time stays at 15:00, the time the timer was
    // started with.
    QCOMPARE(scheduler.nextDue(spoilt), at(13, 15, 0));
    // So the daily walk goes on: 14:59 gives nothing, then 0 and 1 at 15:00 on two days.
    QCOMPARE(walk(scheduler, clock, spoilt, three, {at(13, 14, 59), at(13, 15, 0), at(14, 15, 0)}),
             (QList<int>{-1, 0, 1}));

    // The interval is the one the timer was started with.
    clock.set(at(20, 8, 0));
    // 1 minute and 30 seconds give an interval of 90 s, counted from 8:00.
    QCOMPARE(scheduler.start(every("1", "30")), QString());
    // With the interval mode back on, the spoilt minutes and seconds still give no value, so the
    // 90 s from this start stays in force.
    spoilt.everyInterval = true;
    // 8:00 plus 90 s is 8:01:30. The walk goes on at 2, after the 0 and 1 applied above.
    QCOMPARE(walk(scheduler, clock, spoilt, three, {at(20, 8, 1, 29), at(20, 8, 1, 30)}), (QList<int>{-1, 2}));

    // Switched to the time of day with no time ever given: nothing is due, and nothing changes.
    clock.set(at(21, 8, 0));
    // Its changeAt of "soon" cannot be read. It does not keep start() from starting, because an
    // interval start ignores the time.
    TimerTexts never = every("5", "0");
    never.changeAt = "soon";
    // The start texts held no time, and neither does the time held over from day 13 stay. Switched
    // to the time-of-day mode, there is nothing to be due.
    QCOMPARE(scheduler.start(never), QString());
    never.everyInterval = false;
    QVERIFY(!scheduler.nextDue(never).isValid());
    // Without a time, a whole day later still brings no change.
    QCOMPARE(walk(scheduler, clock, never, three, {at(21, 9, 0), at(22, 9, 0)}), (QList<int>{-1, -1}));
}

void TestScheduler::changingTheTimeOfDayWhileRunningTakesEffect()
{
    ManualClock clock(at(13, 14, 0));
    TextScheduler scheduler(clock);
    QCOMPARE(scheduler.start(daily("15:00")), QString());
    // Today's 15:00 change is made and 15:30 gives nothing.
    QCOMPARE(walk(scheduler, clock, daily("15:00"), three, {at(13, 15, 0), at(13, 15, 30)}), (QList<int>{0, -1}));
    // Moving the time to 16:00, later the same day, makes a second change due today at 16:00.
    QCOMPARE(scheduler.nextDue(daily("16:00")), at(13, 16, 0));
    // From then on only 16:00 counts: 15:00 the next day gives nothing.
    QCOMPARE(walk(scheduler, clock, daily("16:00"), three,
                  {at(13, 15, 59, 59), at(13, 16, 0), at(14, 15, 0), at(14, 16, 0)}),
             (QList<int>{-1, 1, -1, 2}));
}

void TestScheduler::switchingToTimeOfDayWhileRunningCountsFromThen()
{
    ManualClock clock(at(13, 8, 0));
    TimerTexts settings = TimerTexts();
    // The time is filled in while the interval is in force, so it is there when the mode switches.
    settings.changeAt = "9:00";
    TextScheduler scheduler(clock);
    QCOMPARE(scheduler.start(settings), QString());
    // 8:10 is ten minutes after the 8:00 start. At 12:00 the next interval change is long overdue,
    // so it is made once.
    QCOMPARE(walk(scheduler, clock, settings, three, {at(13, 8, 10), at(13, 12, 0)}), (QList<int>{0, 1}));
    // 9:00 passed while the interval was in force: today's is gone, as if started now.
    settings.everyInterval = false;
    QCOMPARE(walk(scheduler, clock, settings, three, {at(13, 12, 0, 1), at(14, 8, 59), at(14, 9, 0)}),
             (QList<int>{-1, -1, 2}));
}

void TestScheduler::randomReachesEveryEntryAndNoOther_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("timeOfDay");
    // With an interval of one second, each step of the loop is due.
    QTest::newRow("five pictures, every second") << 5 << false;
    // 14:00:00 is the start second, so the first check is due at once. Each later check moves the
    // clock on one day.
    QTest::newRow("seven pictures, daily") << 7 << true;
    // A single picture must be drawn each time, at position 0.
    QTest::newRow("a library of one") << 1 << false;
}

void TestScheduler::randomReachesEveryEntryAndNoOther()
{
    QFETCH(int, count);
    QFETCH(bool, timeOfDay);
    QStringList entries;
    for (int n = 0; n < count; ++n)
        entries << QString("p%1.jpg").arg(n);
    ManualClock clock(at(13, 14, 0));
    TextScheduler scheduler(clock);
    // random is true in both modes. Only the timing differs.
    const TimerTexts settings = timeOfDay ? daily("14:00:00", true) : every("0", "1", true);
    QCOMPARE(scheduler.start(settings), QString());
    QList<int> tally(count, 0);
    // 60 draws for each picture, so that a picture never drawn points to a fault and not to
    // chance.
    const int draws = 60 * count;
    for (int n = 0; n < draws; ++n) {
        // In the daily mode the first draw stays at the start second, which is due at once, as
        // startingAfterTheTimeOfDayWaitsForTomorrow shows. Every other draw moves the clock by one
        // full step.
        if (n > 0 || !timeOfDay)
            clock.set(timeOfDay ? clock.now().addDays(1) : clock.now().addSecs(1));
        const Scheduler::Decision decision = scheduler.check(settings, entries);
        QVERIFY(decision.due);
        // Every draw must name a position inside the list.
        QVERIFY(decision.position && *decision.position >= 0 && *decision.position < count);
        ++tally[*decision.position];
    }
    for (int n = 0; n < count; ++n)
        QVERIFY2(tally[n] > 0, qPrintable(QString("entry %1 never drawn").arg(n)));
    // Random choices leave the walk in order where it was.
    QCOMPARE(scheduler.OrderIndex(), 0);
    QCOMPARE(scheduler.OrderName(), QString());
}

void TestScheduler::emptyLibraryChangesNothingAndKeepsTheIndex()
{
    // Both orders must act alike when the library is empty.
    for (const bool random : {false, true}) {
        ManualClock clock(at(13, 14, 0));
        TextScheduler scheduler(clock);
        QCOMPARE(scheduler.start(every("10", "00", random)), QString());
        clock.set(at(13, 14, 10));
        const Scheduler::Decision decision = scheduler.check(every("10", "00", random), {});
        QVERIFY(decision.due);
        // The change is due, but with no entries there is no position to apply.
        QVERIFY(!decision.position);
        QCOMPARE(scheduler.OrderIndex(), 0);
        // The interval still counts from that check: pictures added later come in at the next one.
        QCOMPARE(scheduler.nextDue(TimerTexts()), at(13, 14, 20));
    }
}

void TestScheduler::deletedPicturesWrapTheIndexBeforeTheChange()
{
    ManualClock clock(at(13, 14, 0));
    TextScheduler scheduler(clock);
    const TimerTexts none = every("0", "0");
    QCOMPARE(scheduler.start(none), QString());
    const QStringList five{"a", "b", "c", "d", "e"};
    QCOMPARE(walk(scheduler, clock, none, five, {at(13, 14, 1), at(13, 14, 2), at(13, 14, 3), at(13, 14, 4)}),
             (QList<int>{0, 1, 2, 3}));
    QCOMPARE(scheduler.OrderIndex(), 4);
    // Two pictures were deleted: the index points past the end, and the change still happens, from the start.
    QCOMPARE(walk(scheduler, clock, none, {"a", "b", "c"}, {at(13, 14, 5)}), QList<int>{0});
    // After applying 0, the walk points at 1.
    QCOMPARE(scheduler.OrderIndex(), 1);
}

namespace {

// With at most five pictures, sorted order is the same as position order. That matters because
// entries are sorted after the library changes.
QStringList pictures(int count)
{
    QStringList names;
    for (int n = 0; n < count; ++n)
        names << QString("p%1.jpg").arg(n);
    return names;
}

} // namespace

// The rows expect the walk to go on after the picture shown last when it is still listed. When it
// is not, the walk goes on from the old index, and an index at or past the end starts again at 0.
void TestScheduler::theWalkStaysInsideTheListWhenPicturesGo_data()
{
    QTest::addColumn<int>("count");        // pictures at the start: p0.jpg, p1.jpg, ...
    QTest::addColumn<int>("walked");       // changes made before the library changes
    QTest::addColumn<QStringList>("gone"); // then deleted
    QTest::addColumn<QStringList>("added"); // and added
    QTest::addColumn<QStringList>("next");  // the pictures the following changes take; "" for no change
    // The old index is the number walked, wrapped: it is the next position in the old list.
    // clang-format off
    QTest::newRow("1 picture: the only one goes, the index is the new count, 0")
        << 1 << 1 << QStringList{"p0.jpg"} << QStringList{} << QStringList{"", ""};
    QTest::newRow("1 picture: it goes and another comes, the index is at 0")
        << 1 << 1 << QStringList{"p0.jpg"} << QStringList{"q.jpg"} << QStringList{"q.jpg", "q.jpg"};
    QTest::newRow("2 pictures: the next goes, the index is the new count")
        << 2 << 1 << QStringList{"p1.jpg"} << QStringList{} << QStringList{"p0.jpg", "p0.jpg"};
    QTest::newRow("2 pictures: the last one shown goes, the index is the new count")
        << 2 << 1 << QStringList{"p0.jpg"} << QStringList{} << QStringList{"p1.jpg", "p1.jpg"};
    QTest::newRow("2 pictures: both go, the index is one past the new count")
        << 2 << 1 << QStringList{"p0.jpg", "p1.jpg"} << QStringList{} << QStringList{"", ""};
    QTest::newRow("2 pictures: both go and one comes, the index is one past it")
        << 2 << 1 << QStringList{"p0.jpg", "p1.jpg"} << QStringList{"q.jpg"} << QStringList{"q.jpg", "q.jpg"};
    QTest::newRow("2 pictures: the walk wrapped to 0 and the second goes")
        << 2 << 2 << QStringList{"p1.jpg"} << QStringList{} << QStringList{"p0.jpg", "p0.jpg"};
    QTest::newRow("2 pictures: one comes before the next, it does not bring the last back")
        << 2 << 1 << QStringList{} << QStringList{"a.jpg"} << QStringList{"p1.jpg", "a.jpg", "p0.jpg"};
    QTest::newRow("5 pictures: the next two go, the index is the new count")
        << 5 << 3 << QStringList{"p3.jpg", "p4.jpg"} << QStringList{} << QStringList{"p0.jpg", "p1.jpg"};
    QTest::newRow("5 pictures: the last two go, the index is one past the new count")
        << 5 << 4 << QStringList{"p3.jpg", "p4.jpg"} << QStringList{} << QStringList{"p0.jpg", "p1.jpg"};
    // p0 to p3 are shown. Removing p1 and p2 leaves [p0, p3, p4], and p3 is still there, so p4
    // comes next rather than the p0 that index 4 would wrap to.
    QTest::newRow("5 pictures: two before the next go, the index is one past, the next still comes")
        << 5 << 4 << QStringList{"p1.jpg", "p2.jpg"} << QStringList{} << QStringList{"p4.jpg", "p0.jpg", "p3.jpg"};
    QTest::newRow("5 pictures: the next goes, the index is the new count, the walk wraps")
        << 5 << 4 << QStringList{"p4.jpg"} << QStringList{} << QStringList{"p0.jpg", "p1.jpg"};
    QTest::newRow("5 pictures: the walk wrapped to 0 and the first goes")
        << 5 << 5 << QStringList{"p0.jpg"} << QStringList{} << QStringList{"p1.jpg", "p2.jpg"};
    QTest::newRow("5 pictures: the walk at 0 and all but the last go")
        << 5 << 0 << QStringList{"p0.jpg", "p1.jpg", "p2.jpg", "p3.jpg"} << QStringList{}
        << QStringList{"p4.jpg", "p4.jpg"};
    // Sorting puts p1a.jpg between p1.jpg and p2.jpg, because '.' sorts before 'a'. So the new
    // picture comes right after p1, the last shown.
    QTest::newRow("5 pictures: one comes right after the last shown, it comes next")
        << 5 << 2 << QStringList{} << QStringList{"p1a.jpg"} << QStringList{"p1a.jpg", "p2.jpg"};
    // p0 and p1 are shown. With p0 gone the list is [p1, p2, p3, p4], and the walk goes on after
    // p1, to p2. Index 2 alone would have skipped p2 and given p3.
    QTest::newRow("5 pictures: one before the next goes, the next is not skipped")
        << 5 << 2 << QStringList{"p0.jpg"} << QStringList{} << QStringList{"p2.jpg", "p3.jpg", "p4.jpg", "p1.jpg"};
    // clang-format on
}

void TestScheduler::theWalkStaysInsideTheListWhenPicturesGo()
{
    QFETCH(int, count);
    QFETCH(int, walked);
    QFETCH(QStringList, gone);
    QFETCH(QStringList, added);
    QFETCH(QStringList, next);
    ManualClock clock(at(13, 14, 0));
    TextScheduler scheduler(clock);
    const TimerTexts none = every("0", "0");
    QCOMPARE(scheduler.start(none), QString());
    QStringList entries = pictures(count);
    for (int n = 0; n < walked; ++n)
        QCOMPARE(scheduler.check(none, entries).position, n % count);
    QCOMPARE(scheduler.OrderIndex(), walked % count);

    for (const QString& name : gone)
        QVERIFY(entries.removeOne(name));
    entries << added;
    // Sorted as a library listing would be, so added names fall in among the old ones.
    entries.sort();
    QStringList taken;
    for (int n = 0; n < int(next.size()); ++n) {
        const Scheduler::Decision decision = scheduler.check(none, entries);
        QVERIFY(decision.due);
        // No presence test is given here, so nothing can be found gone.
        QVERIFY(decision.gone.isEmpty());
        if (decision.position) {
            QVERIFY2(*decision.position >= 0 && *decision.position < entries.size(),
                     qPrintable(QString::number(*decision.position)));
            taken << entries.at(*decision.position);
            // OrderName must name the picture just applied.
            QCOMPARE(scheduler.OrderName(), taken.last());
        } else {
            // An empty string stands for a change with nothing to apply, matching "" in the row.
            taken << QString();
        }
        // With an empty list there is no range to check the index against.
        if (!entries.isEmpty())
            QVERIFY2(scheduler.OrderIndex() >= 0 && scheduler.OrderIndex() < entries.size(),
                     qPrintable(QString::number(scheduler.OrderIndex())));
    }
    QCOMPARE(taken, next);
}

void TestScheduler::picturesFoundGoneArePassedByAndNamed_data()
{
    QTest::addColumn<int>("walked");       // changes made among p0 ... p4 before some are found gone
    QTest::addColumn<QStringList>("gone"); // deleted, unknown to the list
    QTest::addColumn<QString>("taken");    // empty: none is left
    QTest::addColumn<QStringList>("named"); // the gone pictures the change met, in order
    QTest::addColumn<QString>("thenTaken"); // by the change after, once they are off the list
    // clang-format off
    QTest::newRow("the next one is gone: the one after it comes")
        << 1 << QStringList{"p1.jpg"} << "p2.jpg" << QStringList{"p1.jpg"} << "p3.jpg";
    // After p0 and p1 are shown, both p1 and p2 are found gone. The change passes by both in walk
    // order and takes p3.
    QTest::newRow("two in a row are gone")
        << 1 << QStringList{"p1.jpg", "p2.jpg"} << "p3.jpg" << QStringList{"p1.jpg", "p2.jpg"} << "p4.jpg";
    QTest::newRow("the last one is gone: the walk wraps")
        << 4 << QStringList{"p4.jpg"} << "p0.jpg" << QStringList{"p4.jpg"} << "p1.jpg";
    // p3 lies beyond the next picture, so this change takes p1 and names nothing. The change after
    // it takes p2.
    QTest::newRow("one further on is gone: met only when the walk gets there")
        << 1 << QStringList{"p3.jpg"} << "p1.jpg" << QStringList{} << "p2.jpg";
    // Only p2, shown last, is left. The walk meets p3, p4, p0, p1 in turn and comes back to p2,
    // which is then shown again.
    QTest::newRow("all but the one shown last are gone")
        << 3 << QStringList{"p0.jpg", "p1.jpg", "p3.jpg", "p4.jpg"} << "p2.jpg"
        << QStringList{"p3.jpg", "p4.jpg", "p0.jpg", "p1.jpg"} << "p2.jpg";
    // After p0 and p1, every picture is gone. The walk starts at p2 and names all five once, in
    // the order it meets them.
    QTest::newRow("all are gone: no change, each named once")
        << 2 << QStringList{"p0.jpg", "p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg"} << ""
        << QStringList{"p2.jpg", "p3.jpg", "p4.jpg", "p0.jpg", "p1.jpg"} << "";
    // clang-format on
}

void TestScheduler::picturesFoundGoneArePassedByAndNamed()
{
    QFETCH(int, walked);
    QFETCH(QStringList, gone);
    QFETCH(QString, taken);
    QFETCH(QStringList, named);
    QFETCH(QString, thenTaken);
    ManualClock clock(at(13, 14, 0));
    TextScheduler scheduler(clock);
    const TimerTexts none = every("0", "0");
    QCOMPARE(scheduler.start(none), QString());
    QStringList entries = pictures(5);
    for (int n = 0; n < walked; ++n)
        QCOMPARE(scheduler.check(none, entries).position, n);
    // Unlike the earlier test, the gone pictures stay in the list and only this presence test
    // knows they are gone.
    const auto present = [&gone](const QString& name) { return !gone.contains(name); };

    const Scheduler::Decision decision = scheduler.check(none, entries, present);
    QVERIFY(decision.due);
    QCOMPARE(decision.position ? entries.at(*decision.position) : QString(), taken);
    // The gone names come in the order the walk met them.
    QCOMPARE(decision.gone, named);

    // Taken off the list, as the program does: the walk goes on after the picture it took, naming nothing again.
    for (const QString& name : decision.gone)
        entries.removeOne(name);
    // The same presence test is passed again, but the named pictures are no longer listed, so none
    // can be named a second time.
    const Scheduler::Decision after = scheduler.check(none, entries, present);
    QCOMPARE(after.position ? entries.at(*after.position) : QString(), thenTaken);
    QVERIFY(after.gone.isEmpty());
}

void TestScheduler::randomPassesByGonePicturesToo()
{
    ManualClock clock(at(13, 14, 0));
    TextScheduler scheduler(clock);
    // An interval of one second at random: each clock.advance(1) makes the next check due.
    const TimerTexts settings = every("0", "1", true);
    QCOMPARE(scheduler.start(settings), QString());
    const QStringList entries = pictures(5);
    const QStringList gone{"p1.jpg", "p3.jpg"};
    const auto present = [&gone](const QString& name) { return !gone.contains(name); };
    QSet<QString> drawn, named;
    // 200 draws among three present pictures should reach each of them and meet each gone one.
    for (int n = 0; n < 200; ++n) {
        clock.advance(1);
        const Scheduler::Decision decision = scheduler.check(settings, entries, present);
        QVERIFY(decision.position);
        drawn << entries.at(*decision.position);
        for (const QString& name : decision.gone) {
            QVERIFY2(gone.contains(name), qPrintable(name));
            // Within one decision, no gone picture may be named twice.
            QCOMPARE(decision.gone.count(name), 1);
            named << name;
        }
    }
    // Only present pictures are ever drawn.
    QCOMPARE(drawn, (QSet<QString>{"p0.jpg", "p2.jpg", "p4.jpg"}));
    QCOMPARE(named, (QSet<QString>{"p1.jpg", "p3.jpg"}));

    // Nothing left: no change, and each gone picture is named once.
    clock.advance(1);
    // Every picture is reported as gone.
    const Scheduler::Decision none = scheduler.check(settings, entries, [](const QString&) { return false; });
    QVERIFY(none.due);
    QVERIFY(!none.position);
    QStringList all = none.gone;
    all.sort();
    // Sorted, the named ones are exactly the whole list, each once.
    QCOMPARE(all, entries);
}

void TestScheduler::startIsRefusedForSettingsThatMakeNoTime_data()
{
    QTest::addColumn<bool>("timeOfDay");
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<QString>("changeAt");
    QTest::addColumn<QString>("complaint"); // empty: it starts
    // clang-format off
    QTest::newRow("the defaults start") << false << "10" << "00" << "" << "";
    // Spaces before or after the number are allowed: " 5" and "7 " start.
    QTest::newRow("single digits and spaces start") << false << " 5" << "7 " << "" << "";
    QTest::newRow("seconds above 59 are refused") << false << "10" << "75" << "" << "the seconds";
    QTest::newRow("negative seconds are refused") << false << "10" << "-1" << "" << "the seconds";
    QTest::newRow("a fraction of a second is refused") << false << "10" << ".5" << "" << "the seconds";
    QTest::newRow("empty seconds are refused") << false << "10" << "" << "" << "the seconds";
    QTest::newRow("minutes made of letters are refused") << false << "ab" << "00" << "" << "the minutes";
    QTest::newRow("sixty minutes are refused") << false << "60" << "00" << "" << "the minutes";
    // In the interval mode an unreadable time does not stop the start.
    QTest::newRow("a bad time does not matter to the interval") << false << "10" << "00" << "later" << "";
    QTest::newRow("a time of day starts") << true << "10" << "00" << "07:45" << "";
    // The refusal quotes the text it could not read.
    QTest::newRow("a time that is no time is refused") << true << "10" << "00" << "later" << "\"later\"";
    QTest::newRow("an empty time is refused") << true << "10" << "00" << "" << "\"\"";
    QTest::newRow("hour 25 is refused") << true << "10" << "00" << "25:00" << "\"25:00\"";
    // The time of day is good here, but minutes of "1.5" still refuse the start.
    QTest::newRow("the time of day needs good minutes too") << true << "1.5" << "00" << "07:45" << "the minutes";
    // clang-format on
}

void TestScheduler::startIsRefusedForSettingsThatMakeNoTime()
{
    QFETCH(bool, timeOfDay);
    QFETCH(QString, minutes);
    QFETCH(QString, seconds);
    QFETCH(QString, changeAt);
    QFETCH(QString, complaint);
    // daily() and every() only choose the mode. The three texts are then set as the row gives
    // them.
    TimerTexts settings = timeOfDay ? daily(changeAt) : every(minutes, seconds);
    settings.minutes = minutes;
    settings.seconds = seconds;
    settings.changeAt = changeAt;
    ManualClock clock(at(13, 14, 0));
    TextScheduler scheduler(clock);
    const QString refusal = scheduler.start(settings);
    if (complaint.isEmpty()) {
        QCOMPARE(refusal, QString());
        QVERIFY(scheduler.isRunning());
        return;
    }
    QVERIFY2(refusal.contains(complaint), qPrintable(refusal));
    // Every refusal opens with the same words; the part after them names the field.
    QVERIFY(refusal.startsWith("The timer was not started"));
    QVERIFY(!scheduler.isRunning());
    // A refused start leaves nothing running, so no check is due.
    QVERIFY(!scheduler.check(settings, three).due);
}

void TestScheduler::theTextsBecomeTheScheduleAndBack_data()
{
    QTest::addColumn<bool>("everyInterval");
    QTest::addColumn<bool>("random");
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<QString>("changeAt");
    // 4321 s is given as the previous interval so that a kept value cannot be mistaken for a
    // parsed one.
    QTest::addColumn<int>("interval"); // seconds; -1: the one before stays
    QTest::addColumn<QTime>("at");     // invalid: none
    QTest::addColumn<bool>("refused");
    // clang-format off
    QTest::newRow("the defaults: ten minutes in order") << true << false << "10" << "00" << "" << 600 << QTime() << false;
    QTest::newRow("minutes and seconds add up") << true << true << "1" << "30" << "" << 90 << QTime() << false;
    QTest::newRow("no interval at all is an interval") << true << false << "0" << "0" << "" << 0 << QTime() << false;
    // A time-of-day schedule still reads and keeps the interval from the minutes and seconds: 600
    // s.
    QTest::newRow("a time of day at random") << false << true << "10" << "00" << "7:05" << 600 << QTime(7, 5) << false;
    // -1 means the 4321 s from the schedule before stays.
    QTest::newRow("minutes that are no number keep the interval before") << true << false << "x" << "00" << "" << -1 << QTime() << true;
    QTest::newRow("a fraction keeps it too") << true << false << "10" << "0.5" << "" << -1 << QTime() << true;
    // The unreadable time does not fall back to 3:03: it becomes none, and the start is refused.
    QTest::newRow("a time that is no time is none") << false << false << "10" << "00" << "later" << 600 << QTime() << true;
    // clang-format on
}

void TestScheduler::theTextsBecomeTheScheduleAndBack()
{
    QFETCH(bool, everyInterval);
    QFETCH(bool, random);
    QFETCH(QString, minutes);
    QFETCH(QString, seconds);
    QFETCH(QString, changeAt);
    QFETCH(int, interval);
    QFETCH(QTime, at);
    QFETCH(bool, refused);
    Schedule before;
    before.interval = std::chrono::seconds(4321);
    // 3:03 matches no row, so a kept time would show in the comparison.
    before.changeAt = QTime(3, 3);
    // The braces give seconds before minutes, the order in which they fill TimerTexts.
    const TimerTexts texts{everyInterval, random, seconds, minutes, changeAt};
    const Schedule schedule = TimerRules::scheduleFrom(texts, before);
    QCOMPARE(schedule.everyInterval(), everyInterval);
    QCOMPARE(schedule.random(), random);
    QCOMPARE(schedule.interval.count(), interval < 0 ? 4321 : interval);
    QCOMPARE(schedule.changeAt.value_or(QTime()), at);
    // The refusal is worked out when the texts are read, and it is carried in the schedule.
    QCOMPARE(!schedule.startRefusal.isEmpty(), refused);
    // The schedule's refusal must match what refuseStart gives for the same texts.
    QCOMPARE(schedule.startRefusal, TimerRules::refuseStart(texts));
    if (refused)
        return;
    // Shown again in the window, the values read back as they were.
    const TimerTexts shown = TimerRules::textsFor(schedule);
    // An empty Schedule as the fallback means every field must come back from the shown texts
    // alone.
    QCOMPARE(TimerRules::scheduleFrom(shown, Schedule()), schedule);
    QCOMPARE(shown.everyInterval, everyInterval);
    QCOMPARE(shown.random, random);
}

void TestScheduler::timesOfDayAreReadAsPeopleWriteThem_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QTime>("time");
    // Whatever Clock::timeText writes must read back as the same time, seconds included.
    QTest::newRow("the system's own format") << Clock::timeText(QTime(9, 5, 7)) << QTime(9, 5, 7);
    QTest::newRow("24-hour without seconds") << "14:30" << QTime(14, 30);
    QTest::newRow("24-hour with seconds") << "14:30:15" << QTime(14, 30, 15);
    QTest::newRow("12-hour afternoon") << "2:30 PM" << QTime(14, 30);
    QTest::newRow("12-hour, small letters, seconds") << "2:30:05 pm" << QTime(14, 30, 5);
    // Hour 0 written with a single digit is midnight, not no time.
    QTest::newRow("midnight") << "0:00" << QTime(0, 0);
    // Hour 24 is out of range, so it gives no time.
    QTest::newRow("hour 24 is no time") << "24:00" << QTime();
    // Without a colon, digits are not read as hours and minutes.
    QTest::newRow("digits alone are no time") << "1430" << QTime();
    QTest::newRow("words are no time") << "noon" << QTime();
}

void TestScheduler::timesOfDayAreReadAsPeopleWriteThem()
{
    QFETCH(QString, text);
    QFETCH(QTime, time);
    // value_or(QTime()) turns "no time" into an invalid QTime, so both cases compare in one
    // column.
    QCOMPARE(TimerRules::timeOfDay(text).value_or(QTime()), time);
}

void TestScheduler::nextAndPreviousFollowTheSettingsInForce_data()
{
    // Each step is "next", "previous" or "check" (a scheduled change, due by then). Each result is the position
    // it applies, "-" for none, or "#k" for the same picture as step k. `gone` ("#k": step k's picture) is
    // deleted before step `goneAt`, and that step must name it.
    QTest::addColumn<bool>("random");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("results");
    QTest::addColumn<QString>("gone");
    QTest::addColumn<int>("goneAt");
    const QStringList none;
    using L = QStringList;
    // Five pictures: after 0, 1, 2, previous goes back to 1 and 0, then wraps to 4, the last.
    QTest::newRow("in order: next walks on, previous steps back and round the start")
        << false << L{"next", "next", "next", "previous", "previous", "previous"} << L{"0", "1", "2", "1", "0", "4"}
        << QString() << -1;
    // With nothing shown yet, previous gives the last position, 4. The next after that wraps to 0.
    QTest::newRow("in order: previous before anything was shown is the last")
        << false << L{"previous", "next"} << L{"4", "0"} << QString() << -1;
    QTest::newRow("in order: next after previous returns to where it came from")
        << false << L{"next", "next", "previous", "next", "next"} << L{"0", "1", "0", "1", "2"} << QString() << -1;
    // check, next, previous and check move one shared walk: 0, 1, back to 0, then the timer goes
    // on to 1.
    QTest::newRow("in order: the timer's changes and the requests are one walk")
        << false << L{"check", "next", "previous", "check"} << L{"0", "1", "0", "1"} << QString() << -1;
    // b.jpg, at position 1, goes before step 3, so previous from c.jpg passes it by and lands on
    // a.jpg, naming b.jpg.
    QTest::newRow("in order: previous passes by a picture deleted since")
        << false << L{"next", "next", "next", "previous"} << L{"0", "1", "2", "0"} << "b.jpg" << 3;
    // Previous retraces the draws in reverse. Past the first draw there is nothing left, so the
    // result is "-".
    QTest::newRow("at random: previous goes back through the pictures shown, then no further")
        << true << L{"next", "next", "next", "previous", "previous", "previous"}
        << L{"#0", "#1", "#2", "#1", "#0", "-"} << QString() << -1;
    // The first previous has no history, so it gives "-". The second goes back from the only draw
    // and also finds nothing earlier.
    QTest::newRow("at random: nothing shown before, nothing to go back to")
        << true << L{"previous", "next", "previous"} << L{"-", "#1", "-"} << QString() << -1;
    QTest::newRow("at random: the timer's changes count as shown")
        << true << L{"check", "next", "previous"} << L{"#0", "#1", "#0"} << QString() << -1;
    // The picture drawn at step 1 is gone before step 3, so previous skips it and reaches step 0's
    // picture.
    QTest::newRow("at random: previous passes by a picture deleted since")
        << true << L{"next", "next", "next", "previous"} << L{"#0", "#1", "#2", "#0"} << "#1" << 3;
}

void TestScheduler::nextAndPreviousFollowTheSettingsInForce()
{
    QFETCH(bool, random);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, results);
    QFETCH(QString, gone);
    QFETCH(int, goneAt);
    const QStringList five{"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"};
    ManualClock clock(at(13, 14, 0));
    TextScheduler scheduler(clock);
    const TimerTexts settings = every("10", "00", random);
    QCOMPARE(scheduler.start(settings), QString());

    QList<int> applied;
    QString goneName;
    for (int n = 0; n < steps.size(); ++n) {
        // Ten minutes and a few odd seconds on: every scheduled check is due, every random draw differs.
        clock.advance(600 + 7 * n + 1);
        if (n == goneAt)
            goneName = gone.startsWith('#') ? five.at(applied.at(gone.mid(1).toInt())) : gone;
        // Until step goneAt, no picture is treated as gone.
        const Scheduler::Presence present = [&goneName](const QString& name) { return name != goneName; };
        const Scheduler::Decision decision =
            steps.at(n) == "check" ? scheduler.check(settings, five, present)
                                   : scheduler.step(steps.at(n) == "next" ? Scheduler::Step::Next
                                                                         : Scheduler::Step::Previous,
                                                    settings, five, present);
        applied << decision.position.value_or(-1);
        const QString& want = results.at(n);
        // "#k" refers to a position applied at an earlier step, so the expected value is read from
        // applied.
        const int expected = want == "-" ? -1 : want.startsWith('#') ? applied.at(want.mid(1).toInt()) : want.toInt();
        QVERIFY2(applied.last() == expected, qPrintable(QString("step %1 (%2) gave %3, not %4")
                                                            .arg(n).arg(steps.at(n)).arg(applied.last()).arg(expected)));
        // Only the step at goneAt names the gone picture. Every other step names none.
        QCOMPARE(decision.gone, n == goneAt ? QStringList{goneName} : QStringList());
        // Steps asked for by the user never report themselves as due. Only a check may.
        QVERIFY(!decision.due || steps.at(n) == "check");
    }
    // Draws that came out the same would prove nothing about going back.
    if (random && steps.count("next") + steps.count("check") >= 2 && results.contains("#0") && results.contains("#1"))
        QVERIFY2(applied.at(0) != applied.at(1), "the first two draws were the same picture");
}

void TestScheduler::nextAndPreviousLeaveTheScheduleAlone()
{
    ManualClock clock(at(13, 14, 0));
    TextScheduler scheduler(clock);
    QCOMPARE(scheduler.start(TimerTexts()), QString());
    clock.set(at(13, 14, 4));
    // A Next step at 14:04 applies position 0.
    QCOMPARE(scheduler.step(Scheduler::Step::Next, TimerTexts(), three).position, 0);
    // The due time stays at 14:10, counted from the 14:00 start: a requested step does not restart
    // the interval.
    QCOMPARE(scheduler.nextDue(TimerTexts()), at(13, 14, 10));
    // Asked for while stopped, it still picks, and starts nothing.
    scheduler.stop();
    // Stopped, a step still moves the walk on, from 0 to 1.
    QCOMPARE(scheduler.step(Scheduler::Step::Next, TimerTexts(), three).position, 1);
    QVERIFY(!scheduler.isRunning());
    // With an empty list, a step has nothing to apply and gives nullopt.
    QCOMPARE(scheduler.step(Scheduler::Step::Next, TimerTexts(), QStringList()).position, std::nullopt);
}

namespace {

// Built as a Schedule directly, not from texts. Each round shows every picture once, in random
// order, with a change every second.
Schedule shuffled()
{
    Schedule schedule;
    schedule.interval = std::chrono::seconds(1);
    schedule.order = Schedule::Order::Random;
    schedule.everyPictureOnce = true;
    return schedule;
}

QStringList names(int count)
{
    QStringList list;
    // Zero-padded to three digits, so p010 sorts after p009. The sorted comparisons with up to 100
    // pictures rely on that.
    for (int n = 0; n < count; ++n)
        list << QStringLiteral("p%1.jpg").arg(n, 3, 10, QChar(u'0'));
    return list;
}

// The pictures `steps` next changes show, one second apart.
QStringList showN(Scheduler& scheduler, ManualClock& clock, const Schedule& schedule, const QStringList& entries,
                  int steps)
{
    QStringList shown;
    for (int n = 0; n < steps; ++n) {
        // One second, the shuffled interval, so each check is due.
        clock.advance(1);
        const Scheduler::Decision decision = scheduler.check(schedule, entries);
        // An empty string stands for a check that applied nothing.
        shown << (decision.position ? entries.at(*decision.position) : QString());
    }
    return shown;
}

} // namespace

void TestScheduler::aShuffledRoundShowsEveryPictureOnce_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("two pictures") << 2;
    QTest::newRow("seven pictures") << 7;
    QTest::newRow("a hundred pictures") << 100;
}

void TestScheduler::aShuffledRoundShowsEveryPictureOnce()
{
    QFETCH(int, count);
    const QStringList entries = names(count);
    ManualClock clock(at(13, 14, 0));
    Scheduler scheduler(clock);
    // A plain Scheduler: the Schedule is given as it is, with no texts in between.
    QCOMPARE(scheduler.start(shuffled()), QString());
    QStringList previousRound;
    for (int round = 0; round < 6; ++round) {
        // count changes make exactly one round when each picture appears once.
        const QStringList shown = showN(scheduler, clock, shuffled(), entries, count);
        QStringList sorted = shown;
        sorted.sort();
        // Sorted, the round must equal the library, so no picture is missed and none repeats.
        QCOMPARE(sorted, entries); // each once
        if (!previousRound.isEmpty()) {
            // The first of the new round must differ from the last of the one before.
            QVERIFY2(shown.first() != previousRound.last(), "the same picture twice in a row across a round's edge");
            // With two pictures, a round [a, b] cannot be followed by one starting with b, so the
            // next is [a, b] again. Only with three or more must the order change.
            if (count > 2)
                QVERIFY(shown != previousRound); // a new shuffle each round
        }
        previousRound = shown;
    }
}

void TestScheduler::aShuffledRoundGoesOnAfterARestart()
{
    const QStringList entries = names(20);
    ManualClock clock(at(13, 14, 0));
    QStringList first;
    Progress kept;
    {
        Scheduler scheduler(clock);
        QCOMPARE(scheduler.start(shuffled()), QString());
        first = showN(scheduler, clock, shuffled(), entries, 8);
        // The state is taken before the scheduler is destroyed at the end of the block.
        kept = scheduler.progress();
    }
    // Progress keeps the name of the last picture shown.
    QCOMPARE(kept.lastShown, first.last());
    Scheduler later(clock);
    // Resumed before start(), so the new scheduler begins inside the kept round.
    later.resume(kept);
    QCOMPARE(later.start(shuffled()), QString());
    // 8 were shown, so 12 more finish the round of 20.
    const QStringList rest = showN(later, clock, shuffled(), entries, 12);
    QStringList round = first + rest;
    round.sort();
    QCOMPARE(round, entries); // the round went on where it was: the twelve not yet shown
    // The next one starts a new round, not with the picture shown last.
    QVERIFY(showN(later, clock, shuffled(), entries, 1).first() != rest.last());
}

void TestScheduler::picturesComingAndGoingInARound()
{
    QStringList entries = names(10);
    ManualClock clock(at(13, 14, 0));
    Scheduler scheduler(clock);
    QCOMPARE(scheduler.start(shuffled()), QString());
    QStringList shown = showN(scheduler, clock, shuffled(), entries, 4);
    // roundSeed identifies the round under way. A new value means a new round began.
    const quint64 round = scheduler.progress().roundSeed;
    // Of those not shown yet, one is deleted behind the list's back and one leaves the list; two pictures are new.
    QStringList waiting = entries;
    // What is left after removing the four shown are the pictures still waiting in this round.
    for (const QString& name : std::as_const(shown))
        waiting.removeAll(name);
    const QString goneBehind = waiting.at(0);
    const QString leftList = waiting.at(1);
    entries.removeAll(leftList);
    entries << "new1.jpg" << "new2.jpg";
    // Only goneBehind is reported missing. It stays listed in entries.
    const Scheduler::Presence present = [&](const QString& name) { return name != goneBehind; };
    QStringList gone;
    for (;;) {
        clock.advance(1);
        const Scheduler::Decision decision = scheduler.check(shuffled(), entries, present);
        // The check that began the new round is left out, along with its position and its gone
        // names.
        if (scheduler.progress().roundSeed != round)
            break; // the next round began
        gone << decision.gone;
        QVERIFY(decision.position);
        shown << entries.at(*decision.position);
    }
    // Within the round none came twice, none gone; every one of the first ten still there came, once.
    QCOMPARE(shown.size(), int(QSet<QString>(shown.cbegin(), shown.cend()).size()));
    QVERIFY(!shown.contains(goneBehind) && !shown.contains(leftList));
    // Every original picture that is still listed and still present must have come once in the
    // round.
    for (const QString& name : names(10)) {
        if (name != goneBehind && name != leftList)
            QVERIFY2(shown.contains(name), qPrintable(name));
    }
    // Only the picture deleted while still listed is named. The one removed from the list is never
    // met.
    QCOMPARE(gone, QStringList{goneBehind});
}

// No GUI is needed, since the clock is a ManualClock and no window is shown.
QTEST_GUILESS_MAIN(TestScheduler)
#include "tst_Scheduler.moc"
