// Prints how long adding a picture takes, against a plain file copy, how long the name check takes as the
// library grows, and how long the list takes to follow the folder after another program changed it, against
// reading the folder alone. Medians of repeated runs, in milliseconds.
#include "core/library/LibraryCopy.h"
#include "core/library/LibraryEntries.h"
#include "core/library/LibraryNames.h"
#include "core/library/PictureLibrary.h"
#include "ui/library/PictureList.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Each run gets its round number so it can write to a new name; the durations are sorted and the
// middle one returned (the eighth of 15). times must be at least one, since an empty vector has no
// middle element.
double median(const std::function<void(int)>& run, int times)
{
    std::vector<double> took;
    for (int i = 0; i < times; ++i) {
        QElapsedTimer timer;
        timer.start();
        run(i);
        took.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(took.begin(), took.end());
    return took[took.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv); // the list is a widget
    QTemporaryDir dir;
    const int runs = 15;

    // One full-HD and one 24-megapixel picture, so the cost of the check can be compared with the
    // copy as files grow.
    for (const QSize size : {QSize(1920, 1080), QSize(6000, 4000)}) {
        QImage image(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); x += 16)
                image.setPixel(x, y, qRgb(x % 256, y % 256, (x ^ y) % 256));
        const QString source = dir.filePath(QStringLiteral("photo-%1.jpg").arg(size.width()));
        image.save(source, "JPEG", 90);
        const qint64 bytes = QFileInfo(source).size();

        const QString plain = dir.filePath(QStringLiteral("plain-%1").arg(size.width()));
        QDir().mkpath(plain);
        // Each round copies to its own name, because QFile::copy does not overwrite an existing
        // file.
        const double copy = median([&](int i) { QFile::copy(source, plain + QStringLiteral("/%1.jpg").arg(i)); }, runs);

        const QString library = dir.filePath(QStringLiteral("library-%1").arg(size.width()));
        LibraryCopy copier(library);
        // Reading and checking the picture is inside the timed call, so this figure is check plus
        // copy against the plain copy above.
        const double add = median(
            [&](int i) {
                QString error;
                const std::optional<Picture> picture = LibraryCopy::readPicture(source, &error);
                copier.copyIn(*picture, QStringLiteral("%1.jpg").arg(i));
            },
            runs);
        std::printf("add %dx%d JPEG (%lld KB): check+copy %.2f ms, plain QFile::copy %.2f ms, ratio %.1f\n",
                    size.width(), size.height(), bytes / 1024, add, copy, add / copy);
    }

    // Libraries of empty files named "Picture 0.jpg" onwards; only the number of names matters
    // here.
    for (const int count : {100, 1000, 10000}) {
        const QString library = dir.filePath(QStringLiteral("names-%1").arg(count));
        QDir().mkpath(library);
        for (int i = 0; i < count; ++i) {
            QFile file(library + QStringLiteral("/Picture %1.jpg").arg(i));
            file.open(QIODevice::WriteOnly);
        }
        // "Picture 7.jpg" exists at every count, so the two figures compare a name that is free
        // with one that is taken.
        const double free = median([&](int) { LibraryNames::nameTaken(library, "new one.jpg"); }, runs);
        const double taken = median([&](int) { LibraryNames::nameTaken(library, "Picture 7.jpg"); }, runs);
        std::printf("name check in a library of %5d: free name %.3f ms, taken name %.3f ms\n", count, free, taken);

        // Another program adds a hundred pictures and deletes them again, turn about; the list follows each time.
        LibraryEntries entries;
        PictureList list;
        // The list is refilled from the signal, so the time of following the folder includes
        // updating the widget.
        QObject::connect(&entries, &LibraryEntries::entriesChanged, &list,
                         [&] { list.showEntries(entries.entries()); });
        entries.setFolder(library);
        // A row in the middle is selected, so the list is refilled while it has a selection.
        list.select(count / 2);
        // Baseline: reading the folder alone, with no list and no signal.
        const double read = median([&](int) { PictureLibrary::listFolder(library); }, runs);
        std::vector<double> took;
        for (int i = 0; i < runs; ++i) {
            for (int n = 0; n < 100; ++n) {
                const QString name = library + QStringLiteral("/Added %1.jpg").arg(n);
                // Even rounds create the hundred files and odd rounds remove them, so every round
                // changes the folder by a hundred entries.
                if (i % 2 == 0)
                    QFile(name).open(QIODevice::WriteOnly);
                else
                    QFile::remove(name);
            }
            QElapsedTimer timer;
            timer.start();
            // Only the follow is timed, not the file changes made above.
            entries.followFolder();
            took.push_back(timer.nsecsElapsed() / 1e6);
        }
        std::sort(took.begin(), took.end());
        const double follow = took[took.size() / 2];
        std::printf("list follows 100 added or deleted in a library of %5d: %.3f ms, reading the folder alone "
                    "%.3f ms\n",
                    count, follow, read);
    }
    return 0;
}
