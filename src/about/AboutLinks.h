#pragma once

#include "about/HoverColours.h"

#include <QObject>
#include <QPointer>

class Dialogs;
class MainForm;
class QLabel;
class frmAbout;

// What the main window offers besides the library: the About window (from the About icon or the tray menu), the
// mail and web links, the "HowTo" message, and the links' hover colours and pointers.
class AboutLinks final : public QObject {
    Q_OBJECT
public:
    enum class Opening {
        FromAboutIcon, // the main window steps aside while About is open
        FromTrayMenu,  // the main window stays as it is: in the tray, usually
    };

    AboutLinks(MainForm& form, Dialogs& dialogs);
    ~AboutLinks() override;

    // Shows the About window, loading it if it is not open; returns it.
    frmAbout* openAbout(Opening how);
    // The About window while it is open.
    frmAbout* about() const;

    const HoverColours& colours() const { return m_colours; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void aboutUnloading();
    void moveOver(HoverColours::Spot spot);
    void HowTo();

    MainForm& m_form;
    Dialogs& m_dialogs;
    QPointer<frmAbout> m_about;
    Opening m_opening = Opening::FromAboutIcon;
    HoverColours m_colours;
};
