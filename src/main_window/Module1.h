#pragma once

#include <QString>

class QSystemTrayIcon;

// The state that more than one window needs: one object, shared by the windows through AppServices.
struct Module1 {
    bool ImageNameInUse = false;         // set by CheckImageName, read and reset by AddImage
    QString WinDirCache;                 // the Windows directory, asked for once a run
    QSystemTrayIcon* TrayIcon = nullptr; // the notification-area icon while the program sits there
};
