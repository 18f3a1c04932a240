/*
 * Runs the program without windows, from start-up to scheduled wallpaper changes. Start-up reads
 * the library folder and creates or reads the list file. The core keeps a current picture with its
 * scaled preview, copies files into the library or deletes them, and hands pictures to the
 * Wallpaper object. A single-shot timer, tmrRnd, asks the Scheduler whether a change is due and
 * then re-arms itself through planNextCheck. Every message for the user passes through tell(),
 * which emits userTold. While a caller's request runs, tell() instead collects the text into a
 * ToCaller list. This lets the command-line methods reuse the window paths and return the text in
 * a CallerResult.
 */
#include "app/AppCore.h"

#include "library/LibraryNames.h"
#include "library/ListFile.h"
#include "library/PictureLibrary.h"
#include "platform/Clock.h"
#include "platform/FolderListing.h"
#include "platform/WallpaperSetter.h"

#include <QDir>
#include <QFile>

#include <algorithm>

// m_copy and m_wallpaper are built from m_folders after it has taken the moved value; this holds
// because the header declares m_folders before them.
AppCore::AppCore(Folders folders, const Clock& clock, WallpaperSetter& setter, QObject* parent)
    : QObject(parent), m_folders(std::move(folders)), m_clock(clock), m_setter(setter),
      m_copy(m_folders.libraryFolder()), m_wallpaper(m_folders.bitmapPath(), setter), m_scheduler(clock),
      m_current(Picture::builtin())
{
    setObjectName(QStringLiteral("AppCore"));
    tmrRnd.setObjectName(QStringLiteral("tmrRnd"));
    // Each wait is worked out afresh by planNextCheck after every check, so the timer never
    // repeats on its own.
    tmrRnd.setSingleShot(true);
    connect(&tmrRnd, &QTimer::timeout, this, &AppCore::checkNow);
    connect(&m_library, &LibraryEntries::entriesChanged, this, &AppCore::entriesChanged);
    connect(&m_wallpaper, &Wallpaper::finished, this, &AppCore::wallpaperFinished);
    // The built-in picture's preview waits for the view (previewCurrent). The library is read meanwhile, while the
    // windows are made.
    m_library.readAhead(m_folders.libraryFolder());
}

AppCore::~AppCore() = default;

// While m_toCaller is set, only the text is kept; the title and the icon are dropped and no signal
// goes out.
void AppCore::tell(const QString& text, Dialogs::Icon icon, const QString& title)
{
    if (m_toCaller) {
        m_toCaller->append(text);
        return;
    }
    emit userTold(text, title, icon);
}

namespace {

// What the user would have been told goes to the caller for as long as the scope lasts.
class ToCaller {
public:
    // Binds to the core's m_toCaller pointer and points it at this object's own list; the
    // destructor sets it back to null, ending the redirection.
    explicit ToCaller(QStringList*& target) : m_target(target) { m_target = &m_told; }
    ~ToCaller() { m_target = nullptr; }
    ToCaller(const ToCaller&) = delete;
    ToCaller& operator=(const ToCaller&) = delete;
    // Several messages told during one request come back as one text, one message per line.
    QString text() const { return m_told.join(u'\n'); }

private:
    QStringList*& m_target;
    QStringList m_told;
};

} // namespace

// The follow-up is scheduled before the steps run, so the library follows its folder even when
// start-up fails.
bool AppCore::start()
{
    QString failure;
    QTimer::singleShot(followAtLatestMs, this, &AppCore::followLibrary);
    if (startUpSteps(&failure))
        return true;
    // Only a non-empty reason goes to the log; the user gets the same fixed text whatever failed.
    if (!failure.isEmpty())
        qWarning("Tapestrel start-up: %s", qPrintable(failure));
    tell(QStringLiteral("Error Reading Data File"), Dialogs::Icon::Critical, QStringLiteral("Tapestrel Information"));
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
    // Set only once the folder has been read, and nowhere cleared; SaveData refuses to write the
    // list until it is set.
    m_libraryRead = true;

    const QString listPath = m_folders.listFile();
    m_dataFile = listPath;
    // A missing list file is created first, so readThrough always reads an existing file.
    if (!ListFile::IsFileThere(listPath) && !ListFile::create(listPath, failure))
        return false;
    return ListFile::readThrough(listPath, failure);
}

