#pragma once

#include "ManualClock.h"
#include "ScriptedDialogs.h"

#include "main_window/AppServices.h"
#include "main_window/MainForm.h"

#include <QTemporaryDir>

#include <memory>

// A MainForm over a fresh temporary program folder, with scripted dialogs and a hand-moved clock.
// The window is not started: call form->start() once the folder holds what the test needs.
struct MainFormFixture {
    QTemporaryDir programDir;
    ScriptedDialogs dialogs;
    ManualClock clock;
    AppServices services{dialogs, clock, Folders{programDir.path(), programDir.path()}, {}};
    std::unique_ptr<MainForm> form = std::make_unique<MainForm>(services);

    QString path(const QString& relative) const { return programDir.filePath(relative); }
    QString images() const { return services.folders.libraryFolder(); }
};
