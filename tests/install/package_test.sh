#!/usr/bin/env bash
# Checks the Debian package as a user gets it. Unpacked into a temporary
# root (dpkg-deb -x), with a fresh home and XDG folders: the player answers
# --version and renders the carried scene from the unpacked data; the
# desktop entry, metainfo, MIME type, manual page and completions are valid
# and name every option and command the player has; lintian finds no error.
# Run as root, it also installs the package with dpkg -i, checks that the
# MIME type and the desktop entry were registered, and removes it again
# (whatever happened), checking that no file of the package is left.
#   tests/install/package_test.sh PACKAGE.deb BUILD_DIR
set -euo pipefail
deb=$(realpath "$1")
build=$(realpath "$2")
app_id=io.glimmerdeck.Glimmerdeck
mime_type=application/x-glimmerdeck-scene

work=$(mktemp -d)
cleanup() { rm -rf "$work"; }
trap cleanup EXIT
root=$work/root

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
ok() { echo "ok: $*"; }

# A user who has never run it; no desktop session to ask about file types.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_CACHE_HOME=$work/home/.cache XDG_RUNTIME_DIR=$work/runtime XDG_CURRENT_DESKTOP=
unset XDG_DATA_DIRS XDG_CONFIG_DIRS DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID MATE_DESKTOP_SESSION_ID
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

lintian --fail-on error "$deb" > "$work/lintian.log" 2>&1 || {
  cat "$work/lintian.log"
  fail "lintian found errors in $(basename "$deb")"
}
ok "lintian: no errors ($(grep -c '^W:' "$work/lintian.log" || true) warnings)"

dpkg-deb -x "$deb" "$root"
player=$root/usr/bin/glimmerdeck
share=$root/usr/share
upstream=$(dpkg-deb -f "$deb" Version)
upstream=${upstream%-*}

