#pragma once

#include "library/LibraryCopy.h"
#include "library/LibraryEntries.h"
#include "library/Picture.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"
#include "scheduler/Scheduler.h"
#include "wallpaper/Wallpaper.h"

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QTimer>

#include <functional>

class Clock;
class WallpaperSetter;

// The program without its windows: the library's entries, the current picture, the wallpaper, the scheduled
// changes and the list file. The windows, the tray and the command line turn what the user does into the calls
// below and show what the signals report; nothing here opens a window or a message box.
class AppCore final : public QObject {
    Q_OBJECT
public:
    // The longest sleep while the changes run: a machine that slept, or a clock that was changed, is noticed within it.
    static constexpr int longestSleepMs = 55 * 1000;

    AppCore(Folders folders, const Clock& clock, WallpaperSetter& setter, QObject* parent = nullptr);
    ~AppCore() override;

    // Start-up: the library folder (made on a first run) and "wallppr.txt" (created, then read through). False when
    // a step failed; the user is told, and the program goes on with what it has.
    bool start();
    // From here on the library follows its folder's changes. A view calls it once its first frame is on screen;
    // without one it happens at the latest followAtLatestMs after start().
    void followLibrary() { m_library.followChanges(); }
    static constexpr int followAtLatestMs = 1000;
    // Whether the library folder was read at start: until it is, the list file is never written.
    bool libraryRead() const { return m_libraryRead; }
    // Writes "wallppr.txt" from the entries, telling the user once per run if it cannot.
    void SaveData();
    const QString& DataFile() const { return m_dataFile; }
    const Folders& folders() const { return m_folders; }

    LibraryEntries& library() { return m_library; }
    const QStringList& entries() const { return m_library.entries(); }
    // The user takes the entry off the list; the file stays in the library.
    void takeOffEntry(const QString& name) { m_library.takeOffByUser(name); }

    // The current picture: shown in the preview, and what "Set Wall Paper" applies.
    const Picture& currentPicture() const { return m_current; }
    QString currentPath() const { return m_current.path(); }
    // The preview of the current picture, at the size last given; none until previewCurrent() or a picture chosen.
    const QImage& preview() const { return m_preview; }
    const QString& loadText() const { return m_loadText; }
    // The pixels the preview has; a preview already made is made again at the new size.
    void setPreviewSize(const QSize& pixels);
    // Makes the current picture's preview if none is made yet. A view calls it once its first frame is on screen,
    // which does not wait for the built-in picture's decoding.
    void previewCurrent();

    // Makes the library entry `name` the current picture. False (the user told, nothing changed) when it cannot.
    bool chooseEntry(const QString& name);
    // Makes `picture` the current picture, `loadText` saying where it came from. False (the user told, nothing
    // changed) when it cannot be shown.
    bool showPicture(const Picture& picture, const QString& loadText);

    // Adds the picture file at `sel` to the library and makes it current, telling the user why when it cannot.
    bool addFile(const QString& sel);
    // Deletes the library entry `name`'s file. The current picture stays: it holds its own bytes.
    bool deleteEntry(const QString& name);
    LibraryCopy& copier() { return m_copy; }

    // "Set Wall Paper": `picture` becomes the wallpaper, and every failure is told. Returns at once;
    // wallpaperApplied() or wallpaperFailed() tells how it went.
    void SetWallPaper(const Picture& picture);
    // The scheduler's way: the desktop is told even when the bitmap could not be written, and a failure that goes
    // on is told once.
    void ChangePicture(const Picture& picture);
    // Any picture, not only a library entry: it becomes the current picture, then the wallpaper as "Set Wall Paper"
    // makes it. False (the user told) when it cannot be shown.
    bool applyPicture(const Picture& picture);
    Wallpaper& wallpaper() { return m_wallpaper; }
    const Wallpaper& wallpaper() const { return m_wallpaper; }
    // The desktop the wallpaper goes to, in words.
    QString desktopName() const;

