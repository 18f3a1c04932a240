#pragma once

#include <QString>

// Where the program lives and where its library ("Images" and "wallppr.txt") is kept.
struct Folders {
    QString program; // the folder holding the program file, without a trailing separator
    QString data;    // the folder holding "Images" and "wallppr.txt"
    QString userData; // the user's own local data folder: the wallpaper bitmap is written here

    QString libraryFolder() const { return data + QStringLiteral("/Images"); }
    QString entryPath(const QString& name) const { return libraryFolder() + u'/' + name; }
    QString listFile() const { return data + QStringLiteral("/wallppr.txt"); }
    QString bitmapPath() const { return userData + QStringLiteral("/Tapestrel.bmp"); }

    // The library stays beside the program when that folder is the user's own and writable and not the folder
    // Tapestrel was installed into; otherwise it moves to the user's data folder, decided once at start. A folder
    // its group or others may write, or a sticky one, is not the user's own: whoever else may change its entries
    // could put a link where the list file is, and have the next save overwrite whatever it leads to.
    static Folders forProgramIn(const QString& programFolder, const QString& userDataFolder,
                                const QString& installedBinFolder);
    static Folders forRunningProgram();
};
