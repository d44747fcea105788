#!/usr/bin/env bash
# `cmake --install` of a build folder into a temporary prefix gives a
# working player: every file an installation holds is there, and the
# installed player renders the carried scene from the installed data, frame
# for frame as the build tree's player does.
#   tests/install/install_prefix_test.sh BUILD_DIR APP_ID
set -euo pipefail
build=$(realpath "$1")
app_id=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" > "$work/install.log"

expected=(
  bin/glimmerdeck
  share/glimmerdeck/brindle.dll
  "share/applications/$app_id.desktop"
  "share/metainfo/$app_id.metainfo.xml"
  "share/mime/packages/$app_id.xml"
  share/man/man1/glimmerdeck.1.gz
  share/bash-completion/completions/glimmerdeck
  share/zsh/vendor-completions/_glimmerdeck
  share/fish/vendor_completions.d/glimmerdeck.fish
  share/doc/glimmerdeck/copyright
  "share/icons/hicolor/scalable/apps/$app_id.svg"
)
for size in 16 22 24 32 48 64 128 256 512; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
for file in "${expected[@]}"; do
  [[ -f $prefix/$file ]] || fail "cmake --install did not install $file"
done
[[ -x $prefix/bin/glimmerdeck ]] || fail "bin/glimmerdeck is not executable"

# The build tree's player finds the library beside itself; the installed one
# only in its prefix's share/glimmerdeck. Without the library the frames come
# out black, so equal frames show the installed data was read.
render=(render --size 320x180 --seconds 1 --fps 2)
(cd "$work" && "$build/host/glimmerdeck" "${render[@]}" --out built > /dev/null)
(cd "$work" && "$prefix/bin/glimmerdeck" "${render[@]}" --out installed > /dev/null) ||
  fail "the installed player could not render"
frames=$(cd "$work/built" && ls)
[[ -n $frames ]] || fail "the build tree's player wrote no frames"
[[ $(cd "$work/installed" && ls) == "$frames" ]] || fail "the installed player wrote other frames"
for frame in $frames; do
  cmp -s "$work/built/$frame" "$work/installed/$frame" ||
    fail "$frame of the installed player differs from the build tree's (was share/glimmerdeck/brindle.dll found?)"
done
echo "ok: installed to a temporary prefix; its player rendered $(wc -w <<< "$frames") frames from the installed data"
