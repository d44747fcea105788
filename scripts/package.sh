#!/usr/bin/env bash
# Builds the Debian package of the player: sets up and builds one CMake
# preset (default: release), then lets CPack make glimmerdeck_VERSION_ARCH.deb
# in the preset's build folder under package/, and prints its path.
#   scripts/package.sh [PRESET]
# Install it with: sudo apt-get install ./build/release/package/glimmerdeck_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

preset=${1:-release}
scripts/setup.sh "$preset" >&2
build=build/$preset
out=$build/package
rm -rf "$out"
# dpkg-shlibdeps, which finds the libraries the package depends on, comes
# with dpkg-dev.
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >&2
rm -rf "$out/_CPack_Packages"
ls "$out"/glimmerdeck_*.deb
