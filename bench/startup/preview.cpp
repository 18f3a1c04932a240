// How long clicking a big photo in the list takes to show it in the preview, against decoding it whole.
// Usage: bench_preview PICTURE.jpg [rounds]
#include "core/library/Picture.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Photo-like 7680 × 4320 pictures: soft light and shapes, and the same with sensor-like grain, which makes the
// JPEG decoder's work (entropy decoding) much heavier.
bool makePhotos(const QString& folder)
{
    QImage image(7680, 4320, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const double u = double(x) / image.width(), v = double(y) / image.height();
            const double hill = v > 0.6 + 0.1 * std::sin(u * 9.0) ? 1.0 : 0.0;
            line[x] = qRgb(int(40 + 180 * (1 - v) * (1 - hill) + 30 * hill), int(80 + 100 * u * (1 - hill) + 110 * hill),
                           int(200 * (1 - v) * (1 - hill) + 40 * hill));
        }
    }
    if (!image.save(folder + QStringLiteral("/photo-smooth.jpg"), "JPEG", 90))
        return false;
    quint32 seed = 12345;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int grain = int(seed >> 27) - 16;
            const QRgb p = line[x];
            line[x] = qRgb(std::clamp(qRed(p) + grain, 0, 255), std::clamp(qGreen(p) + grain, 0, 255),
                           std::clamp(qBlue(p) + grain, 0, 255));
        }
    }
    return image.save(folder + QStringLiteral("/photo-noisy.jpg"), "JPEG", 90);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--make") == 0)
        return makePhotos(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_preview PICTURE [rounds] | bench_preview --make FOLDER\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 9;
    QImageReader::setAllocationLimit(0);
    std::vector<double> preview, full;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        // What a click does: read the file, check it, decode it at the preview's size (137 × 137 pixels).
        const std::optional<Picture> picture = Picture::fromFile(path, nullptr);
        if (!picture || picture->decodeScaled(QSize(137, 137)).isNull())
            return 1;
        preview.push_back(timer.nsecsElapsed() / 1e6);

        timer.restart();
        QImageReader reader(path);
        if (reader.read().isNull())
            return 1;
        full.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double p = median(preview), f = median(full);
    std::printf("preview of %s: %.1f ms (median of %d); full decode: %.1f ms; ratio %.2f\n", argv[1], p, rounds, f,
                p / f);
    return 0;
}
