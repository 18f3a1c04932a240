#include "TestPictures.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>

#include <cstdlib>

namespace TestPictures {

QImage make(QColor colour, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height / 2, QColor(255 - colour.red(), 255 - colour.green(), 255 - colour.blue()));
    return image;
}

bool write(const QString& path, const char* format, QColor colour, int width, int height)
{
    return write(path, format, make(colour, width, height));
}

bool write(const QString& path, const char* format, const QImage& image)
{
    if (qstrcmp(format, "GIF") != 0)
        return image.save(path, format, 95);
    // Qt reads GIF but cannot write it: ImageMagick makes the file from a lossless PNG.
    const QString png = path + QStringLiteral(".source.png");
    if (!image.save(png, "PNG"))
        return false;
    const int status = QProcess::execute(QStringLiteral("/usr/bin/convert"), {png, QStringLiteral("GIF:") + path});
    QFile::remove(png);
    return status == 0;
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

bool near(QColor a, QColor b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace TestPictures
