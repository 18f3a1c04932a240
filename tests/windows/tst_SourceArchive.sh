#!/usr/bin/env bash
# The source archive scripts/build-windows.sh adds to apt's sources is the one apt's own configuration names for
# the release, read from one-line and deb822 files alike; with none, the script says so and adds nothing.
#   tst_SourceArchive.sh SOURCE_ARCHIVE_SCRIPT
set -u
script=$1
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
failures=0

# check NAME SUITE EXPECTED_STATUS EXPECTED_OUTPUT: runs the script on the fixture made in $T/apt.
check() {
    local name=$1 suite=$2 want_status=$3 want=$4 out status
    out=$("$script" "$T/apt" "$suite" 2>"$T/err")
    status=$?
    if [ "$status" != "$want_status" ] || [ "$out" != "$want" ]; then
        echo "FAIL: $name: status $status (not $want_status), printed:"
        printf '%s\n' "$out" | sed 's/^/    /'
        echo "  instead of:"
        printf '%s\n' "$want" | sed 's/^/    /'
        failures=$((failures + 1))
        return
    fi
    if [ "$want_status" != 0 ] && ! grep -q "names the suite \"$suite\"" "$T/err"; then
        echo "FAIL: $name: the refusal does not say what is missing: $(cat "$T/err")"
        failures=$((failures + 1))
        return
    fi
    echo "ok: $name"
}
fixture() { rm -rf "$T/apt" && mkdir -p "$T/apt/sources.list.d"; }

fixture
cat >"$T/apt/sources.list.d/debian.sources" <<'EOF'
Types: deb
# a snapshot once
URIs: http://mirror.example.net/debian
Suites: bookworm bookworm-updates
Components: main contrib
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://mirror.example.net/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
check "a deb822 file: the stanza whose suites hold the release, its key kept" bookworm 0 "Types: deb-src
URIs: http://mirror.example.net/debian
Suites: bookworm
Components: main contrib
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg"

fixture
cat >"$T/apt/sources.list" <<'EOF'
# deb cdrom:[Ubuntu 22.04]/ jammy main restricted
deb [arch=amd64 signed-by=/etc/apt/keyrings/mirror.gpg] http://ftp.example.org/ubuntu/ jammy-updates main restricted
  deb  [ arch=amd64 signed-by=/etc/apt/keyrings/mirror.gpg ]  http://ftp.example.org/ubuntu/ jammy main restricted universe multiverse # the release
deb http://security.example.org/ubuntu jammy-security main
EOF
check "a one-line entry with options: the release's own line, not its updates, with every component" jammy 0 \
"Types: deb-src
URIs: http://ftp.example.org/ubuntu/
Suites: jammy
Components: main restricted universe multiverse
Signed-By: /etc/apt/keyrings/mirror.gpg"

fixture
printf 'deb http://first.example.org/debian bookworm main\n' >"$T/apt/sources.list"
printf 'Types: deb\nURIs: http://second.example.org/debian\nSuites: bookworm\nComponents: main\n' \
    >"$T/apt/sources.list.d/a.sources"
check "sources.list comes first, as apt reads it; an entry without a key names none" bookworm 0 "Types: deb-src
URIs: http://first.example.org/debian
Suites: bookworm
Components: main"

fixture
cat >"$T/apt/sources.list.d/off.sources" <<'EOF'
Types: deb
URIs: http://off.example.org/debian
Suites: bookworm
Components: main
Enabled: no
EOF
cat >"$T/apt/sources.list.d/on.sources" <<'EOF'
Types: deb deb-src
URIs: http://on.example.org/debian
Suites: bookworm
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mDMEZAbCdEFgHiJ
 -----END PGP PUBLIC KEY BLOCK-----
EOF
printf 'deb cdrom:[Debian 12]/ bookworm main\n' >"$T/apt/sources.list.d/cd.list"
check "a disabled stanza and a CD are passed over; a key written into the entry is kept whole" bookworm 0 \
"Types: deb-src
URIs: http://on.example.org/debian
Suites: bookworm
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mDMEZAbCdEFgHiJ
 -----END PGP PUBLIC KEY BLOCK-----"

fixture
printf 'deb http://mirror.example.net/debian bookworm main\n' >"$T/apt/sources.list"
printf 'deb-src http://mirror.example.net/debian trixie main\n' >>"$T/apt/sources.list"
check "no entry for the release: said so, nothing printed" trixie 1 ""

fixture
check "no sources at all: said so, nothing printed" bookworm 1 ""

[ "$failures" = 0 ] || { echo "FAIL: $failures case(s)"; exit 1; }
