#pragma once

#include "ManualClock.h"
#include "ScriptedDialogs.h"

#include "core/app/AppCore.h"
#include "platform/WallpaperSetter.h"
#include "core/app/SessionStart.h"
#include "platform/Autostart.h"
#include "ui/main_window/AppServices.h"
#include "ui/main_window/MainForm.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// A MainForm and its core over a fresh temporary program folder, with scripted dialogs and a hand-moved clock.
// The window is not started: call form->start() once the folder holds what the test needs.
// The desktop is told through `setter` when one is given (a real desktop's), else through the recording one.
struct MainFormFixture {
    explicit MainFormFixture(WallpaperSetter* realDesktop = nullptr) : setter(realDesktop ? *realDesktop : desktop) {}

    QTemporaryDir programDir;
    ScriptedDialogs dialogs;
    ManualClock clock;
    // Records what the desktop was told, so tests that do not look at a desktop still see the hand-over.
    struct RecordingSetter final : WallpaperSetter {
        QStringList applied;
        Result answer; // what the desktop answers; a test sets a failure here
        QString desktopName() const override { return QStringLiteral("a test desktop"); }
        Result apply(const QString& bitmapPath) override
        {
            applied.append(bitmapPath);
            return answer;
        }
    } desktop;
    WallpaperSetter& setter;
    // The session's start as this system keeps it, in the test's own settings folder.
    std::unique_ptr<Autostart> autostart = makeAutostart();
    SessionStart sessionStart{*autostart, programDir.filePath("tapestrel")};
    AppServices services{dialogs, clock, Folders{programDir.path(), programDir.path(), programDir.filePath("user-data")},
                         sessionStart};
    std::unique_ptr<AppCore> core = std::make_unique<AppCore>(services.folders, clock, setter);
    std::unique_ptr<MainForm> form = std::make_unique<MainForm>(*core, services);

    // Waits until the wallpaper has applied all that was asked for and the window has shown what it had to say.
    [[nodiscard]] bool waitForWallpaper(int timeoutMs = 10000) const
    {
        return QTest::qWaitFor([this] { return !core->wallpaper().busy(); }, timeoutMs);
    }

    // Starts the window and waits for its first frame, from which on the library follows its folder and the tray
    // icon is there.
    [[nodiscard]] bool startAndFollow() const
    {
        QSignalSpy shown(form.get(), &MainForm::firstFrameShown);
        form->start();
        return !shown.isEmpty() || shown.wait(10000);
    }

    // What a window does with an intent's outcome: the user reads what it says.
    Outcome ask(const Outcome& outcome) const
    {
        core->outcomes().deliver(OutcomePolicy::Asker::Window, outcome);
        return outcome;
    }

    QString path(const QString& relative) const { return programDir.filePath(relative); }
    QString images() const { return services.folders.libraryFolder(); }
};
