#include "main_window/SchedulerController.h"

#include "app/AppCore.h"
#include "scheduler/frmTimer.h"
#include "tray/Tray.h"

SchedulerController::SchedulerController(AppCore& core, QWidget& mainWindow, Tray& tray, Dialogs& dialogs,
                                         const Clock& clock)
    : QObject(&mainWindow), m_core(core), m_form(mainWindow), m_tray(tray), m_dialogs(dialogs), m_clock(clock)
{
    setObjectName(QStringLiteral("SchedulerController"));
    // Until the window is made, the settings are those it opens with; the changes cannot start before the user
    // has seen it.
    core.setTimerSettings([] { return TimerSettings(); });
    connect(&core, &AppCore::settingsRequested, this, &SchedulerController::openSettings);
}

frmTimer& SchedulerController::settingsWindow()
{
    if (m_window)
        return *m_window;
    m_window = new frmTimer(m_dialogs, m_clock, &m_form);
    m_tray.watchStandIn(*m_window);
    // Read at every check, so what the user changes in the window counts from the next one.
    m_core.setTimerSettings([window = m_window] { return window->settings(); });
    connect(m_window, &frmTimer::closedToMain, this, [this] {
        // A change can bring the settings up while the program sits in the tray: coming back takes it out of there.
        if (m_tray.iconShown())
            m_tray.restore();
        else
            m_form.show();
        // The settings may have changed what is due next.
        if (m_core.changesRunning())
            m_core.checkNow();
    });
    return *m_window;
}

SchedulerController::~SchedulerController()
{
    // The core outlives the window it read the settings from; it keeps what they were last.
    const TimerSettings last = m_window ? m_window->settings() : TimerSettings();
    m_core.setTimerSettings([last] { return last; });
}

void SchedulerController::openSettings()
{
    frmTimer& window = settingsWindow();
    m_form.hide();
    window.show();
    window.raise();
    window.activateWindow();
}

void SchedulerController::hideSettings()
{
    if (m_window)
        m_window->hide();
}
