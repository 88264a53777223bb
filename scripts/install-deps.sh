#!/usr/bin/env bash
# Installs every Debian 12 package Pelmora builds, runs and tests with.
# Safe to run repeatedly: it asks apt only for what is missing.
set -euo pipefail

PKGS=(
  build-essential g++ cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-base-private-dev libqt6opengl6-dev qt6-image-formats-plugins
  qt6-multimedia-dev qt6-webengine-dev qt6-pdf-dev
  libgl1-mesa-dev libxkbcommon-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libsqlcipher-dev sqlite3
  libmagick++-dev libopenjp2-7-dev libopencv-imgproc-dev libzstd-dev
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-libav gstreamer1.0-tools gstreamer1.0-plugins-base-apps
  libzip-dev libdeflate-dev zlib1g-dev zipcmp zipmerge ziptool
  libcurl4-openssl-dev libgmime-3.0-dev dovecot-pop3d python3-aiosmtpd openssl curl
  libsane-dev sane-utils
  qtkeychain-qt6-dev gnome-keyring dbus dbus-x11
  poppler-utils xvfb xauth imagemagick fonts-dejavu-core
  openbox xdotool x11-utils
  fonts-liberation2
)

missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
  SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
