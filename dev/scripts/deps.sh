#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
# The CUPS packages come without their recommended extras (printer
# discovery and colour daemons): the build needs libcups, the tests start a
# private cupsd of their own and add its queues with lpadmin: raw queues,
# one with cups-filters' generic PDF driver (its filters make the PDF a
# printer gets), and IPP Everywhere queues for a driverless printer of the
# test's own (ippeveprinter from cups-ipp-utils), which needs a DNS-SD
# daemon: the tests run avahi-daemon on a D-Bus of their own (dbus-daemon),
# limited to the loopback.
set -euo pipefail
# groff-base checks the manual page; dpkg-dev (dpkg-shlibdeps) and file let
# CPack work out the Debian package's run-time dependencies, which the
# install test checks with binutils' readelf. The print preview draws with
# cairo in DejaVu Sans Mono; its tests read the PDFs with poppler's tools.
# kestra-serve is built on libmicrohttpd with nlohmann's JSON; its browser
# test drives Debian's Chromium through chromium-driver and Selenium.
# lintian checks the package; desktop-file-utils, shared-mime-info and
# xdg-utils (with libfile-mimeinfo-perl, its file-type reader outside a
# desktop) check the desktop entry and the forms' file type.
packages=(g++ cmake ninja-build libncurses-dev libgtest-dev tmux clang libclang-rt-dev
          groff-base dpkg-dev file binutils python3
          pkg-config libcairo2-dev fonts-dejavu-core poppler-utils
          libmicrohttpd-dev nlohmann-json3-dev
          lintian desktop-file-utils shared-mime-info xdg-utils libfile-mimeinfo-perl)
cups_packages=(libcups2-dev cups-daemon cups-client cups-filters cups-ipp-utils avahi-daemon
               dbus-daemon)
browser_packages=(chromium chromium-driver python3-selenium)
missing() {
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || echo "$pkg"
    done
}
mapfile -t need < <(missing "${packages[@]}")
mapfile -t need_cups < <(missing "${cups_packages[@]}")
mapfile -t need_browser < <(missing "${browser_packages[@]}")
[ ${#need[@]} -eq 0 ] && [ ${#need_cups[@]} -eq 0 ] && [ ${#need_browser[@]} -eq 0 ] && exit 0
echo "Installing Debian packages: ${need[*]} ${need_cups[*]} ${need_browser[*]}"
if [ "$(id -u)" -eq 0 ]; then
    sudo=()
elif command -v sudo >/dev/null 2>&1; then
    echo "(not root: asking sudo)"
    sudo=(sudo)
else
    echo "Not root and no sudo: please install these packages first: ${need[*]} ${need_cups[*]} ${need_browser[*]}" >&2
    exit 1
fi
"${sudo[@]}" apt-get update -qq
if [ ${#need[@]} -gt 0 ]; then
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}"
fi
if [ ${#need_cups[@]} -gt 0 ]; then
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need_cups[@]}"
fi
if [ ${#need_browser[@]} -gt 0 ]; then
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need_browser[@]}"
fi
