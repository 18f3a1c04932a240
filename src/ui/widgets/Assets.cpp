/*
 * Reads bundled pictures with the image reader their file suffix names, format guessing off, and
 * builds the application icon from eight pre-rendered PNG sizes.
 */
#include "ui/widgets/Assets.h"

#include <QFileInfo>
#include <QImageReader>

QPixmap assetPixmap(const QString& resource)
{
    QByteArray format = QFileInfo(resource).suffix().toLatin1();
    if (format == "jpg")
        format = "jpeg";
    QImageReader reader(resource, format);
    // With guessing off, a file whose suffix names the wrong format fails to read and yields a
    // null pixmap.
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

QIcon assetIcon(const QString& resource) { return QIcon(assetPixmap(resource)); }

QIcon applicationIcon()
{
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(assetPixmap(QStringLiteral(":/assets/tapestrel-%1.png").arg(size)));
    return icon;
}
