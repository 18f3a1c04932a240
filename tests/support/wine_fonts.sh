#!/usr/bin/env bash
# Gives a Wine prefix the fonts Wine ships for Windows programs (Tahoma, MS Sans Serif and the others of
# fonts-wine), where Windows keeps its own: C:\windows\Fonts. Debian's Wine does not look in the folder fonts-wine
# fills, and without them it draws Windows programs with whatever fonts the machine has (DejaVu here, a good deal
# wider), so captions would be fitted against metrics no Windows has.
#   wine_fonts.sh PREFIX
set -u
prefix=$1
fonts=/usr/share/wine/fonts
[ -f "$fonts/tahoma.ttf" ] ||
    { echo "FAIL: Wine's fonts are missing (fonts-wine; scripts/install-deps.sh test-windows installs them)"; exit 1; }
windows_fonts=$prefix/drive_c/windows/Fonts
mkdir -p "$windows_fonts" || { echo "FAIL: no font folder in $prefix"; exit 1; }
for font in "$fonts"/*; do
    [ -e "$windows_fonts/${font##*/}" ] || ln -s "$font" "$windows_fonts/" ||
        { echo "FAIL: cannot put $font into $windows_fonts"; exit 1; }
done
