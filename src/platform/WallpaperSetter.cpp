#include "platform/WallpaperSetter.h"

#include "platform/FileStatus.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

ScreenLayout ScreenLayout::current()
{
    ScreenLayout layout;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return layout;
    layout.platform = QGuiApplication::platformName();
    layout.display = qgetenv("DISPLAY");
    for (const QScreen* screen : QGuiApplication::screens()) {
        // Qt keeps a screen's position in device pixels and scales only its size.
        const QRect geometry = screen->geometry();
        layout.monitors.append(
            QRect(geometry.topLeft(), (QSizeF(geometry.size()) * screen->devicePixelRatio()).toSize()));
        layout.names.append(screen->name());
    }
    return layout;
}

WallpaperSetter::FreshName::FreshName(const QString& bitmapPath) : m_path(bitmapPath)
{
    const QFileInfo bitmap(bitmapPath);
    const QString stem = bitmap.absolutePath() + u'/' + bitmap.completeBaseName();
    const QString first = stem + QStringLiteral("-a.") + bitmap.suffix();
    const QString second = stem + QStringLiteral("-b.") + bitmap.suffix();
    // The name the desktop was given last is the one that exists. Both exist only after an interrupted change;
    // then the one linked or written last is taken for the desktop's.
    const QFileInfo firstInfo(first);
    const QFileInfo secondInfo(second);
    bool desktopHoldsFirst = firstInfo.exists();
    if (desktopHoldsFirst && secondInfo.exists())
        desktopHoldsFirst = firstInfo.metadataChangeTime() >= secondInfo.metadataChangeTime();
    const QString next = desktopHoldsFirst ? second : first;
    m_previous = desktopHoldsFirst ? first : (secondInfo.exists() ? second : QString());

    QFile::remove(next);
    // A hard link costs no space and no copying time, whatever the picture's size. The bitmap is replaced by a
    // rename on every write, so the link keeps the picture the desktop was given.
    m_made = FileStatus::hardLink(bitmapPath, next);
    if (!m_made)
        m_made = QFile::copy(bitmapPath, next);
    if (m_made)
        m_path = next;
}

WallpaperSetter::FreshName::~FreshName()
{
    if (m_made && !m_handedOver)
        QFile::remove(m_path);
}

void WallpaperSetter::FreshName::handedOver()
{
    m_handedOver = true;
    if (m_made && !m_previous.isEmpty())
        QFile::remove(m_previous);
}
