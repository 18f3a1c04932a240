#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

#include <functional>

class QMenu;

// The program's place in the notification area: minimizing the main window puts it there, a double click (or a single
// activation where the host gives no other) or "&Show Tapestrel" brings the window back. The settings and About
// windows stand in for MainForm while it is hidden; they have no minimize button, but window managers may minimize
// them all the same, and out of the task bar a minimized one would be lost: they go to the tray the same way.
class Tray final : public QObject {
    Q_OBJECT
public:
    // The icon stands for `mainWindow`, with `menu` as its menu.
    Tray(QWidget& mainWindow, QMenu& menu);

    // Creates the icon (not yet shown): tip "Tapestrel", the window's icon, the menu. Until this has
    // run, minimizing leaves the window in the task bar, since no icon could lead back to it.
    void fill();
    // Whether the icon goes over D-Bus to a StatusNotifierItem host, decided once when the icon is filled.
    bool statusNotifierHost() const { return m_statusNotifierHost; }
    bool iconShown() const { return m_icon && m_icon->isVisible(); }
    // The icon once it is filled.
    QSystemTrayIcon* icon() const { return m_icon; }

    // Starts with the icon alone, the main window hidden behind it as if it had been minimized to the tray. The
    // session may start the program before its notification area is up: one that comes within hostWaitMs is
    // still used. With none by then, `noTray` runs: the window is to show.
    void startInTray(std::function<void()> noTray);
    static constexpr int hostWaitMs = 5000;

    // Minimizing `window`, one of the program's other windows, puts it in the tray as it does MainForm. While the
    // main window is hidden, `window` has a button in the task bar; beside the main window it stays out of it.
    void watchStandIn(QWidget& window);

    // The window that went to the tray back in its normal state, and the icon gone.
    void restore();
    // The icon goes, whatever window it stands for: the program is ending.
    void removeIcon();
    // Brings the program's front window to the user, out of the tray if it is there.
    void bringToFront();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void minimizeToTray(QWidget& window);
    bool showInTray();
    static void showInFront(QWidget& window);
    void activated(QSystemTrayIcon::ActivationReason reason);

    QWidget& m_form;
    QMenu& m_menu;
    QSystemTrayIcon* m_icon = nullptr;
    QPointer<QWidget> m_inTray; // the window the icon stands for while it is shown
    QList<QPointer<QWidget>> m_standIns;
    bool m_statusNotifierHost = false;
};
