#include "core/scheduler/Scheduler.h"

#include "platform/Clock.h"

#include <QHash>
#include <QSet>

#include <random>

namespace {

// The first moment at or after `from` that the clock reads `time`.
QDateTime firstAtOrAfter(const QDateTime& from, const QTime& time)
{
    QDateTime at(from.date(), time);
    if (at < from)
        at = QDateTime(from.date().addDays(1), time);
    return at;
}

} // namespace

Scheduler::Scheduler(const Clock& clock) : m_clock(clock) {}

QDateTime Scheduler::nowToTheSecond() const
{
    const QDateTime now = m_clock.now();
    return now.addMSecs(-now.time().msec());
}

QString Scheduler::start(const Schedule& schedule)
{
    if (!schedule.startRefusal.isEmpty())
        return schedule.startRefusal;
    const QDateTime now = nowToTheSecond();
    m_running = true;
    m_lastChange = now;
    m_changeInterval = int(schedule.interval.count());
    m_changeAt = schedule.changeAt;
    // A time already past today waits for tomorrow's.
    m_nextAt = m_changeAt ? firstAtOrAfter(now, *m_changeAt) : QDateTime();
    return QString();
}

std::optional<QTime> Scheduler::changeAt(const Schedule& schedule) const
{
    return schedule.changeAt ? schedule.changeAt : m_changeAt;
}

Scheduler::Decision Scheduler::check(const Schedule& schedule, const QStringList& entries,
                                     const Presence& present)
{
    Decision decision;
    if (!m_running)
        return decision;
    const QDateTime now = nowToTheSecond();

    if (schedule.everyInterval()) {
        // Coming back to the time of day later counts from then, as a fresh start would.
        m_nextAt = QDateTime();
        // A clock set back counts the interval from the new time rather than waiting for the old one to return.
        if (now < m_lastChange)
            m_lastChange = now;
        if (m_lastChange.addSecs(m_changeInterval) > now)
            return decision;
        m_lastChange = now;
        decision.due = true;
        decision.intervalMode = true;
        decision.position = shown(entries, pick(schedule, entries, present, decision.gone));
        return decision;
    }

    const std::optional<QTime> at = changeAt(schedule);
    if (!at)
        return decision;
    // A new time, a first check in this mode, or a clock set back by more than a day: plan from now.
    if (at != m_changeAt || !m_nextAt.isValid() || m_nextAt > now.addDays(1))
        m_nextAt = firstAtOrAfter(now, *at);
    m_changeAt = at;
    if (m_nextAt > now)
        return decision;
    // Once, however many days were missed asleep; then at that time each following day.
    m_nextAt = firstAtOrAfter(now.addSecs(1), *at);
    decision.due = true;
    decision.position = shown(entries, pick(schedule, entries, present, decision.gone));
    return decision;
}

Scheduler::Decision Scheduler::step(Step step, const Schedule& schedule, const QStringList& entries,
                                    const Presence& present)
{
    Decision decision;
    if (step == Step::Next)
        decision.position = shown(entries, pick(schedule, entries, present, decision.gone));
    else if (schedule.random())
        decision.position = stepBackAtRandom(entries, present, decision.gone);
    else
        decision.position = shown(entries, stepBackInOrder(entries, present, decision.gone));
    return decision;
}

std::optional<int> Scheduler::shown(const QStringList& entries, std::optional<int> position)
{
    constexpr qsizetype remembered = 100;
    if (position) {
        m_shown.append(entries.at(*position));
        if (m_shown.size() > remembered)
            m_shown.removeFirst();
    }
    return position;
}

