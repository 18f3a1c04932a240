/*
 * Runs the program without windows and returns an Outcome for each request instead of telling the
 * user directly. Whatever the program does on its own, such as start-up, scheduled changes,
 * settings storage and skipped files, goes to m_outcomes.deliver as an Asker::Program outcome.
 * Settings and the scheduler's progress are read from an optional SettingsStorage at start. keep()
 * writes them back when they change, either at once or, through keepSoon, after keepProgressMs.
 * quit() saves the list and keeps the changes marked as running before it stops them, so the next
 * start can resume them through resumeChanges.
 */
#include "core/app/AppCore.h"

#include "core/library/LibraryNames.h"
#include "core/library/ListFile.h"
#include "core/library/PictureLibrary.h"
#include "core/scheduler/TimerRules.h"
#include "core/settings/SettingsKeys.h"
#include "platform/Clock.h"
#include "platform/FolderListing.h"
#include "platform/SettingsStorage.h"
#include "platform/WallpaperSetter.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace {

using Asker = OutcomePolicy::Asker;

Message cannotShow(const QString& path, const QString& error)
{
    return {AppCore::tr("The picture %1 cannot be shown: %2\nThe preview keeps the picture it had.")
                .arg(QDir::toNativeSeparators(path), error)};
}

Message nameInUse(const QString& bare)
{
    return {QStringLiteral("There is already IMAGE File with this name: --> ") + bare +
                QStringLiteral(" <-- Please Re-Name your IMAGE file before importing it into The "
                               "Tapestrel. This is done to avoid image file override!"),
            QStringLiteral("The Tapestrel - IMAGE File Name is already in USE: ") + bare, Dialogs::Icon::Information};
}

} // namespace

// m_storage may be null; then readKept, keep and keepSoon do nothing, and settings last only for
// the run.
AppCore::AppCore(Folders folders, const Clock& clock, WallpaperSetter& setter, SettingsStorage* storage,
                 QObject* parent)
    : QObject(parent), m_folders(std::move(folders)), m_clock(clock), m_setter(setter),
      m_copy(m_folders.libraryFolder()), m_wallpaper(m_folders.bitmapPath(), setter), m_scheduler(clock),
      m_current(Picture::builtin()), m_storage(storage)
{
    setObjectName(QStringLiteral("AppCore"));
    tmrRnd.setObjectName(QStringLiteral("tmrRnd"));
    tmrRnd.setSingleShot(true);
    connect(&tmrRnd, &QTimer::timeout, this, &AppCore::checkNow);
    // Single-shot and never restarted while active (keepSoon), so a burst of changes is written
    // once.
    m_keepTimer.setSingleShot(true);
    m_keepTimer.setInterval(keepProgressMs);
    connect(&m_keepTimer, &QTimer::timeout, this, &AppCore::keep);
    connect(&m_library, &LibraryEntries::entriesChanged, this, &AppCore::entriesChanged);
    connect(&m_library, &LibraryEntries::skippedChanged, this, &AppCore::reportSkipped);
    // Listeners of the core hear of the outcome before m_outcomes handles it.
    connect(&m_wallpaper, &Wallpaper::finished, this, [this](const Wallpaper::Done& done) {
        emit wallpaperFinished(done);
        m_outcomes.wallpaperFinished(done);
    });
    // The built-in picture's preview waits for the view (previewCurrent). The library is read meanwhile, while the
    // windows are made.
    m_library.readAhead(m_folders.libraryFolder());
}

AppCore::~AppCore() = default;

bool AppCore::start()
{
    // The kept settings and progress are read first, so the scheduler and the views have them
    // before the library and the list are read.
    readKept();
    QString failure;
    QTimer::singleShot(followAtLatestMs, this, &AppCore::followLibrary);
    if (startUpSteps(&failure))
        return true;
    if (!failure.isEmpty())
        qWarning("Tapestrel start-up: %s", qPrintable(failure));
    m_outcomes.deliver(Asker::Program,
                       Outcome::failure({QStringLiteral("Error Reading Data File"),
                                         QStringLiteral("Tapestrel Information"), Dialogs::Icon::Critical}));
    return false;
}

bool AppCore::startUpSteps(QString* failure)
{
    // A missing library folder is a first run, not an error.
    const QString library = m_folders.libraryFolder();
    if (!QDir().mkpath(library) || !m_library.setFolder(library)) {
        *failure =
            QStringLiteral("the library folder %1 cannot be created or read").arg(QDir::toNativeSeparators(library));
        return false;
    }
    m_libraryRead = true;

    const QString listPath = m_folders.listFile();
    m_dataFile = listPath;
    if (!ListFile::IsFileThere(listPath) && !ListFile::create(listPath, failure))
        return false;
    return ListFile::readThrough(listPath, failure);
}

