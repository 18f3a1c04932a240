#pragma once

#include <QObject>
#include <QPointer>

class AppCore;
class PreferencesWindow;
class QWidget;
class Tray;

// The preferences window as the main window and the tray menu open it: it shows the core's settings, over the main
// window (or in the middle of the screen while that is in the tray), and hands back what the user confirms.
class PreferencesLinks final : public QObject {
    Q_OBJECT
public:
    PreferencesLinks(AppCore& core, QWidget& mainWindow, Tray& tray);
    ~PreferencesLinks() override;

    // Shows the window with the settings of now, making it the first time.
    PreferencesWindow& open();
    PreferencesWindow* window() const;
    // The program is ending: the window goes without a word.
    void close();

private:
    AppCore& m_core;
    QWidget& m_form;
    Tray& m_tray;
    QPointer<PreferencesWindow> m_window;
};
