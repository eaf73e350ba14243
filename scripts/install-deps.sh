#!/usr/bin/env bash
# Installs what the build (with --tests: also the tests and benchmarks) needs on Debian. Quiet
# and fast when all is there: apt-get update runs only when a package is missing. Xvfb, openbox,
# xdotool and xprop (x11-utils) run the desktop test set (tests/desktop); without them it is
# reported as skipped.
# hunspell's own command line is what the spelling test of German letter text compares with.
# lld links the programs, four times faster than GNU ld. clang and clang-tidy serve the clang
# preset and scripts/tidy.sh, libclang-rt-14-dev the sanitizer and fuzz builds with clang.
# qt6-base-private-dev: the rich-text lists use the engine's private list bookkeeping
# (src/platform/richtext/RichTextDocument.cpp).
# With --tests it adds the PostgreSQL server, which only the tests and benchmarks run (private
# servers of their own; scripts/test.sh and scripts/bench.sh ask for it): a workstation needs
# the client library alone (libpq5, which libpq-dev brings), the server belongs on the server.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache lld pkg-config python3 clang-format
  clang clang-tidy libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools qt6-base-private-dev libqt6opengl6-dev
  libsqlite3-dev zlib1g-dev libjpeg-dev libpng-dev libhunspell-dev hunspell-de-de hunspell libcups2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core fonts-liberation2 fonts-wine
  xvfb openbox xdotool x11-utils
  at-spi2-core python3-pyatspi gir1.2-atspi-2.0 python3-gi dbus-x11 dbus-daemon
  cups-daemon cups-client
  xdg-utils file
  libqpdf-dev libfreexl-dev libzip-dev poppler-utils
  libpq-dev
  qt6-translations-l10n qt6-multimedia-dev
)

if [[ "${1:-}" == "--tests" ]]; then
  PACKAGES+=(postgresql)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