// A refused save and a failed write both end in the same message, which is given only once per
// run; later failures return an Outcome with no message.
Outcome AppCore::SaveData()
{
    QString reason;
    if (!m_libraryRead) {
        // An empty list written now would wipe out a good one.
        reason = tr("the library folder %1 could not be read at start, so the list was left as it was")
                     .arg(QDir::toNativeSeparators(m_folders.libraryFolder()));
    } else if (ListFile::write(m_dataFile, m_library.entries(), &reason)) {
        return Outcome::success();
    }
    Outcome outcome;
    if (m_saveFailureShown)
        return outcome;
    m_saveFailureShown = true;
    const QString file = QDir::toNativeSeparators(m_dataFile.isEmpty() ? m_folders.listFile() : m_dataFile);
    outcome.messages << Message{
        tr("The picture list %1 could not be saved: %2.\nThe pictures themselves are unchanged.").arg(file, reason)};
    return outcome;
}

void AppCore::readKept()
{
    if (!m_storage)
        return;
    QString problem;
    // When the storage cannot be read, the user is told, and the settings the core was built with
    // stay in force.
    const std::optional<QMap<QString, QString>> stored = m_storage->read(&problem);
    if (!stored) {
        m_outcomes.deliver(Asker::Program,
                           Outcome::failure({tr("The settings kept in %1 cannot be read: %2.\nTapestrel starts with "
                                                "the settings of a first start.")
                                                 .arg(m_storage->where(), problem)}));
        return;
    }
    m_stored = *stored;
    // A key that is damaged or out of range gets its default; the others are used as they are.
    const Kept kept = SettingsKeys::read(m_stored);
    m_settings = kept.settings;
    // The start refusal is worked out again from the schedule's texts rather than taken from
    // storage.
    m_settings.schedule.startRefusal = TimerRules::refuseStart(TimerRules::textsFor(m_settings.schedule));
    m_scheduler.resume(kept.progress);
    // Whether the changes were running is only remembered here; resumeChanges starts them later.
    m_resume = kept.progress.changesRunning;
    emit timerChosenChanged(m_settings.timerChosen);
    emit settingsChanged(m_settings);
}

void AppCore::keep()
{
    // A queued keepSoon is cancelled, since this write covers it.
    m_keepTimer.stop();
    if (!m_storage)
        return;
    Progress progress = m_scheduler.progress();
    progress.changesRunning = m_scheduler.isRunning();
    const QMap<QString, QString> stored = SettingsKeys::write(Kept{m_settings, progress}, m_stored);
    // Nothing is written when the keys are unchanged. m_stored takes the new keys only after a
    // successful write, so a failed write is tried again by the next keep.
    if (stored == m_stored)
        return;
    QString problem;
    if (m_storage->write(stored, &problem)) {
        m_stored = stored;
        return;
    }
    // A failure is told once per run; the settings stay in memory meanwhile.
    if (m_keepFailureTold)
        return;
    m_keepFailureTold = true;
    m_outcomes.deliver(Asker::Program,
                       Outcome::failure({tr("The settings could not be kept in %1: %2.\nThey stay as they are while "
                                            "Tapestrel runs; the next start may not have them.")
                                             .arg(m_storage->where(), problem)}));
}

void AppCore::keepSoon()
{
    // A timer that is already running is not restarted, so the write comes at most keepProgressMs
    // after the first request of a burst.
    if (m_storage && !m_keepTimer.isActive())
        m_keepTimer.start();
}

void AppCore::setPreviewSize(const QSize& pixels)
{
    if (pixels.isEmpty() || pixels == m_previewSize)
        return;
    m_previewSize = pixels;
    if (!m_preview.isNull())
        makePreview();
}

void AppCore::previewCurrent()
{
    if (m_preview.isNull())
        makePreview();
}

void AppCore::makePreview()
{
    QImage preview = m_current.decodeScaled(m_previewSize);
    if (preview.isNull())
        return; // the preview keeps what it had
    m_preview = std::move(preview);
    emit currentPictureChanged(m_preview, m_loadText);
}

Outcome AppCore::showFile(const QString& path, const QString& loadText)
{
    QString error;
    const std::optional<Picture> picture = Picture::fromFile(path, &error);
    if (!picture)
        return Outcome::failure(cannotShow(path, error));
    return showPicture(*picture, loadText);
}

