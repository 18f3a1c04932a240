#include "PictureStep.h"

#include <QProcess>

namespace PictureStep {

Outcome run(const QString& program, const QStringList& arguments, int timeoutMs)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TAPESTREL_STEP_LIMIT_MIB"), QStringLiteral("2048"));
    // In the sanitizer build: an allocation refused by the bound is a null, as without it, and freed memory goes
    // back at once instead of waiting in quarantine, so the peak measured is the program's own.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) +
                           QStringLiteral(":allocator_may_return_null=1:quarantine_size_mb=16"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Outcome outcome;
    outcome.finished = process.waitForFinished(timeoutMs);
    if (!outcome.finished) {
        process.kill();
        process.waitForFinished(10000);
    }
    outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    outcome.output = QString::fromLocal8Bit(process.readAll());
    for (const QString& line : outcome.output.split(u'\n')) {
        if (line.startsWith(QLatin1String("grew ")))
            outcome.grewKib = line.mid(5).toLongLong();
    }
    return outcome;
}

} // namespace PictureStep