    // The timer settings as they are now; asked at every check, so a change in them is seen at the next one.
    void setTimerSettings(std::function<TimerSettings()> settings);
    TimerSettings timerSettings() const;
    // "Timer Wallpaper Change": whether the user has the timer in mind. Checking it asks for the settings.
    void chooseTimer(bool chosen);
    bool timerChosen() const { return m_timerChosen; }
    // Starts the scheduled changes; false (the user told) when the timer is not chosen or its settings make no time.
    bool startChanges();
    void stopChanges();
    bool changesRunning() const { return m_scheduler.isRunning(); }
    // When the next change falls due; invalid while the changes are stopped.
    QDateTime nextChange() const;
    // Looks at once whether a change is due and makes it, as `tmrRnd` does when it wakes.
    void checkNow();
    const Scheduler& scheduler() const { return m_scheduler; }
    // The full path the last scheduled change handed to the wallpaper.
    const QString& CurrentPicture() const { return m_currentPicture; }

    // Requests from outside the windows (the command line). Nothing is told to the user: what the windows would
    // say goes to the caller, and a wallpaper it asks for reports to it alone (Wallpaper::ReportTo::Caller).
    struct CallerResult {
        QString failure;       // why nothing was done; empty when it was
        QString note;          // for the caller even when it worked: pictures found gone
        quint64 wallpaper = 0; // the wallpaper request whose outcome completes the answer, when one was made
    };
    // "Ok (Minimize)" without the minimizing.
    CallerResult startForCaller();
    // The next or the previous picture, as the timer settings in force pick it, becomes the wallpaper.
    CallerResult stepForCaller(Scheduler::Step step);
    // The picture file at `path` is previewed and becomes the wallpaper; the library is left as it is.
    CallerResult setForCaller(const QString& path);

    QTimer tmrRnd;

signals:
    void entriesChanged();
    // The current picture changed: its preview, and the text for `txtLoad`.
    void currentPictureChanged(const QImage& preview, const QString& loadText);
    void pictureAdded(const QString& name);
    void pictureDeleted(const QString& name);
    void wallpaperApplied();
    // `message` is for the user; empty when a failure already told goes on.
    void wallpaperFailed(const QString& message);
    void changesStarted();
    void changesStopped();
    void timerChosenChanged(bool chosen);
    // The timer settings are to be shown: the user checked the box, or a change found it unchecked.
    void settingsRequested();
    // The changes cannot start because the timer is not chosen.
    void timerChoiceMissing();
    // Something the user is to read now.
    void userTold(const QString& text, const QString& title, Dialogs::Icon icon);

private:
    bool startUpSteps(QString* failure);
    void tell(const QString& text, Dialogs::Icon icon, const QString& title = applicationTitle());
    void showNameInUse(const QString& bare);
    // Files of the library that cannot be entries: said at start, and whenever their count changes.
    void reportSkipped(int count);
    void wallpaperFinished(const Wallpaper::Outcome& outcome);
    void applyEntry(const QString& name);
    void reportGone(const QStringList& names);
    QString goneText(const QStringList& names) const;
    void planNextCheck();
    void makePreview();

    Folders m_folders;
    const Clock& m_clock;
    WallpaperSetter& m_setter;
    LibraryEntries m_library;
    LibraryCopy m_copy;
    Wallpaper m_wallpaper;
    Scheduler m_scheduler;
    std::function<TimerSettings()> m_timerSettings;
    Picture m_current;
    QImage m_preview;
    QString m_loadText;
    QSize m_previewSize{136, 136};
    QString m_dataFile;
    QString m_currentPicture;
    bool m_libraryRead = false;
    bool m_saveFailureShown = false;
    bool m_timerChosen = false;
    bool m_changing = false;    // a change is being made; its messages may be open
    bool m_checkMissed = false; // a check came while one was being made
    QStringList* m_toCaller = nullptr; // while a caller's request runs: what would be told to the user
};
