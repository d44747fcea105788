#!/usr/bin/env bash
# What still slides with a screen effect over part of the picture cost, as
# bench/player_slides.sh tables them: the evening lake's water under its
# mask with the glitter, the camera still, and the flame layer's fire band
# sunk to the lower third, without haze (bench/effect-slides.json, 30 s a
# slide, composed with the demo's pictures of the release build):
#   bench/player_effect_slides.sh [SECONDS] [WIDTHxHEIGHT]
# (66 s at 1920x1080 by default: both slides once.) GD_PLAYER and
# GD_PLAYER_BEFORE work as in bench/player_slides.sh; both builds play the
# same document.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-66}
size=${2:-1920x1080}
[[ -x build/release/tools/composer/glimmerdeck-compose ]] || scripts/setup.sh release
scene=$(mktemp -d)
trap 'rm -rf "$scene"' EXIT
cp bench/effect-slides.json build/release/resources/demo/fireplace.jpg build/release/resources/demo/lake-mask.png \
  "$scene/"
build/release/tools/composer/glimmerdeck-compose "$scene/effect-slides.json" "$scene/effect-slides.kvr" >/dev/null
bench/player_slides.sh "$seconds" "$size" --document "$scene/effect-slides.kvr"
