#include "platform/WallpaperSetter.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

QString WallpaperSetter::freshName(const QString& bitmapPath)
{
    const QFileInfo bitmap(bitmapPath);
    const QString stem = bitmap.absolutePath() + u'/' + bitmap.completeBaseName();
    const QString first = stem + QStringLiteral("-a.") + bitmap.suffix();
    const QString second = stem + QStringLiteral("-b.") + bitmap.suffix();
    // The name the desktop was given last is the one that exists; hand it the other.
    const QString next = QFileInfo::exists(first) ? second : first;
    const QString previous = next == first ? second : first;
    QFile::remove(next);
#ifdef Q_OS_UNIX
    // A hard link costs no space and no copying time, whatever the picture's size.
    const bool linked = ::link(QFile::encodeName(bitmapPath).constData(), QFile::encodeName(next).constData()) == 0;
#else
    const bool linked = false;
#endif
    if (!linked && !QFile::copy(bitmapPath, next))
        return bitmapPath;
    QFile::remove(previous);
    return next;
}