void AppCore::SaveData()
{
    QString reason;
    // Both a refusal and a write failure reach the same once-per-run message below.
    if (!m_libraryRead) {
        // An empty list written now would wipe out a good one.
        reason = tr("the library folder %1 could not be read at start, so the list was left as it was")
                     .arg(QDir::toNativeSeparators(m_folders.libraryFolder()));
    } else if (ListFile::write(m_dataFile, m_library.entries(), &reason)) {
        return;
    }
    // Once the message has been shown, later failures in the same run stay silent, even after a
    // save in between succeeds.
    if (m_saveFailureShown)
        return;
    m_saveFailureShown = true;
    // m_dataFile is still empty when start-up stopped at the library folder, so the path comes
    // from the folders instead.
    const QString file = QDir::toNativeSeparators(m_dataFile.isEmpty() ? m_folders.listFile() : m_dataFile);
    tell(tr("The picture list %1 could not be saved: %2.\nThe pictures themselves are unchanged.").arg(file, reason),
         Dialogs::Icon::Warning);
}

void AppCore::setPreviewSize(const QSize& pixels)
{
    // An empty size or the size already in use changes nothing; a new size with no preview yet is
    // only stored until previewCurrent.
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
    // No error text is asked for here: a failed decode is silent and leaves the old preview on
    // show.
    QImage preview = m_current.decodeScaled(m_previewSize);
    if (preview.isNull())
        return; // the preview keeps what it had
    m_preview = std::move(preview);
    emit currentPictureChanged(m_preview, m_loadText);
}

bool AppCore::chooseEntry(const QString& name)
{
    // An empty name fails silently: nothing is told.
    if (name.isEmpty())
        return false;
    const QString path = m_folders.entryPath(name);
    QString error;
    const std::optional<Picture> picture = Picture::fromFile(path, &error);
    if (!picture) {
        tell(tr("The picture %1 cannot be shown: %2\nThe preview keeps the picture it had.")
                 .arg(QDir::toNativeSeparators(path), error),
             Dialogs::Icon::Warning);
        return false;
    }
    return showPicture(*picture, name);
}

bool AppCore::showPicture(const Picture& picture, const QString& loadText)
{
    QString error;
    // The current picture, the preview and the load text change together, and only after the
    // decode succeeds, so a failure leaves all three as they were.
    QImage preview = picture.decodeScaled(m_previewSize, &error);
    if (preview.isNull()) {
        tell(tr("The picture %1 cannot be shown: %2\nThe preview keeps the picture it had.")
                 .arg(QDir::toNativeSeparators(picture.path()), error),
             Dialogs::Icon::Warning);
        return false;
    }
    m_current = picture;
    m_preview = std::move(preview);
    m_loadText = loadText;
    emit currentPictureChanged(m_preview, m_loadText);
    return true;
}

