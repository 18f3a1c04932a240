#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

// A picture as the program holds it: the file's bytes, not its decoded pixels, so it stays cheap to keep
// and can still be applied after its file was deleted.
class Picture {
public:
    // Pictures with more pixels than this are plainly not wallpapers; they are refused before decoding.
    static constexpr qint64 maxPixels = qint64(1) << 28;
    // No picture within the pixel limit needs a longer file; reading stops here, whatever size the file claims.
    static constexpr qint64 maxFileBytes = maxPixels * 4 + (qint64(1) << 20);
    // Each scan of a progressive JPEG makes the decoder go over the whole picture once more. Encoders write 10
    // (libjpeg's progression for colour photos) to 18 (for four components); a file with more than this is made
    // to keep decoders busy, and is refused before any decoder sees it.
    static constexpr int maxJpegScans = 100;

    // Reads and checks `path`. On failure, `error` says why in words meant for the user.
    static std::optional<Picture> fromFile(const QString& path, QString* error);
    // The same check for bytes already in memory; `name` is used in messages.
    static std::optional<Picture> fromBytes(const QByteArray& bytes, const QString& name, QString* error);
    static const Picture& builtin();

    const QString& path() const { return m_path; }
    const QByteArray& bytes() const { return m_bytes; }
    const QByteArray& format() const { return m_format; } // "jpeg", "bmp", "gif", ...
    QSize size() const { return m_size; }

    // Decoded and scaled down to `target` when it is larger than that on either side, else at its own size;
    // opaque: transparent parts are laid on black, as the wallpaper shows them. The decoder scales while it
    // decodes where it can (JPEG, 8-bit colour PNG), so a big photo costs little; other pictures are decoded in
    // their own layout and shrunk a band of rows at a time, never as a 32-bit copy of the whole.
    QImage decodeScaled(const QSize& target, QString* error = nullptr) const;
    // Decoded at its own pixel size in the reader's own layout (palette, grey, 16 bits a channel, ...), with its
    // transparency: what the wallpaper bitmap is written from, row band by row band (opaqueRows).
    QImage decodeAsStored(QString* error = nullptr) const;
    // Rows `top` to `top + count` of `image` (any layout) as QImage::Format_RGB32, transparent parts laid on black.
    // The preview and the wallpaper bitmap both take their pixels through here, so they show the same colours.
    static QImage opaqueRows(const QImage& image, int top, int count);

private:
    static std::optional<Picture> fromBytes(const QByteArray& bytes, const QString& name, const QByteArray& knownFormat,
                                            QString* error);
    Picture(QString path, QByteArray bytes, QByteArray format, QSize size)
        : m_path(std::move(path)), m_bytes(std::move(bytes)), m_format(std::move(format)), m_size(size)
    {
    }

    QString m_path;
    QByteArray m_bytes;
    QByteArray m_format;
    QSize m_size;
};
