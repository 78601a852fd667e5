#!/usr/bin/env bash
# Installs what building and testing the project needs on Debian 12, and nothing when it is all present:
# a C++ compiler, CMake, make, Catch2 3 (from the release's backports suite, as the main suite has only
# Catch2 2), Google Benchmark (the tests run each benchmark once) and xmllint (the command-line tests
# check that the XML reports are well formed). Further packages may be named as arguments.
set -euo pipefail

packages=(g++ make cmake libcatch2-dev libbenchmark-dev libxml2-utils "$@")

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

missing=()
for p in "${packages[@]}"; do installed "$p" || missing+=("$p"); done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages: ${missing[*]}" >&2
    echo "Install them as root with: sudo bash $0 $*" >&2
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive
. /etc/os-release
backports="${VERSION_CODENAME}-backports"

# Prints the archive URIs that the existing apt configuration uses for the release itself, deb822
# files first, so that backports come from the same mirror.
release_mirrors() {
    local f
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -e "$f" ] || continue
        awk -v rel="$VERSION_CODENAME" '
            BEGIN { RS = ""; FS = "\n" }
            {
                uris = ""; suite = 0; enabled = 1
                for (i = 1; i <= NF; i++) {
                    if ($i ~ /^URIs:/) { uris = $i; sub(/^URIs:[ \t]*/, "", uris) }
                    if ($i ~ /^Suites:/ && (" " $i " ") ~ (" " rel " ")) suite = 1
                    if ($i ~ /^Enabled:[ \t]*no/) enabled = 0
                }
                if (suite && enabled && uris != "") { split(uris, u, " "); print u[1] }
            }' "$f"
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -e "$f" ] || continue
        # deb [options] URI suite components...
        awk -v rel="$VERSION_CODENAME" '$1 == "deb" {
            i = 2
            if ($i ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
            if ($(i + 1) == rel) print $i }' "$f"
    done
}

backports_configured() {
    grep -rqsE "(^|[[:space:]])${backports}([[:space:]]|$)" /etc/apt/sources.list /etc/apt/sources.list.d/
}

if ! backports_configured; then
    mirrors=$(release_mirrors)
    mirror=${mirrors%%$'\n'*}
    if [ -z "$mirror" ]; then
        echo "No apt source for ${VERSION_CODENAME} found; cannot derive a mirror for ${backports}." >&2
        exit 1
    fi
    echo "Enabling ${backports} from ${mirror} (Catch2 3 comes from there)"
    cat > "/etc/apt/sources.list.d/${backports}.sources" <<SOURCES
Types: deb
URIs: ${mirror}
Suites: ${backports}
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
fi

echo "Installing: ${missing[*]}"
apt-get update
# Only Catch2 comes from backports; everything else stays on the release's own versions.
apt-get install -y --no-install-recommends "${missing[@]/#libcatch2-dev/libcatch2-dev/$backports}"
