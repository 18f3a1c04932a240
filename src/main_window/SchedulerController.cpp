#include "main_window/SchedulerController.h"

#include "app/AppCore.h"
#include "scheduler/frmTimer.h"
#include "tray/Tray.h"

SchedulerController::SchedulerController(AppCore& core, QWidget& mainWindow, Tray& tray, Dialogs& dialogs,
                                         const Clock& clock)
    : QObject(&mainWindow), m_core(core), m_form(mainWindow), m_tray(tray),
      m_window(new frmTimer(dialogs, clock, &mainWindow))
{
    setObjectName(QStringLiteral("SchedulerController"));
    tray.watchStandIn(*m_window);
    // Read at every check, so what the user changes in the window counts from the next one.
    core.setTimerSettings([window = m_window] { return window->settings(); });
    connect(&core, &AppCore::settingsRequested, this, &SchedulerController::openSettings);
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
}

SchedulerController::~SchedulerController()
{
    // The core outlives the window it read the settings from; it keeps what they were last.
    const TimerSettings last = m_window->settings();
    m_core.setTimerSettings([last] { return last; });
}

void SchedulerController::openSettings()
{
    m_form.hide();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void SchedulerController::hideSettings() { m_window->hide(); }
