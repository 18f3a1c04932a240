#include "tray/Tray.h"

#include "main_window/MainForm.h"
#include "main_window/Module1.h"
#include "platform/TrayHost.h"
#include "platform/WindowSystem.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QTimer>

Tray::Tray(MainForm& form, Module1& module) : QObject(&form), m_form(form), m_module(module)
{
    form.installEventFilter(this);
    connect(form.mnuShow, &QAction::triggered, this, &Tray::restore);
    // Whatever way the window unloads, no icon is left behind to lead nowhere.
    connect(&form, &MainForm::unloading, this, &Tray::removeIcon);
}

Tray::~Tray()
{
    if (m_module.TrayIcon == m_icon)
        m_module.TrayIcon = nullptr;
}

void Tray::fill()
{
    if (m_icon)
        return;
    // Qt picks its tray path when the first icon is made; ask the same question straight after, so both agree.
    m_icon = new QSystemTrayIcon(m_form.windowIcon(), this);
    m_statusNotifierHost = trayHostIsStatusNotifier();
    m_icon->setObjectName(QStringLiteral("TrayIcon"));
    m_icon->setToolTip(QStringLiteral("Tapestrel"));
    m_icon->setContextMenu(m_form.mnuPopUp);
    connect(m_icon, &QSystemTrayIcon::activated, this, &Tray::activated);
    m_module.TrayIcon = m_icon;
}

bool Tray::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_form && event->type() == QEvent::WindowStateChange && m_form.isMinimized()) {
        // Hiding in the middle of the window system's own state change upsets some window managers: do it next.
        QTimer::singleShot(0, this, &Tray::minimizeToTray);
    }
    return QObject::eventFilter(watched, event);
}

void Tray::minimizeToTray()
{
    if (!m_form.isMinimized() || !m_form.isVisible())
        return;
    // With no notification area, or no icon to show in it, a hidden window could never be found again: it stays
    // minimized in the task bar like any other window.
    if (!m_icon || !QSystemTrayIcon::isSystemTrayAvailable())
        return;
    // A message box still waiting for an answer would go with the window and block the icon's clicks, leaving
    // nothing to click: the window stays in the task bar until the box is answered.
    if (QApplication::activeModalWidget())
        return;
    m_icon->show();
    m_form.hide();
    // The window system may still hold "show minimized" from the minimize; the restore must bring back a window.
    clearMinimizedHint(m_form);
}

void Tray::activated(QSystemTrayIcon::ActivationReason reason)
{
    // StatusNotifierItem hosts turn a double click into single activations, so there a single one must do.
    if (reason == QSystemTrayIcon::DoubleClick || (reason == QSystemTrayIcon::Trigger && m_statusNotifierHost))
        restore();
}

void Tray::restore()
{
    removeIcon();
    m_form.showNormal();
    m_form.raise();
    m_form.activateWindow();
}

void Tray::bringToFront()
{
    if (iconShown()) {
        restore();
        return;
    }
    if (!m_form.isVisible()) {
        // Another of the program's windows stands in for the main window (About, timer settings): that one.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window == &m_form || !window->isVisible() || window->windowType() == Qt::Popup ||
                window->windowType() == Qt::ToolTip)
                continue;
            window->raise();
            window->activateWindow();
            return;
        }
    }
    m_form.showNormal();
    m_form.raise();
    m_form.activateWindow();
}

void Tray::removeIcon()
{
    if (m_icon)
        m_icon->hide();
}
