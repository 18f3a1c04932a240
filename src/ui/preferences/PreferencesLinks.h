#pragma once

#include <QObject>
#include <QPointer>

struct Settings;

class AppCore;
class PreferencesWindow;
class QWidget;
class SessionStart;
class Tray;

// The preferences window as the main window and the tray menu open it: it shows the core's settings, over the main
// window (or in the middle of the screen while that is in the tray), and hands back what the user confirms.
class PreferencesLinks final : public QObject {
    Q_OBJECT
public:
    PreferencesLinks(AppCore& core, SessionStart& sessionStart, QWidget& mainWindow, Tray& tray);
    ~PreferencesLinks() override;

    // Shows the window with the settings of now, making it the first time.
    PreferencesWindow& open();
    PreferencesWindow* window() const;
    // The program is ending: the window goes without a word.
    void close();

private:
    void confirmed(const Settings& settings, bool startsWithSession);

    AppCore& m_core;
    SessionStart& m_sessionStart;
    QWidget& m_form;
    Tray& m_tray;
    QPointer<PreferencesWindow> m_window;
};