Outcome AppCore::showPicture(const Picture& picture, const QString& loadText)
{
    QString error;
    QImage preview = picture.decodeScaled(m_previewSize, &error);
    if (preview.isNull())
        return Outcome::failure(cannotShow(picture.path(), error));
    m_current = picture;
    m_preview = std::move(preview);
    m_loadText = loadText;
    emit currentPictureChanged(m_preview, m_loadText);
    return Outcome::success();
}

Outcome AppCore::chooseEntry(const QString& name)
{
    // An empty name gives a default Outcome with no message.
    if (name.isEmpty())
        return {};
    return showFile(m_folders.entryPath(name), name);
}

Outcome AppCore::addFile(const QString& path)
{
    const QString library = m_folders.libraryFolder();
    const QString bare = LibraryNames::StripPath(path);
    const QString shownPath = QDir::toNativeSeparators(path);
    if (bare.isEmpty())
        return Outcome::failure({tr("%1 does not name a file, so there is nothing to add.").arg(shownPath)});
    // The list leaves out dot names, as the file manager does here.
    if (FolderListing::dotNamesHidden && bare.startsWith(u'.')) {
        return Outcome::failure({tr("%1 is a hidden file: in the library it would not show in the list.\n"
                                    "Please rename it so that its name does not start with a dot, then add it again.")
                                     .arg(shownPath)});
    }
    // Names with control characters would be skipped by the listing, as reportSkipped says, so
    // they are refused before anything is copied.
    if (!PictureLibrary::listable(bare)) {
        return Outcome::failure({tr("The name of %1 holds a control character (such as a line break): in the library "
                                    "it would not show in the list.\nPlease rename it, then add it again.")
                                     .arg(shownPath)});
    }
    if (LibraryNames::nameTaken(library, bare))
        return Outcome::failure(nameInUse(bare));

    QString error;
    const std::optional<Picture> picture = LibraryCopy::readPicture(path, &error);
    if (!picture)
        return Outcome::failure(
            {tr("%1 cannot be added: %2\nNothing was copied into the library.").arg(shownPath, error)});

    m_copy.sweepLeftovers();
    const LibraryCopy::Result copied = m_copy.copyIn(*picture, bare);
    // The copy reports a taken name itself, which also covers a file that appeared after the
    // nameTaken check.
    if (copied.outcome == LibraryCopy::Outcome::NameInUse)
        return Outcome::failure(nameInUse(bare));
    if (copied.outcome == LibraryCopy::Outcome::Failed) {
        return Outcome::failure({tr("%1 could not be copied into the library folder %2: %3\nNothing was added; the "
                                    "library is as it was.")
                                     .arg(shownPath, QDir::toNativeSeparators(library), copied.message)});
    }

    // Added, whether or not it can be previewed: the preview says so itself.
    Outcome outcome = showPicture(*picture, shownPath);
    // Forced to true even when showPicture failed; its message stays in the outcome.
    outcome.done = true;
    m_library.refresh();
    emit pictureAdded(bare);
    return outcome;
}

void AppCore::reportSkipped(int count)
{
    // This method is connected to skippedChanged, so a count that fell to 0 means the files were
    // renamed and there is nothing to say.
    if (count == 0)
        return; // renamed, every one: nothing left to say
    const QString folder = QDir::toNativeSeparators(m_folders.libraryFolder());
    // Example: a count of 3 gives the plural text beginning "3 files in the library folder".
    const QString text =
        count == 1 ? tr("One file in the library folder %1 is not listed: its name holds a control character (such as "
                        "a line break) or bytes that are not letters in the system's encoding, so no entry could name "
                        "that file alone.\nPlease rename it to have it in the list.")
                         .arg(folder)
                   : tr("%1 files in the library folder %2 are not listed: their names hold control characters (such "
                        "as a line break) or bytes that are not letters in the system's encoding, so no entry could "
                        "name those files alone.\nPlease rename them to have them in the list.")
                         .arg(count)
                         .arg(folder);
    m_outcomes.deliver(Asker::Program, Outcome::failure({text}));
}

Outcome AppCore::deleteEntry(const QString& name)
{
    if (name.isEmpty())
        return {};
    const QString path = m_folders.entryPath(name);
    QFile file(path);
    // A failed remove counts as a failure only while the file still exists; a file already gone
    // counts as deleted.
    if (!file.remove() && LibraryNames::ImageExists(path)) {
        return Outcome::failure({tr("The picture %1 could not be deleted: %2\nIt stays in the library.")
                                     .arg(QDir::toNativeSeparators(path), file.errorString())});
    }
    m_library.refresh();
    emit pictureDeleted(name);
    return Outcome::success();
}

