// Writes one picture as the wallpaper bitmap, exactly as the program does, in a process of its own, so that a test
// can watch its system calls from outside (strace) or have the system refuse one of them.
//
//   write_bitmap PICTURE TARGET      exit 0 when written; otherwise prints the reason and exits 1

#include "core/library/Picture.h"
#include "core/wallpaper/WallpaperBitmap.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::fputs("usage: write_bitmap PICTURE TARGET\n", stderr);
        return 2;
    }
    QString error;
    const std::optional<Picture> picture = Picture::fromFile(arguments[1], &error);
    if (picture && WallpaperBitmap::write(*picture, arguments[2], &error))
        return 0;
    std::printf("%s\n", qPrintable(error));
    return 1;
}
