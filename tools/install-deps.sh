#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the editor need
# (librsvg2-bin draws the icons; help2man and scdoc write the manual pages;
# groff-base, desktop-file-utils and appstream check them, the desktop entry
# and the metainfo; zsh and fish run the shell completions, shellcheck checks
# the bash one),
# and any further packages named as arguments; does nothing when they are
# all present.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libgl-dev
  libgtest-dev libgmock-dev libclang-rt-14-dev
  nlohmann-json3-dev libcli11-dev
  fonts-dejavu-core fonts-liberation
  util-linux
  librsvg2-bin groff-base desktop-file-utils appstream help2man scdoc
  zsh fish shellcheck
  "$@"
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install as root: apt-get install ${missing[*]}" >&2; exit 1; }
  sudo=sudo
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
