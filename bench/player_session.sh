# Sourced by the player benchmarks: a private X server of "$size" and a
# session of its own for the player (settings, temporary files, home and
# caches in one folder), both gone when the script ends. The graphics
# driver's shader cache lives there too, so it starts empty, as on a first
# run, whatever ran before on the machine. Leaves $work (that folder) and
# $settings (the player's settings file, its folder made) set, and DISPLAY and
# the session's variables exported.

work=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
number=$((200 + $$ % 100))
while [[ -e /tmp/.X$number-lock ]]; do number=$((number + 1)); done
Xvfb ":$number" -screen 0 "${size}x24" -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do xdpyinfo -display ":$number" >/dev/null 2>&1 && break; sleep 0.1; done

export DISPLAY=":$number" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" TMPDIR="$work" \
  XDG_RUNTIME_DIR="$work" HOME="$work"
chmod 700 "$work"
settings="$XDG_CONFIG_HOME/Quillmere/Glimmerdeck Maker/settings.json"
mkdir -p "$(dirname "$settings")"
