#!/usr/bin/env bash
# Installs the Debian packages listed in scripts/packages.txt that are missing,
# then configures and builds one CMake preset: scripts/setup.sh PRESET
set -euo pipefail
cd "$(dirname "$0")/.."

install_packages() {
  local missing=()
  while read -r package; do
    [[ -z "$package" || "$package" == \#* ]] && continue
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$package")
  done < scripts/packages.txt
  ((${#missing[@]} == 0)) && return 0

  local sudo=()
  if [[ $(id -u) -ne 0 ]]; then
    if command -v sudo >/dev/null; then
      sudo=(sudo)
    else
      echo "These packages are missing. Install them as root, then run this again:" >&2
      echo "  apt-get install -y ${missing[*]}" >&2
      exit 1
    fi
  fi
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
}

preset=${1:?usage: scripts/setup.sh PRESET}
install_packages
# Compiled objects are kept by ccache, keyed on paths relative to the
# checkout, so a second checkout or a rebuild of another preset reuses them.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
cmake --preset "$preset" -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build --preset "$preset"
