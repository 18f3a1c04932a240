#pragma once

#include <QObject>
#include <QPointer>

class Dialogs;
class Tray;
class QWidget;
class frmAbout;

// The About window as the main window opens it (from the About icon or the tray menu): the main window steps aside
// or stays as it is, and comes back when About closes if nothing else would bring the program back.
class AboutLinks final : public QObject {
    Q_OBJECT
public:
    enum class Opening {
        FromAboutIcon, // the main window steps aside while About is open
        FromTrayMenu,  // the main window stays as it is: in the tray, usually
    };

    AboutLinks(QWidget& mainWindow, Tray& tray, Dialogs& dialogs);
    ~AboutLinks() override;

    // Shows the About window, loading it if it is not open; returns it.
    frmAbout* openAbout(Opening how);
    // The About window while it is open.
    frmAbout* about() const;
    // The program is ending: About goes too, without bringing back the window that is closing.
    void closeAbout();

private:
    void aboutUnloading();

    QWidget& m_form;
    Tray& m_tray;
    Dialogs& m_dialogs;
    QPointer<frmAbout> m_about;
    Opening m_opening = Opening::FromAboutIcon;
};
