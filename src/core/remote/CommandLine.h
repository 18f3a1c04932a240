#pragma once

#include "core/remote/Protocol.h"

#include <QString>
#include <QStringList>

// What a start of `tapestrel` was asked to do.
struct Invocation {
    enum class Kind {
        Run,       // no verb: the program itself (or the running one brought forward)
        Send,      // a verb for the running program
        Autostart, // starting with the session turned on or off, here: no running program is needed
        Help,      // print `text` and end well
        Version,   // likewise
        Error,     // print `text` and end badly
    };
    Kind kind = Kind::Run;
    bool inTray = false;     // Run: straight into the notification area, no window shown (--tray)
    Remote::Request request; // Send
    bool autostartOn = false; // Autostart
    QString text;
};

// `arguments` as main() has them, the program's name first; a relative --set FILE is taken from `workingFolder`.
Invocation parseCommandLine(const QStringList& arguments, const QString& workingFolder);

// Whether a verb, with no program running, starts one to answer it; the others have nothing to act on.
bool startsProgram(Remote::Verb verb);
