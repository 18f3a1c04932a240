/*
 * Writes the picture as a bitmap at the path given at construction, then asks the WallpaperSetter
 * to put that file on the desktop, and decides what message the caller gets back. change() tells
 * the desktop even after a failed write and reports each failure once until a write and tell
 * succeed; set() skips the desktop when the write failed and reports every failure. WindowsDir()
 * keeps its answer in the module's WinDirCache, so it is worked out once for all users of that
 * module.
 */
#include "wallpaper/Wallpaper.h"

#include "library/Picture.h"
#include "main_window/Module1.h"
#include "platform/WallpaperSetter.h"
#include "platform/WindowsDirectory.h"
#include "wallpaper/WallpaperBitmap.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

Wallpaper::Wallpaper(Module1& module, QString bitmapPath, WallpaperSetter& setter)
    : m_module(module), m_bitmapPath(std::move(bitmapPath)), m_setter(setter)
{
}

QString Wallpaper::WindowsDir()
{
    // An empty cache means not yet asked; the answer is stored in the module, so every Wallpaper
    // sharing it reuses the first answer.
    if (m_module.WinDirCache.isEmpty()) {
        QString folder = windowsDirectory();
        // No Windows directory: the bitmap's own folder stands in, in native separators.
        if (folder.isEmpty())
            folder = QDir::toNativeSeparators(QFileInfo(m_bitmapPath).absolutePath());
        // Only a missing separator is added, so "C:\Windows" becomes "C:\Windows\" and one already
        // ending in a separator is kept as it is.
        if (!folder.endsWith(QDir::separator()))
            folder += QDir::separator();
        m_module.WinDirCache = folder;
    }
    return m_module.WinDirCache;
}

Wallpaper::Outcome Wallpaper::change(const Picture& picture) { return run(picture, true, false); }

Wallpaper::Outcome Wallpaper::set(const Picture& picture) { return run(picture, false, true); }

Wallpaper::Outcome Wallpaper::run(const Picture& picture, bool tellAfterFailedWrite, bool repeatFailures)
{
    Outcome outcome;
    QStringList failures;
    QString reason;
    outcome.written = WallpaperBitmap::write(picture, m_bitmapPath, &reason);
    if (!outcome.written)
        failures << QCoreApplication::translate("Wallpaper",
                                                "The wallpaper could not be written to %1: %2.\n"
                                                "The desktop keeps the wallpaper it had.")
                        .arg(QDir::toNativeSeparators(m_bitmapPath), reason);

    // The setter refused in a way that lasts the whole run; that message is given once per
    // Wallpaper, ahead of any failure text appended below.
    bool unserved = false;
    if (outcome.written || tellAfterFailedWrite) {
        const WallpaperSetter::Result told = m_setter.apply(m_bitmapPath);
        outcome.told = told.ok;
        unserved = !told.ok && told.onceARun;
        if (unserved && !m_unservedReported) {
            m_unservedReported = true;
            outcome.message = told.message;
        } else if (!told.ok && !unserved) {
            failures << told.message;
        }
    }
    if (outcome.written && (outcome.told || unserved))
        m_reported.clear(); // whatever failed before is over; if it comes back, the user hears of it again

    // With repeatFailures false, a text already in m_reported is dropped, so two failed writes in
    // a row in change() yield the message once, then an empty one. New texts are joined by a blank
    // line.
    for (const QString& failure : std::as_const(failures)) {
        if (!repeatFailures && m_reported.contains(failure))
            continue;
        if (!repeatFailures)
            m_reported.insert(failure);
        outcome.message += (outcome.message.isEmpty() ? QString() : QStringLiteral("\n\n")) + failure;
    }
    return outcome;
}
