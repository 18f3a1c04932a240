#include "wallpaper/Wallpaper.h"

#include "library/Picture.h"
#include "main_window/Module1.h"
#include "platform/WallpaperSetter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

Wallpaper::Wallpaper(Module1& module, QString bitmapPath, WallpaperSetter& setter)
    : m_module(module), m_bitmapPath(std::move(bitmapPath)), m_setter(setter)
{
}

QString Wallpaper::WindowsDir()
{
    if (m_module.WinDirCache.isEmpty()) {
        m_module.WinDirCache = QFileInfo(m_bitmapPath).absolutePath();
        if (!m_module.WinDirCache.endsWith(u'/'))
            m_module.WinDirCache += u'/';
    }
    return m_module.WinDirCache;
}

Wallpaper::Outcome Wallpaper::apply(const Picture& picture, bool applyEvenIfWriteFails)
{
    Outcome outcome;
    QString error;
    const QImage image = picture.decode(&error);
    if (!image.isNull() && QDir().mkpath(QFileInfo(m_bitmapPath).absolutePath())) {
        // Written beside and renamed into place: a failed write leaves the previous wallpaper whole.
        QSaveFile file(m_bitmapPath);
        QImageWriter writer(&file, "bmp");
        outcome.written = file.open(QIODevice::WriteOnly) && writer.write(image.convertToFormat(QImage::Format_RGB888)) &&
                          file.commit();
        if (!outcome.written)
            error = writer.error() != QImageWriter::UnknownError ? writer.errorString() : file.errorString();
    }
    if (!outcome.written)
        outcome.message = QCoreApplication::translate("Wallpaper", "The wallpaper could not be written to %1: %2")
                              .arg(QDir::toNativeSeparators(m_bitmapPath), error);
    if (!outcome.written && !applyEvenIfWriteFails)
        return outcome;
    const WallpaperSetter::Result told = m_setter.apply(m_bitmapPath);
    outcome.applied = told.ok;
    if (!told.ok)
        outcome.message = outcome.message.isEmpty() ? told.message : outcome.message + u'\n' + told.message;
    return outcome;
}
