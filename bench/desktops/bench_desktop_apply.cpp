// Prints how long WallpaperSetter::apply() keeps the calling (window) thread busy on one desktop, over a number of
// changes, each with a newly written bitmap:  bench_desktop_apply kde|xfce|lxqt|lxde|sway ROUNDS
#include "platform/UnsupportedWallpaper.h"
#include "platform/WallpaperSetter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QProcessEnvironment>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    const QString desktop = QString::fromLocal8Bit(argc > 1 ? argv[1] : "");
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 10;
    // The setter the program would pick in a session of that desktop.
    QProcessEnvironment session = QProcessEnvironment::systemEnvironment();
    session.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), desktop);
    const std::unique_ptr<WallpaperSetter> setter = makeWallpaperSetter(session);
    if (desktop.isEmpty() || dynamic_cast<const UnsupportedWallpaper*>(setter.get())) {
        std::fprintf(stderr, "usage: bench_desktop_apply kde|xfce|lxqt|lxde|sway ROUNDS\n");
        return 2;
    }
    QTemporaryDir folder;
    const QString bitmap = folder.filePath(QStringLiteral("Tapestrel.bmp"));
    QList<double> milliseconds;
    for (int round = 0; round < rounds; ++round) {
        // A full-HD bitmap, as the wallpaper usually is.
        QImage image(1920, 1080, QImage::Format_RGB888);
        image.fill(round % 2 ? Qt::darkGreen : Qt::darkBlue);
        QSaveFile file(bitmap);
        if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "BMP") || !file.commit())
            return 1;
        QElapsedTimer timer;
        timer.start();
        const WallpaperSetter::Result result = setter->apply(bitmap);
        milliseconds << timer.nsecsElapsed() / 1e6;
        if (!result.ok) {
            std::fprintf(stderr, "%s\n", qPrintable(result.message));
            return 1;
        }
        // What the desktop does afterwards happens while the window is free again (sway's older swaybg ends).
        QEventLoop settle;
        QTimer::singleShot(1200, &settle, &QEventLoop::quit);
        settle.exec();
    }
    const double first = milliseconds.first();
    std::sort(milliseconds.begin(), milliseconds.end());
    std::printf("%-5s rounds=%d first=%.1f ms median=%.1f ms max=%.1f ms\n", qPrintable(desktop), rounds, first,
                milliseconds.at(milliseconds.size() / 2), milliseconds.last());
    return 0;
}
