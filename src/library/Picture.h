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

    // Reads and checks `path`. On failure, `error` says why in words meant for the user.
    static std::optional<Picture> fromFile(const QString& path, QString* error);
    // The same check for bytes already in memory; `name` is used in messages.
    static std::optional<Picture> fromBytes(const QByteArray& bytes, const QString& name, QString* error);
    static const Picture& builtin();

    const QString& path() const { return m_path; }
    const QByteArray& bytes() const { return m_bytes; }
    const QByteArray& format() const { return m_format; } // "jpeg", "bmp", "gif", ...
    QSize size() const { return m_size; }

    // Decoded and scaled to `target` (the decoder's own scaling for JPEG, so a big photo costs little), opaque:
    // transparent parts are laid on black, as the wallpaper shows them.
    QImage decodeScaled(const QSize& target, QString* error = nullptr) const;
    // Decoded at its own pixel size, likewise opaque.
    QImage decode(QString* error = nullptr) const;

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
