#include "core/library/PictureFormats.h"

#include <QCoreApplication>
#include <QImageReader>

#include <algorithm>

namespace {

// Readers that give no pixels of their own (drawings) or only make sense as moving pictures. GIF and WebP may hold
// an animation too; their first frame is a picture like any other.
bool leftOut(const QByteArray& format)
{
    static const QList<QByteArray> formats{"svg", "svgz", "pdf", "eps", "epsf", "epsi", "ps",
                                           "wmf", "emf", "mng", "ani"};
    return formats.contains(format);
}

// The formats the program always took, in the order it named them.
const QList<QByteArray> classic{"jpg", "bmp", "gif"};

// Names files of one format carry that no reader lists.
QList<QByteArray> moreSuffixes(const QByteArray& format)
{
    if (format == "jpeg")
        return {"jpe", "jfif"};
    return {};
}

QString displayName(const QByteArray& format)
{
    if (format == "jpg" || format == "jpeg" || format == "jpe" || format == "jfif")
        return QStringLiteral("JPEG");
    if (format == "tif" || format == "tiff")
        return QStringLiteral("TIFF");
    if (format == "webp")
        return QStringLiteral("WebP");
    return QString::fromLatin1(format.toUpper());
}

} // namespace

PictureFormats::PictureFormats(const QList<QByteArray>& readable)
{
    QList<QByteArray> suffixes;
    for (const QByteArray& name : readable) {
        const QByteArray format = name.toLower();
        if (format.isEmpty() || leftOut(format) || m_formats.contains(format))
            continue;
        m_formats << format;
        suffixes << format << moreSuffixes(format);
    }
    std::sort(suffixes.begin(), suffixes.end());
    suffixes.erase(std::unique(suffixes.begin(), suffixes.end()), suffixes.end());
    for (const QByteArray& suffix : classic) {
        if (suffixes.removeAll(suffix) > 0)
            m_patterns << QStringLiteral("*.") + QString::fromLatin1(suffix);
    }
    for (const QByteArray& suffix : suffixes)
        m_patterns << QStringLiteral("*.") + QString::fromLatin1(suffix);

    QStringList names;
    for (const QString& pattern : std::as_const(m_patterns)) {
        const QString name = displayName(pattern.mid(2).toLatin1());
        if (!names.contains(name))
            names << name;
    }
    m_names = names.join(QStringLiteral(", "));
}

const PictureFormats& PictureFormats::installed()
{
    static const PictureFormats formats(QImageReader::supportedImageFormats());
    return formats;
}

bool PictureFormats::takes(const QByteArray& format) const { return m_formats.contains(format.toLower()); }

const QString& PictureFormats::classicFilter()
{
    // Every name a JPEG goes by: a filter named JPEG that hid .jpeg files would hide most of them.
    static const QString filter =
        QStringLiteral("Supported Picture Files (JPEG, BMP, GIF) (*.jpg *.jpeg *.jpe *.jfif *.bmp *.gif)");
    return filter;
}

QStringList PictureFormats::dialogFilters() const
{
    return {classicFilter(),
            QCoreApplication::translate("PictureFormats", "All Pictures (%1)").arg(m_patterns.join(u' '))};
}