std::optional<int> Scheduler::stepBackInOrder(const QStringList& entries, const Presence& present, QStringList& gone)
{
    const int count = int(entries.size());
    if (count == 0)
        return std::nullopt;
    followEntries(entries);
    // Back from the picture shown last; with none shown yet, back from the one that would come next.
    const int last = int(entries.indexOf(m_orderName));
    int position = last >= 0 ? last : m_orderIndex;
    for (int tried = 0; tried < count; ++tried) {
        position = (position - 1 + count) % count;
        const QString& name = entries.at(position);
        if (!present || present(name)) {
            // The walk goes on forward from here, so "next" returns to where "previous" came from.
            m_orderName = name;
            m_orderIndex = (position + 1) % count;
            return position;
        }
        gone.append(name);
    }
    return std::nullopt;
}

std::optional<int> Scheduler::stepBackAtRandom(const QStringList& entries, const Presence& present, QStringList& gone)
{
    // The last one picked is on the desktop now; the one before it comes back and is then the last.
    while (m_shown.size() >= 2) {
        m_shown.removeLast();
        const QString& name = m_shown.constLast();
        const int position = int(entries.indexOf(name));
        if (position < 0)
            continue; // taken off the list since
        if (!present || present(name))
            return position;
        if (!gone.contains(name))
            gone.append(name);
    }
    return std::nullopt;
}

void Scheduler::resume(const Progress& progress)
{
    m_orderName = progress.lastShown;
    m_walked.clear();
    m_shown.clear();
    if (!progress.lastShown.isEmpty())
        m_shown.append(progress.lastShown);
    m_roundSeed = progress.roundSeed;
    m_roundPlace = progress.roundPlace;
}

Progress Scheduler::progress() const
{
    Progress progress;
    progress.changesRunning = m_running;
    progress.lastShown = m_shown.isEmpty() ? m_orderName : m_shown.constLast();
    progress.roundSeed = m_roundSeed;
    progress.roundPlace = m_roundPlace;
    return progress;
}

quint64 Scheduler::roundKey(const QString& name) const
{
    // The same on every system and in every run, so a round goes on after a restart: FNV-1a over the name, mixed
    // with the round's seed (splitmix64). Never 0, the place before the first.
    quint64 hash = 0xcbf29ce484222325ull;
    for (const QChar c : name) {
        hash ^= c.unicode();
        hash *= 0x100000001b3ull;
    }
    quint64 mixed = hash ^ m_roundSeed;
    mixed += 0x9e3779b97f4a7c15ull;
    mixed = (mixed ^ (mixed >> 30)) * 0xbf58476d1ce4e5b9ull;
    mixed = (mixed ^ (mixed >> 27)) * 0x94d049bb133111ebull;
    return (mixed ^ (mixed >> 31)) | 1;
}

std::optional<int> Scheduler::pickFromRound(const QStringList& entries, const Presence& present, QStringList& gone)
{
    // A round is the entries in the order of their keys; the place is the key of the last one shown. A picture
    // added during a round joins it where its key falls, one deleted is passed by: none comes twice in a round.
    const QString last = m_shown.isEmpty() ? QString() : m_shown.constLast();
    const auto next = [this, &entries](quint64 after, const QSet<int>& passed) -> std::optional<std::pair<int, quint64>> {
        std::optional<std::pair<int, quint64>> best;
        for (int n = 0; n < int(entries.size()); ++n) {
            const quint64 key = roundKey(entries.at(n));
            if (key > after && (!best || key < best->second) && !passed.contains(n))
                best = std::pair{n, key};
        }
        return best;
    };
    QSet<int> passed;
    for (int rounds = 0; rounds < 2; ++rounds) {
        if (m_roundSeed == 0 || !next(m_roundPlace, passed)) {
            // A new round, which does not start with the picture the last one ended on.
            for (int draws = 0; draws < 8; ++draws) {
                m_roundSeed = m_random.generate64() | 1;
                const auto first = next(0, passed);
                if (!first || entries.size() < 2 || entries.at(first->first) != last)
                    break;
            }
            m_roundPlace = 0;
        }
        while (const auto candidate = next(m_roundPlace, passed)) {
            const QString& name = entries.at(candidate->first);
            if (!present || present(name)) {
                m_roundPlace = candidate->second;
                return candidate->first;
            }
            passed.insert(candidate->first);
            gone.append(name);
        }
    }
    return std::nullopt;
}

