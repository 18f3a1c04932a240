#!/usr/bin/env bash
# Prints, as a deb822 entry of apt's sources, the source archive that goes with the archive this system already
# takes its packages of SUITE from: the same address, suite, components and signing key, with "Types: deb-src".
# Reads only apt's own configuration (sources.list and sources.list.d, one-line and deb822 files); when no entry
# there names SUITE, it says so and ends with status 1.
#   source-archive.sh [APT_FOLDER [SUITE]]      (default /etc/apt and the system's release name)
set -euo pipefail
apt=${1:-/etc/apt}
suite=${2:-$(. /etc/os-release && echo "${VERSION_CODENAME:-}")}
if [ -z "$suite" ]; then
    echo "The system's release name (VERSION_CODENAME in /etc/os-release) is not known, so its source archive" \
         "cannot be chosen." >&2
    exit 1
fi

# In the order apt reads them: sources.list, then the folder's files by name.
export LC_ALL=C
files=()
for file in "$apt/sources.list" "$apt"/sources.list.d/*; do
    case $file in
    "$apt/sources.list" | *.list | *.sources) [ -f "$file" ] && files+=("$file") ;;
    esac
done

entry=
for file in "${files[@]}"; do
    case $file in
    *.sources)
        # deb822: stanzas apart by blank lines; a line that starts with a space continues the field before it.
        entry=$(awk -v suite="$suite" '
            function flush() {
                gsub(/[ \t]+/, " ", types); gsub(/[ \t]+/, " ", suites)
                if (index(" " types " ", " deb ") && index(" " suites " ", " " suite " ") && uris != "" &&
                    tolower(enabled) != "no" && uris !~ /^cdrom:/) {
                    printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\n", uris, suite, components
                    if (signed != "") printf "Signed-By:%s\n", signed
                    found = 1; exit
                }
                types = uris = suites = components = signed = enabled = field = ""
            }
            /^#/ { next }
            /^[ \t]*$/ { flush(); next }
            /^[ \t]/ { if (field == "signed-by") signed = signed "\n" $0; next }
            {
                field = tolower(substr($0, 1, index($0, ":") - 1))
                value = substr($0, index($0, ":") + 1)
                gsub(/^[ \t]+|[ \t]+$/, "", value)
                if (field == "types") types = value
                else if (field == "uris") uris = value
                else if (field == "suites") suites = value
                else if (field == "components") components = value
                else if (field == "enabled") enabled = value
                else if (field == "signed-by") signed = (value == "" ? "" : " " value)
            }
            END { if (!found) flush() }' "$file")
        ;;
    *)
        # One line each: deb [option=value ...] URI SUITE COMPONENT...
        entry=$(awk -v suite="$suite" '
            { sub(/#.*/, ""); sub(/^[ \t]+/, "") }
            $1 != "deb" { next }
            {
                line = $0; signed = ""
                if (match(line, /\[[^]]*\]/)) {
                    options = substr(line, RSTART + 1, RLENGTH - 2)
                    line = substr(line, 1, RSTART - 1) substr(line, RSTART + RLENGTH)
                    n = split(options, option, /[ \t]+/)
                    for (i = 1; i <= n; i++)
                        if (tolower(option[i]) ~ /^signed-by=/) signed = substr(option[i], 11)
                }
                n = split(line, word, /[ \t]+/)
                if (word[3] != suite || word[2] ~ /^cdrom:/ || n < 4) next
                components = word[4]
                for (i = 5; i <= n; i++) if (word[i] != "") components = components " " word[i]
                printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\n", word[2], suite, components
                if (signed != "") printf "Signed-By: %s\n", signed
                exit
            }' "$file")
        ;;
    esac
    [ -n "$entry" ] && break
done

if [ -z "$entry" ]; then
    echo "No entry of apt's sources in $apt (sources.list, sources.list.d) names the suite \"$suite\", so the" \
         "archive to fetch Debian's source packages from is not known. Add a deb-src entry for the archive your" \
         "packages come from (Types: deb-src in its .sources file, or a deb-src line) and run apt-get update." >&2
    exit 1
fi
printf '%s\n' "$entry"
