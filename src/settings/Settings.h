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
