#pragma once

#include "core/settings/Settings.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QStringList>

#include <functional>
#include <optional>

class Clock;

// Decides when the wallpaper is due to change and which library entry it changes to. It holds no widgets and
// reads the time only through the clock it is given, so it can be driven through days in a moment.
class Scheduler {
public:
    explicit Scheduler(const Clock& clock);

    // Starts, or starts again, counting from now; the walk in order goes on where it was. Returns why it cannot
    // start with this schedule (and then nothing changes), or an empty text.
    QString start(const Schedule& schedule);
    void stop() { m_running = false; }
    bool isRunning() const { return m_running; }

    // Whether the entry of this name is still in the library; none: every entry is taken to be.
    using Presence = std::function<bool(const QString& name)>;

    struct Decision {
        bool due = false;            // a change fell due and was counted as made
        bool intervalMode = false;   // ... by the interval rather than the time of day
        std::optional<int> position; // the entry to apply; none when the library is empty or all of it is gone
        QStringList gone;            // entries found gone from the library and passed by, in the order met
    };
    // Whether a change is due now under this schedule and which of `entries` it takes; when one is, the schedule
    // and the walk move on, whether or not the entry can then be applied. Entries that `present` says are gone are
    // passed by for the next one and named in the decision.
    Decision check(const Schedule& schedule, const QStringList& entries, const Presence& present = {});
    // A picture asked for outside the schedule: the next one as the settings pick it (in order, or at random), or
    // the previous one (in order the one before; at random the picture shown before this one, further back each
    // time). The schedule's times are left as they are. Entries found gone are passed by and named, as by check().
    enum class Step { Next, Previous };
    Decision step(Step step, const Schedule& schedule, const QStringList& entries, const Presence& present = {});

    // When the next change falls due under this schedule: invalid while stopped or when no time of day is known.
    QDateTime nextDue(const Schedule& schedule) const;

    // Goes on from where an earlier run was: in order after the picture it showed last, at random in the same
    // shuffled round; and tells where it is now, for a later run to go on from.
    void resume(const Progress& progress);
    Progress progress() const;

    const QDateTime& LastChange() const { return m_lastChange; }
    int ChangeInterval() const { return m_changeInterval; } // seconds
    int OrderIndex() const { return m_orderIndex; }
    const QString& OrderName() const { return m_orderName; }

private:
    QDateTime nowToTheSecond() const;
    std::optional<QTime> changeAt(const Schedule& schedule) const;
    std::optional<int> pick(const Schedule& schedule, const QStringList& entries, const Presence& present,
                            QStringList& gone);
    std::optional<int> pickFromRound(const QStringList& entries, const Presence& present, QStringList& gone);
    quint64 roundKey(const QString& name) const;
    std::optional<int> pickInOrder(const QStringList& entries, const Presence& present, QStringList& gone);
    void followEntries(const QStringList& entries);
    std::optional<int> stepBackInOrder(const QStringList& entries, const Presence& present, QStringList& gone);
    std::optional<int> stepBackAtRandom(const QStringList& entries, const Presence& present, QStringList& gone);
    std::optional<int> shown(const QStringList& entries, std::optional<int> position);

    const Clock& m_clock;
    bool m_running = false;
    QDateTime m_lastChange;
    int m_changeInterval = 0;
    int m_orderIndex = 0;
    QString m_orderName;
    // The entries as the walk in order last saw them: when the library changes, the walk goes on after the picture
    // it showed last (or the first after that still there) rather than with whatever moved into its place.
    QStringList m_walked;
    // The pictures picked, the latest last: the way back at random. Bounded; nobody steps back that far.
    QStringList m_shown;
    // The time-of-day mode: the last valid time it was given, and when it next fires.
    std::optional<QTime> m_changeAt;
    QDateTime m_nextAt;
    QRandomGenerator m_random;
    // The shuffled round in force: its seed (0 for none yet) and the key of the picture it showed last.
    quint64 m_roundSeed = 0;
    quint64 m_roundPlace = 0;
};
