#include "ui/main_window/SchedulerController.h"

#include "core/app/AppCore.h"
#include "core/scheduler/TimerRules.h"
#include "ui/scheduler/frmTimer.h"
#include "ui/tray/Tray.h"

SchedulerController::SchedulerController(AppCore& core, QWidget& mainWindow, Tray& tray, Dialogs& dialogs,
                                         const Clock& clock)
    : QObject(&mainWindow), m_core(core), m_form(mainWindow), m_tray(tray), m_dialogs(dialogs), m_clock(clock)
{
    setObjectName(QStringLiteral("SchedulerController"));
    connect(&core, &AppCore::settingsRequested, this, &SchedulerController::openSettings);
}

frmTimer& SchedulerController::settingsWindow()
{
    if (m_window)
        return *m_window;
    m_window = new frmTimer(m_dialogs, m_clock, &m_form);
    m_window->showTexts(TimerRules::textsFor(m_core.settings().schedule));
    m_tray.watchStandIn(*m_window);
    connect(m_window, &frmTimer::closedToMain, this, [this] {
        // A change can bring the settings up while the program sits in the tray: coming back takes it out of there.
        if (m_tray.iconShown())
            m_tray.restore();
        else
            m_form.show();
        // What the window holds now is what the changes go by from the next check on.
        m_core.changeSchedule(m_window->schedule(m_core.settings().schedule));
    });
    return *m_window;
}

SchedulerController::~SchedulerController() = default;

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
