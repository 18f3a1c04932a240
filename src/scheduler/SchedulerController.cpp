#include "scheduler/SchedulerController.h"

#include "library/Picture.h"
#include "library/PictureLibrary.h"
#include "library/PictureList.h"
#include "main_window/AppServices.h"
#include "main_window/Twips.h"
#include "main_window/MainForm.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "scheduler/frmTimer.h"
#include "tray/Tray.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

SchedulerController::SchedulerController(MainForm& form)
    : QObject(&form), m_form(form), m_window(new frmTimer(form.services().dialogs, form.services().clock, &form)),
      m_scheduler(form.services().clock)
{
    setObjectName(QStringLiteral("SchedulerController"));
    form.tray().watchStandIn(*m_window);
    tmrRnd.setObjectName(QStringLiteral("tmrRnd"));
    tmrRnd.setSingleShot(true);
    connect(&tmrRnd, &QTimer::timeout, this, &SchedulerController::checkNow);

    connect(form.chkRnd, &QCheckBox::clicked, this, [this](bool checked) {
        if (checked)
            openSettings();
    });
    connect(form.cmdOK, &QPushButton::clicked, this, &SchedulerController::startChanges);
    connect(form.cmdStop, &QPushButton::clicked, this, &SchedulerController::stopChanges);
    // The program is ending: no more changes, and the settings go without bringing the main window back (their
    // close box would, and that would keep the program from ending).
    connect(&form, &MainForm::unloading, this, [this] {
        stopChanges();
        m_window->hide();
    });
    connect(m_window, &frmTimer::closedToMain, this, [this] {
        // A change can bring the settings up while the program sits in the tray: coming back takes it out of there.
        if (m_form.tray().iconShown())
            m_form.tray().restore();
        else
            m_form.show();
        // The settings may have changed what is due next.
        if (m_scheduler.isRunning())
            checkNow();
    });
}

SchedulerController::~SchedulerController() = default;

