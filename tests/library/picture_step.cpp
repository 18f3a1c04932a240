// One step of the program's with a picture file, in a process of its own, so that a test can bound its memory
// (and see how much it took) and outlive a step that would block or never end.
//
//   picture_step read PICTURE                  reads and checks it, as the list and --set do
//   picture_step preview PICTURE               also decodes it for the 136 × 136 preview, as the window shows it
//   picture_step wallpaper PICTURE BITMAP      also writes BITMAP and shows it on the X root of DISPLAY
//
// Before the step, the address space is limited to what the process has plus TAPESTREL_STEP_LIMIT_MIB (so that an
// allocation of gigabytes fails here instead of exhausting the machine). Prints what came of the step, then
// "grew KIB": the peak resident size during the step over the resident size before it. Exit status 0 when the
// step succeeded, 1 when the picture was refused or failed, 2 for a wrong command line.

#include "core/library/Picture.h"
#include "core/wallpaper/WallpaperBitmap.h"
#include "platform/linux/X11RootWallpaper.h"

#include <QFile>
#include <QGuiApplication>
#include <QStringList>

#include <cstdio>
#include <memory>

#include <sys/resource.h>

namespace {

// A field of /proc/self/status, in KiB.
qint64 statusKib(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

bool failed(const QString& what)
{
    std::printf("refused: %s\n", qPrintable(what));
    return false;
}

bool step(const QStringList& arguments)
{
    const QString& command = arguments[1];
    QString error;
    const std::optional<Picture> picture = Picture::fromFile(arguments[2], &error);
    if (!picture)
        return failed(error);
    std::printf("read: %s %dx%d\n", picture->format().constData(), picture->size().width(),
                picture->size().height());
    if (command == QLatin1String("read"))
        return true;
    const QImage preview = picture->decodeScaled(QSize(136, 136), &error);
    if (preview.isNull())
        return failed(error);
    const QColor corner = preview.pixelColor(10, 10);
    std::printf("preview: %dx%d %d %d %d\n", preview.width(), preview.height(), corner.red(), corner.green(),
                corner.blue());
    if (command == QLatin1String("preview"))
        return true;
    if (!WallpaperBitmap::write(*picture, arguments[3], &error))
        return failed(error);
    X11RootWallpaper root(qgetenv("DISPLAY"));
    const WallpaperSetter::Result shown = root.apply(arguments[3]);
    if (!shown.ok)
        return failed(shown.message);
    std::printf("wallpaper: shown\n");
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const QStringList commands{"read", "preview", "wallpaper"};
    const int wanted = argc > 1 && qstrcmp(argv[1], "wallpaper") == 0 ? 4 : 3;
    if (argc != wanted || !commands.contains(QString::fromLatin1(argv[1]))) {
        std::fputs("usage: picture_step read|preview PICTURE, or picture_step wallpaper PICTURE BITMAP\n", stderr);
        return 2;
    }
    // The X root is asked for its monitors through Qt; the other steps need no display at all.
    std::unique_ptr<QCoreApplication> app;
    if (wanted == 4)
        app = std::make_unique<QGuiApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();

    // Every image reader loaded first (Qt asks them all what some bytes are), so their code does not count.
    Picture::fromBytes(QByteArray("not a picture"), QStringLiteral("warm-up"), nullptr);

    const qint64 limitMib = qEnvironmentVariableIntValue("TAPESTREL_STEP_LIMIT_MIB");
    if (limitMib > 0) {
        const rlim_t room = rlim_t(statusKib("VmSize:") + limitMib * 1024) * 1024;
        const rlimit limit{room, room};
        if (setrlimit(RLIMIT_AS, &limit) != 0) {
            std::perror("setrlimit");
            return 2;
        }
    }
    // The peak so far forgotten: from here it is the step's.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1) {
        std::fputs("cannot reset the peak resident size\n", stderr);
        return 2;
    }
    clear.close();
    const qint64 before = statusKib("VmRSS:");

    const bool done = step(arguments);
    std::printf("grew %lld\n", statusKib("VmHWM:") - before);
    return done ? 0 : 1;
}
