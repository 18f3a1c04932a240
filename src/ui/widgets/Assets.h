#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// The program's own pictures (":/assets/..."), read by the reader their name says. Left to guess, Qt first loads
// every image plugin on the machine to ask each, which costs the start more than the pictures themselves.
QPixmap assetPixmap(const QString& resource);
QIcon assetIcon(const QString& resource);

// The program's icon in every size a desktop asks for, rendered at build time so that no system needs an SVG reader.
QIcon applicationIcon();