# --version and -V: the name and the version the package was built from.
for flag in --version -V; do
  text=$("$player" "$flag") || fail "glimmerdeck $flag exited with $?"
  [[ $text =~ ^glimmerdeck\ ${upstream//./\\.}( \(.*\))?$ ]] ||
    fail "glimmerdeck $flag printed '$text', not 'glimmerdeck $upstream'"
done
ok "$("$player" --version)"

# The carried scene, rendered by the unpacked player from the unpacked data.
# The build tree's player draws the same frames; without the library they
# come out black.
render=(render --size 320x180 --seconds 1 --fps 2)
(cd "$work" && "$build/host/glimmerdeck" "${render[@]}" --out built > /dev/null)
(cd "$work" && "$player" "${render[@]}" --out unpacked > /dev/null) || fail "the unpacked player could not render"
frames=$(cd "$work/built" && ls)
[[ -n $frames && $(cd "$work/unpacked" && ls) == "$frames" ]] || fail "the unpacked player wrote other frames"
for frame in $frames; do
  cmp -s "$work/built/$frame" "$work/unpacked/$frame" ||
    fail "$frame differs from the build tree's: the unpacked player did not find its data"
done
ok "the unpacked player rendered $(wc -w <<< "$frames") frames from the unpacked data"

desktop_entry=$share/applications/$app_id.desktop
desktop-file-validate "$desktop_entry" || fail "desktop-file-validate refused $app_id.desktop"
grep -qx "MimeType=$mime_type;" "$desktop_entry" || fail "the desktop entry does not list $mime_type"
appstreamcli validate --no-net --strict --explain "$share/metainfo/$app_id.metainfo.xml" > "$work/appstream.log" ||
  {
    cat "$work/appstream.log"
    fail "appstreamcli refused $app_id.metainfo.xml"
  }
ok "desktop-file-validate and appstreamcli accept the desktop entry and the metainfo"

for size in 16 22 24 32 48 64 128 256 512; do
  icon=$share/icons/hicolor/${size}x${size}/apps/$app_id.png
  [[ $(file -b "$icon") == "PNG image data, $size x $size, 8-bit/color RGBA"* ]] ||
    fail "the ${size}x${size} icon is $(file -b "$icon")"
done
rsvg-convert -w 256 -h 256 "$share/icons/hicolor/scalable/apps/$app_id.svg" -o "$work/scalable.png" ||
  fail "the scalable icon does not render"
[[ $(file -b "$work/scalable.png") == "PNG image data, 256 x 256, 8-bit/color RGBA"* ]] ||
  fail "the scalable icon rendered as $(file -b "$work/scalable.png")"
ok "icons at 16 to 512 pixels, and a scalable one that renders"

# File types, known from the unpacked MIME package: a document renamed to
# .bin by its header, an empty .kvr by its name; the header of a later format
# version is not taken for ours.
update-mime-database "$share/mime" > "$work/mime.log" 2>&1 || {
  cat "$work/mime.log"
  fail "update-mime-database refused $app_id.xml"
}
cp "$build/demo.kvr" "$work/scene.bin"
: > "$work/empty.kvr"
printf '\xff\xfe\xff\x0bK\0V\0R\0 \0v\0 \0005\0.\0000\0.\0000\0' > "$work/later.bin"
mime_of() { XDG_DATA_DIRS=$share:/usr/share xdg-mime query filetype "$1"; }
while read -r file expected; do
  got=$(mime_of "$work/$file")
  [[ $got == "$expected" ]] || fail "xdg-mime gives $file the type '$got', expected $expected"
done << EOF_TABLE
scene.bin $mime_type
empty.kvr $mime_type
later.bin application/octet-stream
EOF_TABLE
ok "xdg-mime knows a renamed document by its header and a .kvr by its name"

# The manual page renders without a warning and has every section.
page=$share/man/man1/glimmerdeck.1.gz
MANWIDTH=80 man --warnings -l "$page" > "$work/man.txt" 2> "$work/man.warnings" || fail "man -l failed"
[[ ! -s $work/man.warnings ]] || fail "man -l warned: $(cat "$work/man.warnings")"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS COMMANDS "EXIT STATUS" ENVIRONMENT FILES; do
  grep -qx "$section" "$work/man.txt" || fail "the manual page has no $section section"
done
ok "man -l renders glimmerdeck(1)"

# Every option and command the player's help lists is in the manual page and
# in each shell's completion.
bash_completion=$share/bash-completion/completions/glimmerdeck
zsh_completion=$share/zsh/vendor-completions/_glimmerdeck
fish_completion=$share/fish/vendor_completions.d/glimmerdeck.fish
man_source=$(zcat "$page" | sed 's/\\-/-/g')
commands=$("$player" --help | sed -n '/^Subcommands:/,$p' | awk 'NR > 1 && NF { print $1 }')
[[ -n $commands ]] || fail "glimmerdeck --help lists no commands"
options_of() { "$player" "$@" --help | grep -oE '^ +(-[A-Za-z],)?--[a-z-]+' | tr ',' '\n' | tr -d ' '; }
# OPTION as a word of its own: -h is not found in --help, nor --out in --output.
names() { grep -qE -- "(^|[^-[:alnum:]])$1([^-[:alnum:]]|\$)" "${@:2}"; }
check_option() {
  local option=$1 where=$2
  names "$option" <<< "$man_source" || fail "the manual page does not name $option$where"
  names "$option" "$bash_completion" || fail "the bash completion does not offer $option$where"
  names "$option" "$zsh_completion" || fail "the zsh completion does not offer $option$where"
  if [[ $option == --* ]]; then
    grep -qF -- "-l ${option#--}" "$fish_completion" || fail "the fish completion does not offer $option$where"
  else
    grep -qF -- "-s ${option#-}" "$fish_completion" || fail "the fish completion does not offer $option$where"
  fi
}
for option in $(options_of); do check_option "$option" ""; done
for command in $commands; do
  grep -qE "^\.BI? $command( |$)" <<< "$man_source" || fail "the manual page does not describe $command"
  grep -qw -- "$command" "$bash_completion" || fail "the bash completion does not offer $command"
  grep -qF -- "'$command:" "$zsh_completion" || fail "the zsh completion does not offer $command"
  grep -qF -- "-a $command " "$fish_completion" || fail "the fish completion does not offer $command"
  for option in $(options_of "$command"); do check_option "$option" " of $command"; done
done
ok "the manual page and the completions name every option and command ($(echo $commands))"

# The completions complete, each in its own shell.
bash_words() {
  bash -c 'source /usr/share/bash-completion/bash_completion && source "$1" && shift &&
           COMP_WORDS=("$@") && COMP_CWORD=$(($# - 1)) && COMP_LINE="$*" && COMP_POINT=${#COMP_LINE} &&
           _glimmerdeck glimmerdeck "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}" &&
           printf "%s\n" "${COMPREPLY[@]}"' _ "$bash_completion" "$@"
}
[[ $(bash_words glimmerdeck ren) == render ]] || fail "bash does not complete 'glimmerdeck ren' to render"
[[ $(bash_words glimmerdeck render --po) == --position ]] || fail "bash does not complete 'render --po'"
[[ $(fish --no-config -c "source $fish_completion; complete -C 'glimmerdeck ren'" | cut -f1) == render ]] ||
  fail "fish does not complete 'glimmerdeck ren' to render"
[[ $(fish --no-config -c "source $fish_completion; complete -C 'glimmerdeck render --po'" | cut -f1) == --position ]] ||
  fail "fish does not complete 'render --po'"
zsh -n "$zsh_completion" || fail "the zsh completion does not parse"
ok "bash and fish complete commands and options; the zsh completion parses"

if [[ $(id -u) -ne 0 ]]; then
  echo "skipped: installing the package with dpkg -i and removing it again (needs root)"
  exit 0
fi
if dpkg-query -W -f='${Status}' glimmerdeck 2> /dev/null | grep -q "install ok installed"; then
  echo "skipped: installing the package with dpkg -i (a glimmerdeck package is installed already; it is left alone)"
  exit 0
fi

# Installed for real: dpkg's triggers register the MIME type and the
# desktop entry. It is removed again whatever happens.
trap 'dpkg -r glimmerdeck > /dev/null 2>&1 || true; cleanup' EXIT
dpkg -i "$deb" > "$work/dpkg-install.log" 2>&1 || {
  cat "$work/dpkg-install.log"
  fail "dpkg -i failed"
}
[[ $(/usr/bin/glimmerdeck --version) == glimmerdeck\ $upstream* ]] || fail "the installed glimmerdeck does not answer --version"
[[ $(xdg-mime query filetype "$work/scene.bin") == "$mime_type" ]] ||
  fail "after dpkg -i the system's MIME database does not know a renamed document"
grep -q "^$mime_type=.*$app_id.desktop" /usr/share/applications/mimeinfo.cache ||
  fail "after dpkg -i the desktop database does not list $app_id.desktop for $mime_type"
[[ $(xdg-mime query default "$mime_type") == "$app_id.desktop" ]] ||
  fail "after dpkg -i scene documents do not open with $app_id.desktop"
ok "dpkg -i registered the MIME type and the desktop entry"

dpkg -r glimmerdeck > "$work/dpkg-remove.log" 2>&1 || {
  cat "$work/dpkg-remove.log"
  fail "dpkg -r failed"
}
trap cleanup EXIT
# Every file of the package, and the folders only it has, must be gone.
left=()
while read -r path; do
  [[ -e $path || -L $path ]] && left+=("$path")
done < <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }'
  printf '%s\n' /usr/share/glimmerdeck /usr/share/doc/glimmerdeck)
((${#left[@]} == 0)) || fail "dpkg -r left files of the package behind: ${left[*]}"
[[ $(xdg-mime query filetype "$work/scene.bin") != "$mime_type" ]] || fail "after dpkg -r the MIME type is still known"
! grep -q "$app_id.desktop" /usr/share/applications/mimeinfo.cache 2> /dev/null ||
  fail "after dpkg -r the desktop database still lists $app_id.desktop"
ok "dpkg -r removed every file of the package and its registrations"
