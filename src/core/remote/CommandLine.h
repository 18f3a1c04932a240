#pragma once

#include "core/remote/Protocol.h"

#include <QString>
#include <QStringList>

// What a start of `tapestrel` was asked to do.
struct Invocation {
    enum class Kind {
        Run,     // no verb: the program itself (or the running one brought forward)
        Send,    // a verb for the running program
        Help,    // print `text` and end well
        Version, // likewise
        Error,   // print `text` and end badly
    };
    Kind kind = Kind::Run;
    Remote::Request request; // Send
    QString text;
};

// `arguments` as main() has them, the program's name first; a relative --set FILE is taken from `workingFolder`.
Invocation parseCommandLine(const QStringList& arguments, const QString& workingFolder);

// Whether a verb, with no program running, starts one to answer it; the others have nothing to act on.
bool startsProgram(Remote::Verb verb);
