#include "platform/macos/MacWallpaper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#import <AppKit/AppKit.h>

QString MacWallpaper::desktopName() const
{
    return QStringLiteral("macOS");
}

WallpaperSetter::Result MacWallpaper::apply(const QString& bitmapPath)
{
    if (!QFileInfo::exists(bitmapPath))
        return Result{false,
                      QCoreApplication::translate("MacWallpaper",
                                                  "There is no wallpaper file at %1, so the desktop was not told "
                                                  "to change.")
                          .arg(QDir::toNativeSeparators(bitmapPath)),
                      false};
    // The Dock does not reload a picture whose name it already shows.
    FreshName fresh(bitmapPath);
    const QString& shown = fresh.path();
    @autoreleasepool {
        NSURL* url = [NSURL fileURLWithPath:shown.toNSString()];
        NSDictionary* options = @{
            NSWorkspaceDesktopImageScalingKey : @(NSImageScaleProportionallyUpOrDown),
            NSWorkspaceDesktopImageAllowClippingKey : @YES,
        };
        for (NSScreen* screen in [NSScreen screens]) {
            NSError* error = nil;
            if (![[NSWorkspace sharedWorkspace] setDesktopImageURL:url forScreen:screen options:options error:&error])
                return Result{
                    false,
                    QCoreApplication::translate("MacWallpaper", "macOS refused to change the wallpaper: %1 The picture "
                                                                "was written to %2.")
                        .arg(QString::fromNSString(error.localizedDescription), QDir::toNativeSeparators(bitmapPath)),
                    true};
        }
    }
    fresh.handedOver();
    return {};
}
