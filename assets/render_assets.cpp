// Renders the SVG drawings of assets/ into the PNG icons and the JPEG picture the program embeds.
// Usage: render_assets <source dir> <output dir>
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
    return ok ? 0 : 1;
}