QDateTime Scheduler::nextDue(const Schedule& schedule) const
{
    if (!m_running)
        return QDateTime();
    if (schedule.everyInterval())
        return m_lastChange.addSecs(m_changeInterval);
    const std::optional<QTime> at = changeAt(schedule);
    if (!at)
        return QDateTime();
    if (at == m_changeAt && m_nextAt.isValid())
        return m_nextAt;
    return firstAtOrAfter(nowToTheSecond(), *at);
}

std::optional<int> Scheduler::pick(const Schedule& schedule, const QStringList& entries, const Presence& present,
                                   QStringList& gone)
{
    const int count = int(entries.size());
    if (count == 0)
        return std::nullopt;
    if (!schedule.random())
        return pickInOrder(entries, present, gone);
    // Drawn afresh from the clock each time.
    const qint64 msecs = m_clock.now().toMSecsSinceEpoch();
    std::seed_seq seed{quint32(msecs), quint32(quint64(msecs) >> 32)};
    m_random.seed(seed);
    if (schedule.everyPictureOnce)
        return pickFromRound(entries, present, gone);
    int position = int(m_random.bounded(count));
    if (!present || present(entries.at(position)))
        return position;
    // Gone: draw again among the others until one is there.
    gone.append(entries.at(position));
    QList<int> left;
    left.reserve(count - 1);
    for (int n = 0; n < count; ++n)
        if (n != position)
            left.append(n);
    while (!left.isEmpty()) {
        position = left.takeAt(int(m_random.bounded(int(left.size()))));
        if (present(entries.at(position)))
            return position;
        gone.append(entries.at(position));
    }
    return std::nullopt;
}

void Scheduler::followEntries(const QStringList& entries)
{
    if (entries == m_walked)
        return;
    QHash<QString, int> now;
    now.reserve(entries.size());
    for (int n = 0; n < int(entries.size()); ++n)
        now.insert(entries.at(n), n);
    int next = 0;
    const int before = int(m_walked.size());
    if (const auto last = now.constFind(m_orderName); !m_orderName.isEmpty() && last != now.cend()) {
        // After the picture shown last, which takes in pictures added just after it.
        next = *last + 1;
    } else if (before == 0 && !m_orderName.isEmpty()) {
        // Resumed from an earlier run, and the picture it showed last is gone since: the first after its place in the
        // list's order.
        const QString folded = m_orderName.toCaseFolded();
        next = 0;
        for (int n = 0; n < int(entries.size()); ++n) {
            if (entries.at(n).toCaseFolded() > folded) {
                next = n;
                break;
            }
        }
    } else if (before > 0) {
        // That one is gone: the one that was to come next, or the first after it (round the end) still there.
        const int from = m_orderIndex >= 0 && m_orderIndex < before ? m_orderIndex : 0;
        for (int step = 0; step < before; ++step) {
            const auto found = now.constFind(m_walked.at((from + step) % before));
            if (found != now.cend()) {
                next = *found;
                break;
            }
        }
    }
    m_orderIndex = next;
    m_walked = entries;
}

std::optional<int> Scheduler::pickInOrder(const QStringList& entries, const Presence& present, QStringList& gone)
{
    const int count = int(entries.size());
    followEntries(entries);
    for (int tried = 0; tried < count; ++tried) {
        // Wrapped before taking, not after: whatever changed the list, the index taken is inside it.
        if (m_orderIndex < 0 || m_orderIndex > count - 1)
            m_orderIndex = 0;
        const int position = m_orderIndex;
        // Moved on before the entry is tried, so a picture that fails is not tried again and again.
        m_orderIndex = position + 1 > count - 1 ? 0 : position + 1;
        const QString& name = entries.at(position);
        if (!present || present(name)) {
            m_orderName = name;
            return position;
        }
        gone.append(name);
    }
    return std::nullopt;
}