void SchedulerController::openSettings()
{
    setTextColour(m_form.chkRnd, 0x00000000);
    m_form.hide();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

namespace {
const char* const selectTimerFirst = "Please Select Timer Properties before starting the Tapestrel!";
}

void SchedulerController::startChanges()
{
    Dialogs& dialogs = m_form.services().dialogs;
    if (!m_form.chkRnd->isChecked()) {
        dialogs.message(&m_form, QString::fromLatin1(selectTimerFirst), QStringLiteral("Tapestrel Information"),
                        Dialogs::Icon::Critical);
        setTextColour(m_form.chkRnd, 0x00000FFF);
        return;
    }
    const QString refusal = m_scheduler.start(m_window->settings());
    if (!refusal.isEmpty()) {
        dialogs.message(&m_form, refusal, applicationTitle(), Dialogs::Icon::Warning);
        return;
    }
    changesStarted();
    m_form.showMinimized();
}

QString SchedulerController::startForCaller()
{
    if (!m_form.chkRnd->isChecked())
        return QString::fromLatin1(selectTimerFirst);
    const QString refusal = m_scheduler.start(m_window->settings());
    if (refusal.isEmpty())
        changesStarted();
    return refusal;
}

void SchedulerController::changesStarted()
{
    m_form.cmdStop->setEnabled(true);
    planNextCheck();
}

SchedulerController::Stepped SchedulerController::stepForCaller(Scheduler::Step step)
{
    Stepped stepped;
    const Folders& folders = m_form.services().folders;
    const QString library = folders.libraryFolder();
    const QStringList entries = m_form.lstPic->entries();
    const Scheduler::Decision decision =
        m_scheduler.step(step, m_window->settings(), entries,
                         [&library](const QString& name) { return PictureLibrary::holds(library, name); });
    if (!decision.gone.isEmpty()) {
        m_form.lstPic->takeOff(decision.gone);
        stepped.note = goneMessage(decision.gone);
    }
    if (!decision.position) {
        stepped.failure = decision.gone.size() == entries.size()
                              ? tr("There are no pictures in the library to change to.")
                              : tr("There is no earlier picture to go back to.");
        return stepped;
    }
    const QString path = folders.entryPath(entries.at(*decision.position));
    QString error;
    const std::optional<Picture> picture = Picture::fromFile(path, &error);
    if (!picture) {
        stepped.failure = tr("The wallpaper could not be changed to %1: %2").arg(QDir::toNativeSeparators(path), error);
        return stepped;
    }
    stepped.failure = m_form.previewForCaller(*picture, QDir::toNativeSeparators(path));
    if (!stepped.failure.isEmpty())
        return stepped;
    m_currentPicture = m_form.txtLoad->text();
    stepped.wallpaper = m_form.setWallPaperForCaller();
    return stepped;
}

void SchedulerController::stopChanges()
{
    m_scheduler.stop();
    tmrRnd.stop();
    m_form.cmdStop->setEnabled(false);
}

void SchedulerController::checkNow()
{
    if (!m_scheduler.isRunning())
        return;
    if (m_changing) {
        // A message of the change under way is open: no second change piles up behind it.
        m_checkMissed = true;
        return;
    }
    m_changing = true;
    const QString library = m_form.services().folders.libraryFolder();
    const QStringList entries = m_form.lstPic->entries();
    const Scheduler::Decision decision =
        m_scheduler.check(m_window->settings(), entries,
                          [&library](const QString& name) { return PictureLibrary::holds(library, name); });
    // Pictures deleted by another program since the list last followed the folder: off the list, so that they
    // are neither tried nor reported again.
    if (!decision.gone.isEmpty())
        m_form.lstPic->takeOff(decision.gone);
    if (decision.due && decision.intervalMode && !m_form.chkRnd->isChecked()) {
        // The timer runs, so the box says so again; as a click on it would, that brings up the settings.
        m_form.chkRnd->setChecked(true);
        openSettings();
    }
    if (decision.position)
        applyEntry(entries.at(*decision.position));
    if (!decision.gone.isEmpty())
        reportGone(decision.gone);
    m_changing = false;
    planNextCheck();
}

void SchedulerController::applyEntry(const QString& name)
{
    const QString path = m_form.services().folders.entryPath(name);
    QString error;
    const std::optional<Picture> picture = Picture::fromFile(path, &error);
    if (!picture) {
        m_form.services().dialogs.message(&m_form,
                                          tr("The wallpaper could not be changed to %1: %2\nThe timer keeps running.")
                                              .arg(QDir::toNativeSeparators(path), error),
                                          applicationTitle(), Dialogs::Icon::Warning);
        return;
    }
    // The preview tells the user itself when it cannot show the picture.
    if (!m_form.showPicture(*picture, QDir::toNativeSeparators(path)))
        return;
    m_currentPicture = m_form.txtLoad->text();
    m_form.ChangePicture(m_currentPicture);
}

void SchedulerController::reportGone(const QStringList& names)
{
    m_form.services().dialogs.message(&m_form, goneMessage(names), applicationTitle(), Dialogs::Icon::Warning);
}

QString SchedulerController::goneMessage(const QStringList& names) const
{
    const Folders& folders = m_form.services().folders;
    QStringList paths;
    for (const QString& name : names)
        paths << QDir::toNativeSeparators(folders.entryPath(name));
    const QString text =
        paths.size() == 1
            ? tr("The picture %1 is no longer in the library folder, so it was taken off the list.\nThe timer keeps "
                 "running with the pictures that are left.")
                  .arg(paths.first())
            : tr("These pictures are no longer in the library folder, so they were taken off the list:\n%1\nThe timer "
                 "keeps running with the pictures that are left.")
                  .arg(paths.join(u'\n'));
    return text;
}

void SchedulerController::planNextCheck()
{
    if (!m_scheduler.isRunning()) {
        tmrRnd.stop();
        return;
    }
    qint64 wait = 0;
    if (m_checkMissed) {
        m_checkMissed = false;
    } else {
        const QDateTime now = m_form.services().clock.now();
        const QDateTime due = m_scheduler.nextDue(m_window->settings());
        wait = due.isValid() ? now.msecsTo(due) : longestSleepMs;
        // Due again within the second just checked (no interval at all): the next check is the next second.
        if (wait <= 0)
            wait = 1000 - now.time().msec();
        wait = std::min<qint64>(wait, longestSleepMs);
    }
    // Far-off changes need no precision, only the regular look at the wall clock; a near one comes on time.
    tmrRnd.setTimerType(wait >= longestSleepMs ? Qt::VeryCoarseTimer : Qt::PreciseTimer);
    tmrRnd.start(int(wait));
}