// The checks run from cheapest to dearest: an empty name, a hidden dot name, a taken name, an
// unreadable picture, and only then the copy into the library.
bool AppCore::addFile(const QString& sel)
{
    const QString library = m_folders.libraryFolder();
    const QString bare = LibraryNames::StripPath(sel);
    const QString shownPath = QDir::toNativeSeparators(sel);
    if (bare.isEmpty()) {
        tell(tr("%1 does not name a file, so there is nothing to add.").arg(shownPath), Dialogs::Icon::Warning);
        return false;
    }
    // The list leaves out dot names, as the file manager does here.
    if (FolderListing::dotNamesHidden && bare.startsWith(u'.')) {
        tell(tr("%1 is a hidden file: in the library it would not show in the list.\n"
                "Please rename it so that its name does not start with a dot, then add it again.")
                 .arg(shownPath),
             Dialogs::Icon::Warning);
        return false;
    }
    if (LibraryNames::CheckImageName(library, bare)) {
        showNameInUse(bare);
        return false;
    }

    QString error;
    const std::optional<Picture> picture = LibraryCopy::readPicture(sel, &error);
    if (!picture) {
        tell(tr("%1 cannot be added: %2\nNothing was copied into the library.").arg(shownPath, error),
             Dialogs::Icon::Warning);
        return false;
    }

    // Leftovers from earlier copies are swept first, so they do not get in the way of this copy.
    m_copy.sweepLeftovers();
    const LibraryCopy::Result copied = m_copy.copyIn(*picture, bare);
    // The copy reports a taken name itself, which also covers a file that appeared after the
    // CheckImageName check.
    if (copied.outcome == LibraryCopy::Outcome::NameInUse) {
        showNameInUse(bare);
        return false;
    }
    if (copied.outcome == LibraryCopy::Outcome::Failed) {
        tell(tr("%1 could not be copied into the library folder %2: %3\nNothing was added; the library is as it "
                "was.")
                 .arg(shownPath, QDir::toNativeSeparators(library), copied.message),
             Dialogs::Icon::Warning);
        return false;
    }

    // The result is not checked: the file is in the library either way, and showPicture has
    // already told the user when it cannot preview it.
    showPicture(*picture, shownPath);
    m_library.refresh();
    emit pictureAdded(bare);
    return true;
}

void AppCore::showNameInUse(const QString& bare)
{
    // Both the text and the title carry the bare name.
    tell(QStringLiteral("There is already IMAGE File with this name: --> ") + bare +
             QStringLiteral(" <-- Please Re-Name your IMAGE file before importing it into The "
                            "Tapestrel. This is done to avoid image file override!"),
         Dialogs::Icon::Information, QStringLiteral("The Tapestrel - IMAGE File Name is already in USE: ") + bare);
}

bool AppCore::deleteEntry(const QString& name)
{
    if (name.isEmpty())
        return false;
    const QString path = m_folders.entryPath(name);
    QFile file(path);
    // A failed remove counts as a failure only while the file still exists; a file that is already
    // gone counts as deleted, and the list is refreshed.
    if (!file.remove() && LibraryNames::ImageExists(path)) {
        tell(tr("The picture %1 could not be deleted: %2\nIt stays in the library.")
                 .arg(QDir::toNativeSeparators(path), file.errorString()),
             Dialogs::Icon::Warning);
        return false;
    }
    m_library.refresh();
    emit pictureDeleted(name);
    return true;
}

void AppCore::SetWallPaper(const Picture& picture) { m_wallpaper.set(picture); }

void AppCore::ChangePicture(const Picture& picture) { m_wallpaper.change(picture); }

bool AppCore::applyPicture(const Picture& picture)
{
    // The wallpaper is set only once the picture has become current; the load text is the
    // picture's native path.
    if (!showPicture(picture, QDir::toNativeSeparators(picture.path())))
        return false;
    SetWallPaper(picture);
    return true;
}

QString AppCore::desktopName() const { return m_setter.desktopName(); }

// Outcomes reported to a caller are answered by CoreCommands, which also listens to
// Wallpaper::finished. Success needs the bitmap written and the desktop told, both.
void AppCore::wallpaperFinished(const Wallpaper::Outcome& outcome)
{
    if (outcome.reportTo == Wallpaper::ReportTo::Caller)
        return; // the caller hears of it; the window shows nothing
    if (outcome.written && outcome.told)
        emit wallpaperApplied();
    else
        emit wallpaperFailed(outcome.message);
}

void AppCore::setTimerSettings(std::function<TimerSettings()> settings) { m_timerSettings = std::move(settings); }

// Without a provider, a default-constructed TimerSettings is used.
TimerSettings AppCore::timerSettings() const { return m_timerSettings ? m_timerSettings() : TimerSettings(); }

void AppCore::chooseTimer(bool chosen)
{
    // timerChosenChanged goes out only on a real change, but settingsRequested goes out on every
    // call with true, even when the box was already checked.
    if (chosen != m_timerChosen) {
        m_timerChosen = chosen;
        emit timerChosenChanged(chosen);
    }
    if (chosen)
        emit settingsRequested();
}