Outcome AppCore::SetWallPaper()
{
    Outcome outcome = Outcome::success();
    // The wallpaper request number goes back in the outcome, so whoever asked can match the
    // Wallpaper::finished that follows.
    outcome.wallpaper = m_wallpaper.set(m_current);
    return outcome;
}

Outcome AppCore::ChangePicture()
{
    Outcome outcome = Outcome::success();
    outcome.wallpaper = m_wallpaper.change(m_current);
    return outcome;
}

Outcome AppCore::applyFile(const QString& path)
{
    Outcome outcome = showFile(path, QDir::toNativeSeparators(path));
    // The wallpaper is set only when the picture was shown and became current.
    if (outcome.done)
        outcome.wallpaper = m_wallpaper.set(m_current);
    return outcome;
}

Outcome AppCore::changeToEntry(const QString& name, Wallpaper::Kind kind)
{
    const QString path = m_folders.entryPath(name);
    QString error;
    const std::optional<Picture> picture = Picture::fromFile(path, &error);
    if (!picture) {
        Message message{tr("The wallpaper could not be changed to %1: %2").arg(QDir::toNativeSeparators(path), error)};
        // Only scheduled changes add the line about the timer; a step asked for by a caller does
        // not.
        if (kind == Wallpaper::Kind::Change)
            message.text += tr("\nThe timer keeps running.");
        return Outcome::failure(message);
    }
    const Outcome shown = showPicture(*picture, QDir::toNativeSeparators(path));
    if (!shown)
        return shown;
    // The scheduler's progress has just moved on, so a write is queued; the picture has already
    // become current for ChangePicture or SetWallPaper to use.
    keepSoon();
    return kind == Wallpaper::Kind::Change ? ChangePicture() : SetWallPaper();
}

Outcome AppCore::step(Scheduler::Step step)
{
    const QString library = m_folders.libraryFolder();
    const QStringList entries = m_library.entries();
    // entries is a snapshot: decision.position indexes it as it was before takeOff.
    const Scheduler::Decision decision =
        m_scheduler.step(step, m_settings.schedule, entries,
                         [&library](const QString& name) { return PictureLibrary::holds(library, name); });
    QList<Message> gone;
    if (!decision.gone.isEmpty()) {
        m_library.takeOff(decision.gone);
        gone << goneMessage(decision.gone);
    }
    if (!decision.position) {
        // Example: 3 entries with all 3 gone, or no entries (0 == 0), gives "no pictures"; any
        // other missing position gives "no earlier picture".
        return Outcome::failure({decision.gone.size() == entries.size()
                                     ? tr("There are no pictures in the library to change to.")
                                     : tr("There is no earlier picture to go back to.")});
    }
    Outcome outcome = changeToEntry(entries.at(*decision.position), Wallpaper::Kind::Set);
    if (outcome.done)
        outcome.messages = gone + outcome.messages;
    return outcome;
}

Outcome AppCore::startChanges()
{
    if (!m_settings.timerChosen) {
        Outcome outcome = Outcome::failure({QStringLiteral("Please Select Timer Properties before starting the Tapestrel!"),
                                            QStringLiteral("Tapestrel Information"), Dialogs::Icon::Critical});
        // The flag lets the window react to the unchosen timer without reading the message text.
        outcome.timerNotChosen = true;
        return outcome;
    }
    const QString refusal = m_scheduler.start(m_settings.schedule);
    if (!refusal.isEmpty())
        return Outcome::failure({refusal});
    planNextCheck();
    // Written at once, so the kept state says the changes are running.
    keep();
    emit changesStarted();
    return Outcome::success();
}

Outcome AppCore::resumeChanges()
{
    // Runs at most once per start, and only when the kept state said the changes were running and
    // they are not running yet; the timer box is not checked here.
    if (!m_resume || m_scheduler.isRunning())
        return {};
    m_resume = false;
    // As they ran: the box may have been unchecked meanwhile, which the next due change takes care of.
    const QString refusal = m_scheduler.start(m_settings.schedule);
    if (!refusal.isEmpty())
        return Outcome::failure({refusal});
    planNextCheck();
    emit changesStarted();
    return Outcome::success();
}

Outcome AppCore::stopChanges()
{
    const bool wasRunning = m_scheduler.isRunning();
    m_scheduler.stop();
    tmrRnd.stop();
    if (wasRunning) {
        // At the program's end the changes stop only with it: they are kept as running, to start again next time.
        if (!m_quitting)
            keep();
        emit changesStopped();
    }
    return Outcome::success();
}

