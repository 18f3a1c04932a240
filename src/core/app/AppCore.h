#pragma once

#include "core/app/Outcome.h"
#include "core/app/OutcomePolicy.h"
#include "core/library/LibraryCopy.h"
#include "core/library/LibraryEntries.h"
#include "core/library/Picture.h"
#include "core/scheduler/Scheduler.h"
#include "core/settings/Settings.h"
#include "core/wallpaper/Wallpaper.h"
#include "platform/Folders.h"

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QTimer>

class Clock;
class SettingsStorage;
class WallpaperSetter;

// The program without its windows: the library's entries, the current picture, the wallpaper, the scheduled
// changes, the settings and the list file. Each thing the user can do is one intent below, whoever asks for it (a
// window, the tray, the command line); it reports how it went as an Outcome, which OutcomePolicy hands to whoever
// asked. What the program does on its own (the scheduled changes, the start) it hands to the policy itself. Nothing
// here opens a window or a message box.
class AppCore final : public QObject {
    Q_OBJECT
public:
    // The longest sleep while the changes run: a machine that slept, or a clock that was changed, is noticed within it.
    static constexpr int longestSleepMs = 55 * 1000;
    // How far the changes got is kept at most this often (and at the end): a change every second costs no disk
    // writes.
    static constexpr int keepProgressMs = 30 * 1000;

    // The settings are kept in `storage` from one run to the next; without one, every run starts as a first one.
    AppCore(Folders folders, const Clock& clock, WallpaperSetter& setter, SettingsStorage* storage = nullptr,
            QObject* parent = nullptr);
    ~AppCore() override;

    // Who hears the outcomes of the intents below, and in which words.
    OutcomePolicy& outcomes() { return m_outcomes; }

    // Start-up: the settings kept, the library folder (made on a first run) and "wallppr.txt" (created, then read
    // through). False when a step failed; the user is told, and the program goes on with what it has.
    bool start();
    // The changes start again, as "Ok (Minimize)" starts them, when they were running as the program last ended.
    // Done when they did; not done, and nothing said, when there was nothing to resume.
    Outcome resumeChanges();
    // From here on the library follows its folder's changes. A view calls it once its first frame is on screen;
    // without one it happens at the latest followAtLatestMs after start().
    void followLibrary() { m_library.followChanges(); }
    static constexpr int followAtLatestMs = 1000;
    // Whether the library folder was read at start: until it is, the list file is never written.
    bool libraryRead() const { return m_libraryRead; }
    // Writes "wallppr.txt" from the entries. A failure is in the outcome the first time in a run only.
    Outcome SaveData();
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

    // The intents.
    // The library entry `name` becomes the current picture.
    Outcome chooseEntry(const QString& name);
    // The picture file at `path` is copied into the library and becomes the current picture.
    Outcome addFile(const QString& path);
    // The library entry `name`'s file is deleted. The current picture stays: it holds its own bytes.
    Outcome deleteEntry(const QString& name);
    LibraryCopy& copier() { return m_copy; }
    // "Set Wall Paper": the current picture becomes the wallpaper.
    Outcome SetWallPaper();
    // The scheduler's way of making the current picture the wallpaper: the desktop is told even when the bitmap
    // could not be written, so it shows the one already there.
    Outcome ChangePicture();
    // The picture file at `path` is previewed and becomes the wallpaper, as "Set Wall Paper" makes it; the library
    // is left as it is.
    Outcome applyFile(const QString& path);
    // The next or the previous picture, as the schedule in force picks it, becomes the wallpaper.
    Outcome step(Scheduler::Step step);
    // The scheduled changes start ("Ok (Minimize)"), or stop.
    Outcome startChanges();
    Outcome stopChanges();
    // "Timer Wallpaper Change": whether the user has the timer in mind. Checking it asks for the timer settings.
    void chooseTimer(bool chosen);
    // The timer settings the user confirmed; the next check goes by them.
    void changeSchedule(const Schedule& schedule);
    // The user's choices as a whole, as the preferences window hands them back.
    void changeSettings(const Settings& settings);
    // The list is written, the changes stop, and quitting() tells the views to close. Once; later calls do nothing.
    void quit();

    const Settings& settings() const { return m_settings; }
    // Whether the settings and how far the changes got are kept for the next start.
    bool keepsSettings() const { return m_storage != nullptr; }
    bool timerChosen() const { return m_settings.timerChosen; }
    bool changesRunning() const { return m_scheduler.isRunning(); }
    // When the next change falls due; invalid while the changes are stopped.
    QDateTime nextChange() const;
    // Looks at once whether a change is due and makes it, as `tmrRnd` does when it wakes.
    void checkNow();
    const Scheduler& scheduler() const { return m_scheduler; }

    Wallpaper& wallpaper() { return m_wallpaper; }
    const Wallpaper& wallpaper() const { return m_wallpaper; }
    // The desktop the wallpaper goes to, in words.
    QString desktopName() const;

    QTimer tmrRnd;

signals:
    void entriesChanged();
    // The current picture changed: its preview, and the text for `txtLoad`.
    void currentPictureChanged(const QImage& preview, const QString& loadText);
    void pictureAdded(const QString& name);
    void pictureDeleted(const QString& name);
    // A wallpaper request has run.
    void wallpaperFinished(const Wallpaper::Done& done);
    void changesStarted();
    void changesStopped();
    void timerChosenChanged(bool chosen);
    // The timer settings are to be shown: the user checked the box, or a change found it unchecked.
    void settingsRequested();
    // The settings changed (kept, or changed by a window or the command line).
    void settingsChanged(const Settings& settings);
    // The program is ending: the views close.
    void quitting();

private:
    bool startUpSteps(QString* failure);
    Outcome showPicture(const Picture& picture, const QString& loadText);
    Outcome showFile(const QString& path, const QString& loadText);
    Outcome changeToEntry(const QString& name, Wallpaper::Kind kind);
    Outcome scheduledChange();
    Message goneMessage(const QStringList& names) const;
    // Files of the library that cannot be entries: said at start, and whenever their count changes.
    void reportSkipped(int count);
    void planNextCheck();
    void makePreview();
    // Reads what an earlier run kept; keeps the settings and how far the changes got, now or a little later.
    void readKept();
    void keep();
    void keepSoon();

    Folders m_folders;
    const Clock& m_clock;
    WallpaperSetter& m_setter;
    OutcomePolicy m_outcomes;
    LibraryEntries m_library;
    LibraryCopy m_copy;
    Wallpaper m_wallpaper;
    Scheduler m_scheduler;
    Settings m_settings;
    Picture m_current;
    QImage m_preview;
    QString m_loadText;
    QSize m_previewSize{136, 136};
    QString m_dataFile;
    bool m_libraryRead = false;
    bool m_saveFailureShown = false;
    bool m_changing = false;    // a change is being made; its messages may be open
    bool m_checkMissed = false; // a check came while one was being made
    bool m_quitting = false;
    SettingsStorage* m_storage;
    QMap<QString, QString> m_stored; // what the storage holds, keys of other versions included
    bool m_resume = false;           // the changes were running when the program last ended
    bool m_keepFailureTold = false;
    QTimer m_keepTimer;              // how far the changes got is kept at most this often, and at the end
};
