#!/usr/bin/env bash
# Installs the Debian 12 packages Orlinde builds and tests with.
# A quick no-op when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang ccache
  clang-format
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libpcre2-dev libpugixml-dev zlib1g-dev libsodium-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core fonts-liberation
  # Faces that print the templates' fonts: metric-compatible Latin faces, and Cyrillic,
  # Arabic-script and CJK coverage.
  fonts-dejavu-extra fonts-crosextra-carlito fonts-crosextra-caladea fonts-noto-core fonts-noto-cjk
  # Code-page detection for text that names none.
  libicu-dev
  postgresql libqt6sql6-psql
  libzint-dev libqt6sql6-sqlite libsqlite3-dev poppler-utils
)
# scripts/test-package.sh: a fresh Debian root to install the package into.
if [[ "${ORLINDE_WITH_PACKAGE_TOOLS:-0}" == 1 ]]; then
  packages+=(debootstrap)
fi
if [[ "${ORLINDE_WITH_SCREENSHOT_TOOLS:-0}" == 1 ]]; then
  packages+=(xvfb xauth x11-utils imagemagick xdotool)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}" >&2
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
