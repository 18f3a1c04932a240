// Renders the SVG drawings of assets/ into the PNG icons and the JPEG picture the program embeds, and the
// Windows program icon (an .ico holding the PNG icons).
// Usage: render_assets <source dir> <output dir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

namespace {

bool render(const QString& svg, const QString& out, int size, const char* format, int quality = -1)
{
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(svg));
        return false;
    }
    const bool opaque = qstrcmp(format, "JPEG") == 0;
    QImage image(size, size, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    image.fill(opaque ? Qt::black : Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    if (!image.save(out, format, quality)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
        return false;
    }
    return true;
}

void put16(QByteArray& out, int value)
{
    out.append(char(value & 0xff)).append(char((value >> 8) & 0xff));
}

void put32(QByteArray& out, qint64 value)
{
    put16(out, int(value & 0xffff));
    put16(out, int((value >> 16) & 0xffff));
}

// An icon file whose images are PNG streams, which Windows reads since Vista; 256 is written as 0 in the
// one-byte size fields.
bool writeIco(const QStringList& pngs, const QString& out)
{
    QList<QByteArray> images;
    QList<int> sizes;
    for (const QString& png : pngs) {
        QFile file(png);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(png));
            return false;
        }
        images.append(file.readAll());
        sizes.append(QImage::fromData(images.last(), "PNG").width());
    }
    QByteArray ico;
    put16(ico, 0);
    put16(ico, 1); // an icon, not a cursor
    put16(ico, int(images.size()));
    qint64 offset = 6 + 16 * images.size();
    for (qsizetype i = 0; i < images.size(); ++i) {
        ico.append(char(sizes[i] >= 256 ? 0 : sizes[i])).append(char(sizes[i] >= 256 ? 0 : sizes[i]));
        ico.append(char(0)).append(char(0)); // no palette, reserved
        put16(ico, 1);                        // colour planes
        put16(ico, 32);                       // bits per pixel
        put32(ico, images[i].size());
        put32(ico, offset);
        offset += images[i].size();
    }
    for (const QByteArray& image : images)
        ico.append(image);
    QFile file(out);
    if (!file.open(QIODevice::WriteOnly) || file.write(ico) != ico.size() || !file.flush()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: render_assets <source dir> <output dir>\n");
        return 2;
    }
    const QString src = QString::fromLocal8Bit(argv[1]) + u'/';
    const QString out = QString::fromLocal8Bit(argv[2]) + u'/';
    bool ok = render(src + "builtin.svg", out + "builtin.jpg", 200, "JPEG", 92);
    for (const char* name : {"about", "howto", "mail", "web", "timer"})
        ok = render(src + name + ".svg", out + name + ".png", 32, "PNG") && ok;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        ok = render(src + "tapestrel.svg", out + QStringLiteral("tapestrel-%1.png").arg(size), size, "PNG") && ok;
    // The sizes Windows asks for: title bar, taskbar, Explorer's views.
    QStringList icoImages;
    for (int size : {16, 24, 32, 48, 64, 256})
        icoImages.append(out + QStringLiteral("tapestrel-%1.png").arg(size));
    ok = ok && writeIco(icoImages, out + "tapestrel.ico");
    return ok ? 0 : 1;
}
