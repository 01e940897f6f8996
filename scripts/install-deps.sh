#!/usr/bin/env bash
# Installs the Debian packages Kelvane needs to build, test and run; skips what is already there.
set -euo pipefail

packages=(
  # toolchain and build
  build-essential cmake ninja-build pkg-config git
  # engine and key store
  libbotan-2-dev
  # tests and fuzzing
  libgtest-dev libgmock-dev clang libclang-rt-14-dev
  # windows, translations, viewers
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-pdf-dev qt6-multimedia-dev
  qt6-image-formats-plugins libqt6svg6 qt6-svg-dev libgl-dev gettext adwaita-icon-theme
  # the print system's client, which the viewers pipe their jobs to
  cups-client
  # real windows in smoke tests; the viewers' no-leak test watches file calls
  xvfb xauth strace
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
