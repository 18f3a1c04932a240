#!/usr/bin/env bash
# Installs, from Debian's or Ubuntu's archive, whatever of the named package lists is missing; quiet when nothing is.
#   install-deps.sh LIST...   (names of files in scripts/packages/ without .txt, or "all")
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
lists=()
for name in "$@"; do
    if [ "$name" = all ]; then lists+=("$here"/packages/*.txt); else lists+=("$here/packages/$name.txt"); fi
done
wanted=$(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "${lists[@]}" | sort -u)

missing=()
for package in $wanted; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
if printf '%s\n' "${missing[@]}" | grep -q ':i386$' && ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo[@]}" dpkg --add-architecture i386
fi
echo "Installing ${#missing[@]} missing packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# A machine just booted may be refreshing its own package lists (apt-daily), and apt-get update gives up at once
# on the lists' lock; a mirror may also fail once: try the refresh a few times.
for attempt in 1 2 3 4 5; do
    "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 -o Acquire::Retries=3 -qq update && break
    [ "$attempt" -lt 5 ] || exit 1
    sleep 20
done
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 -o Acquire::Retries=3 -qq install -y --no-install-recommends "${missing[@]}" >/dev/null
