#pragma once

#include <QString>
#include <QTime>

#include <chrono>
#include <optional>

// When the wallpaper changes on its own and which picture it takes: what the timer settings window holds, as values.
struct Schedule {
    enum class Mode { Interval, TimeOfDay };
    enum class Order { InOrder, Random };

    Mode mode = Mode::Interval;
    std::chrono::seconds interval{10 * 60};
    std::optional<QTime> changeAt; // none when the time last given could not be read
    Order order = Order::InOrder;
    // At random, every picture once in a shuffled round before any comes again.
    bool everyPictureOnce = false;
    // Why the changes cannot start with what was last typed, in words for the user; empty when they can.
    QString startRefusal;

    bool everyInterval() const { return mode == Mode::Interval; }
    bool random() const { return order == Order::Random; }
    bool operator==(const Schedule&) const = default;
};

// Everything the user chooses, owned by the core; the windows edit a copy and hand it back.
struct Settings {
    Schedule schedule;
    bool timerChosen = false; // "Timer Wallpaper Change"

    bool operator==(const Settings&) const = default;
};

// How far the changes had got, so that a later start goes on from there.
struct Progress {
    bool changesRunning = false;
    QString lastShown; // the picture the changes showed last; the walk in order goes on after it
    // The shuffled round in force: its order, and where in it the changes are (none while no round was drawn).
    quint64 roundSeed = 0;
    quint64 roundPlace = 0;

    bool operator==(const Progress&) const = default;
};

// What is kept from one run to the next.
struct Kept {
    Settings settings;
    Progress progress;

    bool operator==(const Kept&) const = default;
};
