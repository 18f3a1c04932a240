#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Which picture files Tapestrel takes: every still raster format that the image readers installed with Qt decode.
// Drawings (SVG and the like) and animation-only formats are left out: the wallpaper is one bitmap of pixels.
class PictureFormats {
public:
    // From the format names Qt's readers give (QImageReader::supportedImageFormats()), aliases included.
    explicit PictureFormats(const QList<QByteArray>& readable);
    // The readers on this machine, asked once.
    static const PictureFormats& installed();

    // Whether a picture that Qt's reader recognised as `format` (QImageReader::format()) is taken.
    bool takes(const QByteArray& format) const;
    // "*.jpg", "*.bmp", "*.gif" first, as the program always offered them, then the others in alphabetical order.
    const QStringList& patterns() const { return m_patterns; }
    // The file-open dialog's filters: the program's own JPEG, BMP and GIF filter first, then every picture it takes.
    QStringList dialogFilters() const;
    // The formats by name, for messages: "JPEG, BMP, GIF", then the others in alphabetical order.
    const QString& names() const { return m_names; }

    static const QString& classicFilter();

private:
    QList<QByteArray> m_formats; // lower case, aliases included
    QStringList m_patterns;
    QString m_names;
};
