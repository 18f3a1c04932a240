// The program's own way from a picture file to "Tapestrel.bmp", as a command of its own, so that a benchmark can
// time and measure the whole process. The desktop is not told: only the bitmap is under test.
//
//   tapestrel_bench_apply PICTURE FOLDER   writes FOLDER/Tapestrel.bmp
//   tapestrel_bench_apply --none FOLDER    starts and ends the same way, applying nothing (the baseline)

#include "core/library/Picture.h"
#include "core/wallpaper/Wallpaper.h"
#include "platform/WallpaperSetter.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace {

class NoDesktop final : public WallpaperSetter {
public:
    QString desktopName() const override { return QStringLiteral("none"); }
    Result apply(const QString&) override { return {}; }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: %s PICTURE|--none FOLDER\n", argv[0]);
        return 2;
    }
    NoDesktop desktop;
    Wallpaper wallpaper(QDir(args.at(2)).filePath(QStringLiteral("Tapestrel.bmp")), desktop);
    if (args.at(1) == QLatin1String("--none"))
        return 0;
    QString error;
    const std::optional<Picture> picture = Picture::fromFile(args.at(1), &error);
    if (!picture) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    bool written = false;
    QObject::connect(&wallpaper, &Wallpaper::finished, &app, [&written](const Wallpaper::Done& done) {
        written = done.written;
        if (!written)
            std::fprintf(stderr, "%s\n", qPrintable(done.writeFailure));
        QCoreApplication::quit();
    });
    wallpaper.set(*picture);
    QCoreApplication::exec();
    return written ? 0 : 1;
}
