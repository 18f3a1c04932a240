/*
 * Captures a whole X screen by running xwd on the root window, piping its dump through
 * ImageMagick's convert into 8-bit PPM, and loading that with Qt. A start failure, a timeout or a
 * non-zero exit at any step gives a null image.
 */
#include "RootWindow.h"

#include <QProcess>

namespace RootWindow {

QImage grab(const QString& display)
{
    QStringList xwdArguments{QStringLiteral("-root"), QStringLiteral("-silent")};
    if (!display.isEmpty())
        xwdArguments << QStringLiteral("-display") << display;
    QProcess xwd;
    xwd.start(QStringLiteral("xwd"), xwdArguments);
    if (!xwd.waitForFinished(20000) || xwd.exitCode() != 0)
        return {};
    // Another `convert` may come first on PATH; PPM keeps every pixel exact, at 8 bits a channel.
    QProcess convert;
    convert.start(QStringLiteral("/usr/bin/convert"),
                  {QStringLiteral("xwd:-"), QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("ppm:-")});
    if (!convert.waitForStarted(10000))
        return {};
    // xwd has already finished, so its whole dump is passed on in one write; closing the channel
    // gives convert the end of its input.
    convert.write(xwd.readAllStandardOutput());
    convert.closeWriteChannel();
    if (!convert.waitForFinished(20000) || convert.exitCode() != 0)
        return {};
    return QImage::fromData(convert.readAllStandardOutput(), "PPM");
}

} // namespace RootWindow
