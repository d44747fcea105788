#!/usr/bin/env bash
# Sets up, builds and runs Glimmerdeck on its sample scene document.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh release
echo
echo "== The sample scene document, as the player reads it:"
build/release/host/glimmerdeck inspect build/release/sample.kvr
