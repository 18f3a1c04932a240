#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include "scheduler/Scheduler.h"

class MainForm;
class frmTimer;

// Wires the timer settings window and the scheduler to the main window: "Timer Wallpaper Change" opens the
// settings, "Ok (Minimize)" starts the changes, "Stop Timer" stops them, and `tmrRnd` wakes only when one is due.
class SchedulerController final : public QObject {
    Q_OBJECT
public:
    // The longest sleep while running: a machine that slept, or a clock that was changed, is noticed within it.
    static constexpr int longestSleepMs = 55 * 1000;

    explicit SchedulerController(MainForm& form);
    ~SchedulerController() override;

    frmTimer& settingsWindow() const { return *m_window; }
    const Scheduler& scheduler() const { return m_scheduler; }
    // The full path last handed to the wallpaper.
    const QString& CurrentPicture() const { return m_currentPicture; }

    // Looks at once whether a change is due and makes it, as `tmrRnd` does when it wakes.
    void checkNow();

    // Requests from outside the window. Nothing is shown: each returns what the window would have said.
    // Starts the changes as "Ok (Minimize)" does, without minimizing; empty when they run.
    QString startForCaller();
    void stopChanges();
    struct Stepped {
        QString failure;    // why no picture was applied
        QString note;       // for the caller also when it worked: pictures found gone
        quint64 wallpaper = 0; // the wallpaper request the result waits for, when one was made
    };
    // The next or previous picture, as the settings in force pick it, becomes the wallpaper.
    Stepped stepForCaller(Scheduler::Step step);

    QTimer tmrRnd;

private:
    void openSettings();
    void startChanges();
    void applyEntry(const QString& name);
    void reportGone(const QStringList& names);
    QString goneMessage(const QStringList& names) const;
    void changesStarted();
    void planNextCheck();

    MainForm& m_form;
    frmTimer* m_window;
    Scheduler m_scheduler;
    QString m_currentPicture;
    bool m_changing = false;    // a change is being made; its messages may be open
    bool m_checkMissed = false; // a check came while one was being made
};
