#pragma once

#include <QObject>

class AppCore;
class Clock;
class Dialogs;
class Tray;
class QWidget;
class frmTimer;

// The timer settings window beside the main window: it comes up in the main window's place when the core asks for
// the settings, and when it goes it brings the main window back and hands the core the schedule it holds.
class SchedulerController final : public QObject {
    Q_OBJECT
public:
    SchedulerController(AppCore& core, QWidget& mainWindow, Tray& tray, Dialogs& dialogs, const Clock& clock);
    ~SchedulerController() override;

    // Made the first time it is needed: the first frame of the program does not show it.
    frmTimer& settingsWindow();
    // The program is ending: the settings go without bringing the main window back (their close box would, and
    // that would keep the program from ending).
    void hideSettings();

private:
    void openSettings();

    AppCore& m_core;
    QWidget& m_form;
    Tray& m_tray;
    Dialogs& m_dialogs;
    const Clock& m_clock;
    frmTimer* m_window = nullptr;
};
