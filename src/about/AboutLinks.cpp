#include "about/AboutLinks.h"

#include "about/ContactLinks.h"
#include "about/frmAbout.h"
#include "main_window/Twips.h"
#include "main_window/MainForm.h"
#include "platform/Dialogs.h"
#include "tray/Tray.h"

#include <QAction>
#include <QCursor>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

AboutLinks::AboutLinks(MainForm& form, Dialogs& dialogs) : QObject(&form), m_form(form), m_dialogs(dialogs)
{
    // Moves over the bare window put the links' colours back, so the window must hear of them.
    form.setMouseTracking(true);
    form.installEventFilter(this);
    for (QWidget* control : std::initializer_list<QWidget*>{form.WebLabel, form.EmailLabel, form.Label2,
                                                            form.ImageAbout, form.Image1, form.lblTimeDate,
                                                            form.cmdAddImg, form.cmdCancel, form.Label1})
        control->installEventFilter(this);
    connect(form.mnuChange, &QAction::triggered, this, [this] { openAbout(Opening::FromTrayMenu); });
    // The program is ending: About goes too, without bringing back the window that is closing.
    connect(&form, &MainForm::unloading, this, [this] {
        if (m_about) {
            disconnect(m_about, nullptr, this, nullptr);
            m_about->close();
        }
    });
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

frmAbout* AboutLinks::openAbout(Opening how)
{
    if (!m_about) {
        m_opening = how;
        m_about = new frmAbout(m_dialogs);
        connect(m_about, &frmAbout::unloading, this, &AboutLinks::aboutUnloading);
        m_form.tray().watchStandIn(*m_about);
    }
    m_about->show();
    m_about->raise();
    m_about->activateWindow();
    if (how == Opening::FromAboutIcon)
        m_form.hide();
    return m_about;
}

void AboutLinks::aboutUnloading()
{
    if (m_opening == Opening::FromAboutIcon || (!m_form.isVisible() && !m_form.tray().iconShown())) {
        // Also when About was closed by its close box: otherwise nothing would be left to bring the program back.
        m_form.showNormal();
        m_form.raise();
        m_form.activateWindow();
    }
    // Opened from the tray, the main window keeps the state it had: still in the tray, its icon shown.
}

bool AboutLinks::eventFilter(QObject* watched, QEvent* event)
{
    using Spot = HoverColours::Spot;
    if (watched == &m_form) {
        if (event->type() == QEvent::MouseMove) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (!m_form.childAt(mouse->position().toPoint()))
                moveOver(Spot::Background);
        }
        return false;
    }


    if (event->type() == QEvent::Enter) {
        if (watched == m_form.WebLabel) {
            moveOver(Spot::WebLabel);
            m_form.WebLabel->setCursor(QCursor(m_form.WebImage->pixmap(), 0, 0));
        } else if (watched == m_form.EmailLabel) {
            moveOver(Spot::EmailLabel);
            m_form.EmailLabel->setCursor(QCursor(m_form.InfoImage->pixmap(), 0, 0));
        } else if (watched == m_form.Label2) {
            moveOver(Spot::HowTo);
            m_form.Label2->setCursor(QCursor(m_form.InfoIcon->pixmap(), 0, 0));
        } else if (watched == m_form.Image1 || watched == m_form.lblTimeDate) {
            moveOver(Spot::PreviewOrClock);
        } else if (watched == m_form.cmdAddImg || watched == m_form.cmdCancel || watched == m_form.Label1) {
            moveOver(Spot::ButtonsOrNotice);
        }
        return false;
    }

    if (watched == m_form.EmailLabel || watched == m_form.WebLabel || watched == m_form.Label2 ||
        watched == m_form.ImageAbout) {
        // The press is taken, so the release comes back here; a click is a left release over the control.
        if (event->type() == QEvent::MouseButtonPress)
            return true;
        if (event->type() != QEvent::MouseButtonRelease)
            return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton ||
            !static_cast<QWidget*>(watched)->rect().contains(mouse->position().toPoint()))
            return true;
        if (watched == m_form.EmailLabel)
            ContactLinks::open(&m_form, m_dialogs, ContactLinks::makerMail());
        else if (watched == m_form.WebLabel)
            ContactLinks::open(&m_form, m_dialogs, ContactLinks::makerWeb());
        else if (watched == m_form.Label2)
            HowTo();
        else
            openAbout(Opening::FromAboutIcon);
        return true;
    }
    return false;
}

void AboutLinks::moveOver(HoverColours::Spot spot)
{
    m_colours.moveOver(spot);
    setTextColour(m_form.WebLabel, m_colours.web);
    setTextColour(m_form.EmailLabel, m_colours.email);
    setTextColour(m_form.Label2, m_colours.howTo);
}

void AboutLinks::HowTo()
{
    m_dialogs.message(&m_form, ContactLinks::howToText(), QStringLiteral("Tapestrel - How To"),
                      Dialogs::Icon::Information);
}
