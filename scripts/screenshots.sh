#!/usr/bin/env bash
# Takes the README's screenshots from the real program under Xvfb (needs xvfb, xdotool and
# ImageMagick's import): main screen, mixer, time stretch, effects studio and hyper generator.
# Usage: scripts/screenshots.sh [build folder] [output folder]
set -euo pipefail
build=${1:-build}
out=${2:-docs}
if [ -z "${INNER:-}" ]; then
  exec env INNER=1 xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$build" "$out"
fi
SDL_AUDIODRIVER=dummy "$build/tree/nubo/nubo/nubo" d >/dev/null 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
sleep 3
# The 1280 x 960 layout is centred on the 1280 x 1024 screen: 32 pixels down.
shot() { import -window root -crop 1280x960+0+32 +repage "$out/screen-$1.png"; }
click() { xdotool mousemove "$1" $(($2 + 32)); sleep 0.2; xdotool click 1; sleep "${3:-1}"; }
xdotool mousemove 600 500
shot main
click 1253 107        # the mixer button
shot mixer
click 1253 175        # the time-stretch button
shot stretch
click 1236 738        # close the time stretch
click 1253 311 2      # the effects-studio button
shot effects
click 1121 26         # close the studio
click 1253 243 2      # the hyper-generator button
shot matrix