bool AppCore::startChanges()
{
    if (!m_timerChosen) {
        tell(QStringLiteral("Please Select Timer Properties before starting the Tapestrel!"), Dialogs::Icon::Critical,
             QStringLiteral("Tapestrel Information"));
        emit timerChoiceMissing();
        return false;
    }
    // An empty refusal means the scheduler has started.
    const QString refusal = m_scheduler.start(timerSettings());
    if (!refusal.isEmpty()) {
        tell(refusal, Dialogs::Icon::Warning);
        return false;
    }
    // The timer is armed before changesStarted goes out, so listeners can already read nextChange.
    planNextCheck();
    emit changesStarted();
    return true;
}

void AppCore::stopChanges()
{
    // tmrRnd is stopped whatever the state; changesStopped goes out only when the changes were
    // running.
    const bool wasRunning = m_scheduler.isRunning();
    m_scheduler.stop();
    tmrRnd.stop();
    if (wasRunning)
        emit changesStopped();
}

QDateTime AppCore::nextChange() const { return m_scheduler.nextDue(timerSettings()); }

void AppCore::checkNow()
{
    if (!m_scheduler.isRunning())
        return;
    // A call made while a change is under way only records the miss; planNextCheck then arms
    // tmrRnd with a wait of 0, so the missed check runs right after.
    if (m_changing) {
        // A message of the change under way is open: no second change piles up behind it.
        m_checkMissed = true;
        return;
    }
    m_changing = true;
    const QString library = m_folders.libraryFolder();
    // A local copy: decision.position indexes this list as it was before takeOff shortens the
    // library's entries.
    const QStringList entries = m_library.entries();
    const Scheduler::Decision decision =
        m_scheduler.check(timerSettings(), entries,
                          [&library](const QString& name) { return PictureLibrary::holds(library, name); });
    // Pictures deleted by another program since the entries last followed the folder: off the list, so that they
    // are neither tried nor reported again.
    if (!decision.gone.isEmpty())
        m_library.takeOff(decision.gone);
    if (decision.due && decision.intervalMode && !m_timerChosen) {
        // The timer runs, so the box says so again; as a click on it would, that brings up the settings.
        chooseTimer(true);
    }
    // The change is made before the gone pictures are reported, so the two messages come in that
    // order.
    if (decision.position)
        applyEntry(entries.at(*decision.position));
    if (!decision.gone.isEmpty())
        reportGone(decision.gone);
    // The flag is cleared before the next check is planned, so the check that planNextCheck arms
    // is not taken for a re-entry.
    m_changing = false;
    planNextCheck();
}

void AppCore::applyEntry(const QString& name)
{
    const QString path = m_folders.entryPath(name);
    QString error;
    const std::optional<Picture> picture = Picture::fromFile(path, &error);
    if (!picture) {
        tell(tr("The wallpaper could not be changed to %1: %2\nThe timer keeps running.")
                 .arg(QDir::toNativeSeparators(path), error),
             Dialogs::Icon::Warning);
        return;
    }
    // The preview tells the user itself when it cannot show the picture.
    if (!showPicture(*picture, QDir::toNativeSeparators(path)))
        return;
    // m_loadText was just set by showPicture to the native path, so CurrentPicture names the file
    // the timer applied.
    m_currentPicture = m_loadText;
    ChangePicture(*picture);
}

void AppCore::reportGone(const QStringList& names) { tell(goneText(names), Dialogs::Icon::Warning); }

