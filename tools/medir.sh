#!/usr/bin/env bash
# Start-up time to the sign-in window (wall and processor time) and resident memory after a
# sign-in, five runs each, under a private Xvfb display: tools/medir.sh BUILD_DIR
# VECES=n changes the number of runs; FOTO=file.png keeps a screenshot of the last sign-in.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$build"
fi
trabajo=$(mktemp -d)
trap 'rm -rf "$trabajo"' EXIT
cp "$build/fondara" "$trabajo/"
cp -r "$build/resources" "$trabajo/"

# One account, registered through the real form.
read -r _ pid _ < <("$build/medir_arranque" "$trabajo/fondara")
sleep 1
xdotool mousemove 560 508 click 1 && sleep 0.3
xdotool mousemove 500 290 click 1 type "ana"
xdotool key Tab type "clave123"
xdotool key Tab type "clave123"
xdotool key Return && sleep 1.5
kill "$pid"
sleep 0.5

for i in $(seq "${VECES:-5}"); do
    read -r ms pid cpu < <("$build/medir_arranque" "$trabajo/fondara")
    sleep 1
    xdotool mousemove 500 290 click 1 type "ana"
    xdotool key Tab type "clave123"
    xdotool key Return && sleep 1.5
    if [ -n "${FOTO:-}" ]; then import -window root "$FOTO"; fi
    rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
    echo "arranque_ms=$ms cpu_ms=$cpu rss_kb=$rss"
    kill "$pid"
    sleep 0.5
done
