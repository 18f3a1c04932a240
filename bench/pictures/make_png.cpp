// Turns a photo (the wallpaper benchmark's own JPEG) into a PNG, opaque or with an alpha ramp from fully opaque at
// the left edge to fully transparent at the right, as screenshots with shadows and cut-out graphics have.
//
//   tapestrel_bench_png IN.jpg OUT.png [--alpha]

#include <QGuiApplication>
#include <QImage>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s IN.jpg OUT.png [--alpha]\n", argv[0]);
        return 2;
    }
    QImage image(QString::fromLocal8Bit(argv[1]));
    if (image.isNull())
        return 1;
    if (argc > 3) {
        image.convertTo(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                row[x] = (row[x] & 0x00FFFFFFu) | QRgb(255 - x * 255 / (image.width() - 1)) << 24;
        }
    } else {
        image.convertTo(QImage::Format_RGB888);
    }
    return image.save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 1;
}