void AppCore::chooseTimer(bool chosen)
{
    // keep and timerChosenChanged run only on a real change; settingsRequested goes out on every
    // call with true.
    if (chosen != m_settings.timerChosen) {
        m_settings.timerChosen = chosen;
        keep();
        emit timerChosenChanged(chosen);
        emit settingsChanged(m_settings);
    }
    if (chosen)
        emit settingsRequested();
}

void AppCore::changeSchedule(const Schedule& schedule)
{
    Settings settings = m_settings;
    settings.schedule = schedule;
    changeSettings(settings);
}

void AppCore::changeSettings(const Settings& settings)
{
    // Compared before m_settings is replaced, which the next line does.
    const bool chosenChanged = settings.timerChosen != m_settings.timerChosen;
    m_settings = settings;
    keep();
    if (chosenChanged)
        emit timerChosenChanged(m_settings.timerChosen);
    emit settingsChanged(m_settings);
    // What is due next may have changed.
    if (m_scheduler.isRunning())
        checkNow();
}

void AppCore::quit()
{
    // A second call does nothing, so the list is saved and the state kept once.
    if (m_quitting)
        return;
    m_quitting = true;
    // Order matters: the list is saved and the state kept while the changes still run, and only
    // then are they stopped, with stopChanges skipping its own keep.
    m_outcomes.deliver(Asker::Program, SaveData());
    keep();
    stopChanges();
    emit quitting();
}

QString AppCore::desktopName() const { return m_setter.desktopName(); }

QDateTime AppCore::nextChange() const { return m_scheduler.nextDue(m_settings.schedule); }

void AppCore::checkNow()
{
    if (!m_scheduler.isRunning())
        return;
    // A call made while a change is under way only records the miss; planNextCheck then arms
    // tmrRnd with no wait.
    if (m_changing) {
        // A message of the change under way is open: no second change piles up behind it.
        m_checkMissed = true;
        return;
    }
    m_changing = true;
    // m_changing stays set while the outcome is delivered, because its messages may still be open
    // then.
    m_outcomes.deliver(Asker::Program, scheduledChange());
    m_changing = false;
    planNextCheck();
}

Outcome AppCore::scheduledChange()
{
    const QString library = m_folders.libraryFolder();
    const QStringList entries = m_library.entries();
    const Scheduler::Decision decision =
        m_scheduler.check(m_settings.schedule, entries,
                          [&library](const QString& name) { return PictureLibrary::holds(library, name); });
    // Pictures deleted by another program since the entries last followed the folder: off the list, so that they
    // are neither tried nor reported again.
    if (!decision.gone.isEmpty())
        m_library.takeOff(decision.gone);
    // The box is checked again only when a change in interval mode is due.
    if (decision.due && decision.intervalMode && !m_settings.timerChosen) {
        // The timer runs, so the box says so again; as a click on it would, that brings up the settings.
        chooseTimer(true);
    }
    Outcome outcome = Outcome::success();
    if (decision.position)
        outcome = changeToEntry(entries.at(*decision.position), Wallpaper::Kind::Change);
    if (!decision.gone.isEmpty())
        outcome.messages << goneMessage(decision.gone);
    return outcome;
}

Message AppCore::goneMessage(const QStringList& names) const
{
    QStringList paths;
    for (const QString& name : names)
        paths << QDir::toNativeSeparators(m_folders.entryPath(name));
    // One name gets a sentence with its path; two or more get a header followed by one path per
    // line.
    return {paths.size() == 1
                ? tr("The picture %1 is no longer in the library folder, so it was taken off the list.\nThe timer keeps "
                     "running with the pictures that are left.")
                      .arg(paths.first())
                : tr("These pictures are no longer in the library folder, so they were taken off the list:\n%1\nThe "
                     "timer keeps running with the pictures that are left.")
                      .arg(paths.join(u'\n'))};
}

void AppCore::planNextCheck()
{
    if (!m_scheduler.isRunning()) {
        tmrRnd.stop();
        return;
    }
    qint64 wait = 0;
    if (m_checkMissed) {
        m_checkMissed = false;
    } else {
        const QDateTime now = m_clock.now();
        const QDateTime due = m_scheduler.nextDue(m_settings.schedule);
        // Example: it is 12:00:00.300 and the change was due at 12:00:00.000, so the wait of -300
        // becomes 700 ms. A change 10 minutes away is capped to 55000 ms, with the coarse timer.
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
