/*
 * Makes the preferences window the first time it is opened, as a child of the main window, and on
 * every opening loads it with the core's settings and the session-start state. The user's
 * confirmation comes back through confirmed, which gives the settings to the core and touches
 * session start only when that choice changed.
 */
#include "ui/preferences/PreferencesLinks.h"

#include "core/app/AppCore.h"
#include "core/app/SessionStart.h"
#include "ui/preferences/PreferencesWindow.h"
#include "ui/tray/Tray.h"
#include "ui/widgets/Placement.h"

PreferencesLinks::PreferencesLinks(AppCore& core, SessionStart& sessionStart, QWidget& mainWindow, Tray& tray)
    : QObject(&mainWindow), m_core(core), m_sessionStart(sessionStart), m_form(mainWindow), m_tray(tray)
{
}

// QPointer turns null if the window was already destroyed with its parent, so this delete is then
// a no-op.
PreferencesLinks::~PreferencesLinks() { delete m_window; }

PreferencesWindow* PreferencesLinks::window() const { return m_window; }

PreferencesWindow& PreferencesLinks::open()
{
    if (!m_window) {
        m_window = new PreferencesWindow(m_sessionStart.choiceText(), &m_form);
        m_tray.watchStandIn(*m_window);
        connect(m_window, &PreferencesWindow::confirmed, this, &PreferencesLinks::confirmed);
    }
    const bool shownBefore = m_window->isVisible();
    m_window->edit(m_core.settings(), m_sessionStart.isOn());
    m_window->show();
    // Placed only when it was hidden, so opening it again does not move a window the user has
    // dragged.
    if (!shownBefore) {
        if (m_form.isVisible() && !m_form.isMinimized())
            m_window->move(m_form.frameGeometry().center() - m_window->frameGeometry().center() + m_window->pos());
        else
            centreOnScreen(*m_window);
    }
    m_window->raise();
    m_window->activateWindow();
    return *m_window;
}

void PreferencesLinks::confirmed(const Settings& settings, bool startsWithSession)
{
    m_core.changeSettings(settings);
    // A real change to session start only; its outcome reaches the user as one asked for from a
    // window.
    if (startsWithSession != m_sessionStart.isOn())
        m_core.outcomes().deliver(OutcomePolicy::Asker::Window, m_sessionStart.set(startsWithSession));
}

void PreferencesLinks::close()
{
    if (m_window)
        m_window->hide();
}
