#!/usr/bin/env bash
# Installs the Debian packages that building, playing and testing need. Safe to run again:
# it asks apt only for what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libgl1-mesa-dev libglu1-mesa-dev libglew-dev libegl-mesa0 libgl1-mesa-dri
  zlib1g-dev libpng-dev libjpeg62-turbo-dev libfreetype-dev libcairo2-dev
  libogg-dev libvorbis-dev libtheora-dev lib3ds-dev libmd-dev
  libcurl4-openssl-dev libssl-dev libsodium-dev libsecret-1-dev xdg-utils
  xvfb xauth x11-utils libxtst-dev fonts-dejavu-core fonts-dejavu-extra
  # the X core fonts that SDL draws its message boxes with
  xfonts-base
  # the desktop's secret service that keeps the scoring password, run by its tests on a bus of their own
  dbus libglib2.0-bin gnome-keyring
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
