# Sourced by the Wayland player benchmarks after player_session.sh: a private
# sway on its headless backend (pixman renderer, no input devices) with one
# output HEADLESS-1 of "$size", gone with the X server and $work when the
# script ends. Leaves $sway (the compositor's pid), $sway_dir (its runtime
# folder) and $sway_display (the socket for WAYLAND_DISPLAY) set; `sway_command`
# runs swaymsg on it.

# The compositor refuses root: as root it runs as nobody, in a folder of nobody's
# (outside $work, which only we may enter).
sway_dir=$(mktemp -d /tmp/gd-sway-XXXXXX)
printf 'output HEADLESS-1 resolution %s\nxwayland disable\n' "$size" >"$sway_dir/config"
as=()
if [[ $(id -u) == 0 ]]; then
  chown -R nobody:nogroup "$sway_dir"
  as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
chmod 700 "$sway_dir"
env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$sway_dir" WLR_BACKENDS=headless WLR_RENDERER=pixman \
  WLR_LIBINPUT_NO_DEVICES=1 "${as[@]}" sway -c "$sway_dir/config" >"$sway_dir/sway.log" 2>&1 &
sway=$!
trap 'kill "$sway" "$xvfb" 2>/dev/null || true; rm -rf "$work" "$sway_dir"' EXIT
for _ in $(seq 200); do [[ -S $sway_dir/wayland-1 ]] && break; sleep 0.05; done
sway_display="$sway_dir/wayland-1"

sway_command() {
  local socket
  socket=$(ls "$sway_dir"/sway-ipc.*.sock 2>/dev/null | head -1)
  swaymsg -s "$socket" "$@"
}
