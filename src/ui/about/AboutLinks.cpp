#include "ui/about/AboutLinks.h"

#include "ui/about/frmAbout.h"
#include "ui/tray/Tray.h"

#include <QWidget>

AboutLinks::AboutLinks(QWidget& mainWindow, Tray& tray, Dialogs& dialogs)
    : QObject(&mainWindow), m_form(mainWindow), m_tray(tray), m_dialogs(dialogs)
{
}

AboutLinks::~AboutLinks()
{
    // The program is ending: About goes with it, without bringing anything back.
    if (m_about) {
        disconnect(m_about, nullptr, this, nullptr);
        delete m_about;
    }
}

frmAbout* AboutLinks::about() const { return m_about; }

void AboutLinks::closeAbout()
{
    if (m_about) {
        disconnect(m_about, nullptr, this, nullptr);
        m_about->close();
    }
}

frmAbout* AboutLinks::openAbout(Opening how)
{
    if (!m_about) {
        m_opening = how;
        m_about = new frmAbout(m_dialogs);
        connect(m_about, &frmAbout::unloading, this, &AboutLinks::aboutUnloading);
        m_tray.watchStandIn(*m_about);
    }
    // The main window steps aside first, so that About shows as the program's one window, in the task bar.
    if (how == Opening::FromAboutIcon)
        m_form.hide();
    m_about->show();
    m_about->raise();
    m_about->activateWindow();
    return m_about;
}

void AboutLinks::aboutUnloading()
{
    if (m_opening == Opening::FromAboutIcon || (!m_form.isVisible() && !m_tray.iconShown())) {
        // Also when About was closed by its close box: otherwise nothing would be left to bring the program back.
        // About, closing, goes first: the main window comes back as the one window, and takes the focus.
        m_about->hide();
        m_form.showNormal();
        m_form.raise();
        m_form.activateWindow();
    }
    // Opened from the tray, the main window keeps the state it had: still in the tray, its icon shown.
}