QString AppCore::goneText(const QStringList& names) const
{
    QStringList paths;
    for (const QString& name : names)
        paths << QDir::toNativeSeparators(m_folders.entryPath(name));
    // One name gets a sentence with its path; two or more get a header followed by one path per
    // line.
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

AppCore::CallerResult AppCore::startForCaller()
{
    CallerResult result;
    // The check is made here as well, so the timerChoiceMissing signal and the box's reaction in
    // startChanges never fire for a caller.
    if (!m_timerChosen) {
        // Said to the caller only: the window's box is not marked, since nobody pressed anything there.
        result.failure = QStringLiteral("Please Select Timer Properties before starting the Tapestrel!");
        return result;
    }
    // From here to the end of the scope, whatever startChanges would tell the user is collected
    // for the failure text.
    const ToCaller told(m_toCaller);
    if (!startChanges())
        result.failure = told.text();
    return result;
}

AppCore::CallerResult AppCore::stepForCaller(Scheduler::Step step)
{
    CallerResult result;
    const QString library = m_folders.libraryFolder();
    const QStringList entries = m_library.entries();
    // The step works from the same settings as the timer, whether or not the changes are running.
    const Scheduler::Decision decision =
        m_scheduler.step(step, timerSettings(), entries,
                         [&library](const QString& name) { return PictureLibrary::holds(library, name); });
    if (!decision.gone.isEmpty()) {
        m_library.takeOff(decision.gone);
        result.note = goneText(decision.gone);
    }
    if (!decision.position) {
        // Example: 3 entries with all 3 gone, or no entries at all (0 == 0), gives "no pictures".
        // Any other missing position gives "no earlier picture".
        result.failure = decision.gone.size() == entries.size()
                             ? tr("There are no pictures in the library to change to.")
                             : tr("There is no earlier picture to go back to.");
        return result;
    }
    const QString path = m_folders.entryPath(entries.at(*decision.position));
    QString error;
    const std::optional<Picture> picture = Picture::fromFile(path, &error);
    if (!picture) {
        result.failure = tr("The wallpaper could not be changed to %1: %2").arg(QDir::toNativeSeparators(path), error);
        return result;
    }
    const ToCaller told(m_toCaller);
    if (!showPicture(*picture, QDir::toNativeSeparators(path))) {
        result.failure = told.text();
        return result;
    }
    m_currentPicture = m_loadText;
    // The returned request number lets CoreCommands hold its reply until that wallpaper outcome
    // arrives; wallpaperFinished ignores it.
    result.wallpaper = m_wallpaper.set(*picture, Wallpaper::ReportTo::Caller);
    return result;
}

// Unlike stepForCaller, CurrentPicture is left as it was, and the file need not be in the library.
AppCore::CallerResult AppCore::setForCaller(const QString& path)
{
    CallerResult result;
    QString error;
    const std::optional<Picture> picture = Picture::fromFile(path, &error);
    if (!picture) {
        result.failure = tr("The picture %1 cannot be shown: %2\nThe preview keeps the picture it had.")
                             .arg(QDir::toNativeSeparators(path), error);
        return result;
    }
    const ToCaller told(m_toCaller);
    if (!showPicture(*picture, QDir::toNativeSeparators(path))) {
        result.failure = told.text();
        return result;
    }
    result.wallpaper = m_wallpaper.set(*picture, Wallpaper::ReportTo::Caller);
    return result;
}

void AppCore::planNextCheck()
{
    if (!m_scheduler.isRunning()) {
        tmrRnd.stop();
        return;
    }
    // A wait of 0 is kept only for a missed check.
    qint64 wait = 0;
    if (m_checkMissed) {
        m_checkMissed = false;
    } else {
        const QDateTime now = m_clock.now();
        const QDateTime due = m_scheduler.nextDue(timerSettings());
        // Example: it is 12:00:00.300 and the change was due at 12:00:00.000, so the wait is -300.
        // The next line turns it into 700 ms, which wakes the timer on the next whole second. A
        // change 10 minutes away (600000 ms) is capped to 55000 ms.
        wait = due.isValid() ? now.msecsTo(due) : longestSleepMs;
        // Due again within the second just checked (no interval at all): the next check is the next second.
        if (wait <= 0)
            wait = 1000 - now.time().msec();
        wait = std::min<qint64>(wait, longestSleepMs);
    }
    // Far-off changes need no precision, only the regular look at the wall clock; a near one comes on time.
    tmrRnd.setTimerType(wait >= longestSleepMs ? Qt::VeryCoarseTimer : Qt::PreciseTimer);
    // The cap keeps the wait within int range.
    tmrRnd.start(int(wait));
}
