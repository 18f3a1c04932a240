#pragma once

#include "platform/WallpaperSetter.h"

#include <QProcessEnvironment>
#include <QString>

#include <memory>

// The setter for KDE Plasma ("kde"), XFCE ("xfce"), LXQt ("lxqt"), LXDE ("lxde"), sway ("sway") and the wlroots
// compositors that take a swaybg ("river", "labwc", "wayfire", "wlroots"), and on macOS for "macos"; nullptr for
// any other desktop. Tokens are matched without regard to case.
std::unique_ptr<WallpaperSetter> makeMoreDesktopSetter(const QString& desktopToken,
                                                       const QProcessEnvironment& environment);
