#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

// Real picture files for tests.
namespace TestPictures {

// Writes a `width` × `height` picture in `format` ("JPEG", "BMP", "GIF", "PNG") filled with `colour`, with a
// differently coloured top-left quarter so orientation and stretching show. Returns false when it cannot.
bool write(const QString& path, const char* format, QColor colour = QColor(200, 100, 50), int width = 64,
           int height = 48);

// Writes `image` in `format` ("JPEG", "BMP", "GIF", "PNG"); a GIF holds at most 256 colours, exactly.
bool write(const QString& path, const char* format, const QImage& image);

// The same picture as an image, for comparisons.
QImage make(QColor colour = QColor(200, 100, 50), int width = 64, int height = 48);

// Writes `bytes` to `path` as they are (for files that are not pictures, or damaged ones).
bool writeBytes(const QString& path, const QByteArray& bytes);

// The file's bytes, or "<unreadable>".
QByteArray readBytes(const QString& path);

// Everything in the folder, hidden files included: what a failed operation may have left behind.
QStringList entriesOf(const QString& folder);

// True when the two colours differ by at most `tolerance` in each channel (JPEG is lossy).
bool near(QColor a, QColor b, int tolerance = 8);

} // namespace TestPictures
