#!/usr/bin/env bash
# Installs every Debian package the build and the tests need (Debian 12, as root).
set -euo pipefail
packages=(
  build-essential cmake pkg-config git
  libsqlitecpp-dev libsqlite3-dev sqlite3
  nlohmann-json3-dev libyaml-cpp-dev
  libxlsxwriter-dev libzip-dev libexpat1-dev
  libsodium-dev libcrypt-dev libcpp-httplib-dev libglib2.0-dev shared-mime-info
  libgtest-dev libgmock-dev libbenchmark-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev glib-networking
  xvfb xauth x11-utils xdotool imagemagick fonts-noto-cjk
  chromium python3-openpyxl
  clang libclang-rt-14-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  missing+=(nodejs npm)
fi
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
fi
