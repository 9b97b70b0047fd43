#!/usr/bin/env bash
# Installs the Debian packages the project needs (when missing), then configures and builds.
# Usage: scripts/setup.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}

packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-gfx-dev libvulkan-dev libvulkan-volk-dev glslc
  libtbb-dev libspdlog-dev libspng-dev libfreetype-dev libharfbuzz-dev fonts-roboto
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool mesa-vulkan-drivers vulkan-validationlayers
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ $status == "install ok installed" ]] || missing+=("$package")
done

if ((${#missing[@]})); then
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

cmake -S . -B "$build_dir" -G Ninja
cmake --build "$build_dir"
