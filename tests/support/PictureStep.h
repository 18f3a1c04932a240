#pragma once

#include <QString>
#include <QStringList>

// Runs tests/library/picture_step (one step of the program's with a picture file) in a process of its own, its
// address space bounded so that a runaway allocation fails there instead of exhausting the machine.
namespace PictureStep {

struct Outcome {
    bool finished = false; // false: still running after the time given, and ended
    int exitCode = -1;     // -1 when it crashed
    QString output;        // what it printed, standard error included
    qint64 grewKib = -1;   // its peak resident size during the step over its size before
};

Outcome run(const QString& program, const QStringList& arguments, int timeoutMs);

} // namespace PictureStep
