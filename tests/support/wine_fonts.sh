#!/usr/bin/env bash
# Makes a Wine prefix draw text as Windows does: with the fonts Wine ships for Windows programs (Tahoma, MS Sans
# Serif and the others of fonts-wine) where Windows keeps its own, C:\windows\Fonts, and with ClearType, Windows'
# own smoothing. Debian's Wine does not look in the folder fonts-wine fills, and without them it draws Windows
# programs with whatever fonts the machine has (DejaVu here, a good deal wider), so captions would be fitted against
# metrics no Windows has. Wine's default greyscale smoothing drops the thin stems of Tahoma's letters in Qt's
# windows.
#   wine_fonts.sh PREFIX
set -u
prefix=$1
fonts=/usr/share/wine/fonts
wine64=/usr/lib/wine/wine64 wineserver=/usr/lib/wine/wineserver
[ -f "$fonts/tahoma.ttf" ] ||
    { echo "FAIL: Wine's fonts are missing (fonts-wine; scripts/install-deps.sh test-windows installs them)"; exit 1; }
windows_fonts=$prefix/drive_c/windows/Fonts
mkdir -p "$windows_fonts" || { echo "FAIL: no font folder in $prefix"; exit 1; }
for font in "$fonts"/*; do
    [ -e "$windows_fonts/${font##*/}" ] || ln -s "$font" "$windows_fonts/" ||
        { echo "FAIL: cannot put $font into $windows_fonts"; exit 1; }
done
WINEPREFIX=$prefix "$wine64" reg add 'HKCU\Control Panel\Desktop' /v FontSmoothingType /t REG_DWORD /d 2 /f \
    >/dev/null 2>&1 && WINEPREFIX=$prefix "$wineserver" -w ||
    { echo "FAIL: cannot switch $prefix to ClearType"; exit 1; }
