#include "ui/tray/Tray.h"

#include "platform/TrayHost.h"
#include "ui/widgets/WindowSystem.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QMenu>
#include <QTimer>

Tray::Tray(QWidget& mainWindow, QMenu& menu) : QObject(&mainWindow), m_form(mainWindow), m_menu(menu)
{
    mainWindow.installEventFilter(this);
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
    m_icon->setContextMenu(&m_menu);
    connect(m_icon, &QSystemTrayIcon::activated, this, &Tray::activated);
}

void Tray::startInTray(std::function<void()> noTray)
{
    fill();
    if (showInTray())
        return;
    auto* waiting = new QTimer(this);
    waiting->setInterval(100);
    connect(waiting, &QTimer::timeout, this,
            [this, waiting, noTray = std::move(noTray), deadline = QDeadlineTimer(hostWaitMs)] {
                // A second start may have brought the window out meanwhile: it stays as it is.
                const bool settled = m_form.isVisible() || showInTray();
                if (!settled && !deadline.hasExpired())
                    return;
                waiting->stop();
                waiting->deleteLater();
                if (!settled)
                    noTray();
            });
    waiting->start();
}

bool Tray::showInTray()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    m_inTray = &m_form;
    m_icon->show();
    return true;
}

void Tray::watchStandIn(QWidget& window)
{
    window.installEventFilter(this);
    m_standIns.removeAll(nullptr); // each About is dropped when it closes
    m_standIns.append(&window);
}

bool Tray::eventFilter(QObject* watched, QEvent* event)
{
    // Only the main window and the stand-ins are watched.
    auto* window = static_cast<QWidget*>(watched);
    // While the main window is hidden for them, a stand-in is all there is of the program on screen: it has a
    // task-bar button of its own, or a window that goes behind others could only be found by a second start.
    // Beside the main window it stays out of the task bar.
    if (window != &m_form && (event->type() == QEvent::Show || event->type() == QEvent::ShowToParent)) {
        setInTaskBar(*window, !m_form.isVisible());
    } else if (window == &m_form && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        for (const QPointer<QWidget>& standIn : std::as_const(m_standIns)) {
            if (standIn && standIn->isVisible())
                setInTaskBar(*standIn, !m_form.isVisible());
        }
    }
    if (event->type() == QEvent::WindowStateChange && window->isMinimized()) {
        // Hiding in the middle of the window system's own state change upsets some window managers: do it next.
        QTimer::singleShot(0, this, [this, minimized = QPointer<QWidget>(window)] {
            if (minimized)
                minimizeToTray(*minimized);
        });
    } else if (event->type() == QEvent::Show && !event->spontaneous() && window == m_inTray) {
        // The program showed the window in the tray some other way (the scheduler opens the settings; the window
        // system's own show events, which follow a minimize too, do not count): the icon no longer leads anywhere.
        // A plain show keeps the minimized state the window went to the tray in, and would lose it: undo that next.
        m_inTray = nullptr;
        removeIcon();
        QTimer::singleShot(0, this, [shown = QPointer<QWidget>(window)] {
            if (shown && shown->isMinimized())
                showInFront(*shown);
        });
    }
    return QObject::eventFilter(watched, event);
}

void Tray::minimizeToTray(QWidget& window)
{
    if (!window.isMinimized() || !window.isVisible())
        return;
    // With no notification area, or no icon to show in it, a hidden window could never be found again. A message
    // box still waiting for an answer would go with the window and block the icon's clicks, leaving nothing to
    // click. Either way MainForm stays minimized in the task bar like any other window; a stand-in comes straight
    // back, since task bars that leave tool windows out would not show it minimized.
    if (!m_icon || !QSystemTrayIcon::isSystemTrayAvailable() || QApplication::activeModalWidget()) {
        if (&window != &m_form)
            showInFront(window);
        return;
    }
    m_icon->show();
    m_inTray = &window;
    window.hide();
    // The window system may still hold "show minimized" from the minimize; the restore must bring back a window.
    clearMinimizedHint(window);
}

void Tray::activated(QSystemTrayIcon::ActivationReason reason)
{
    // StatusNotifierItem hosts turn a double click into single activations, so there a single one must do.
    if (reason == QSystemTrayIcon::DoubleClick || (reason == QSystemTrayIcon::Trigger && m_statusNotifierHost))
        restore();
}

void Tray::restore()
{
    QWidget& window = m_inTray ? *m_inTray : static_cast<QWidget&>(m_form);
    m_inTray = nullptr;
    removeIcon();
    showInFront(window);
}

void Tray::showInFront(QWidget& window)
{
    window.showNormal();
    window.raise();
    window.activateWindow();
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
            showInFront(*window);
            return;
        }
    }
    showInFront(m_form);
}

void Tray::removeIcon()
{
    if (m_icon)
        m_icon->hide();
}
