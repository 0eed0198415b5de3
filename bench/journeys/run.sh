#!/bin/sh
# Measures the two journeys on the tree at <source> (a checkout of any commit):
#   bench/journeys/run.sh <source> <build-dir>
# Builds the program's logic at -O0 with -finstrument-functions (system headers, the engine and
# the platform left out), runs the driver and prints each journey's folders.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$1" && pwd)
build=$2
flags="-O0 -finstrument-functions -finstrument-functions-exclude-file-list=/usr/,/src/engine/,/src/platform/,/bench/journeys/"
if [ ! -f "$build/build.ninja" ]; then
  nice -n 19 cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNUBO_FULL_LIBRARY=OFF \
    -DNUBO_MANUAL_PICTURES=OFF -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_PROJECT_Nubo_INCLUDE="$here/journeys.cmake" >/dev/null
fi
nice -n 19 cmake --build "$build" -j2 --target journeys_driver
out="$build/journeys"
mkdir -p "$out"
"$build/journeys_driver" "$out"
for j in tempo mix; do
  cut -d' ' -f1 "$out/$j.calls" | addr2line -f -C -e "$build/journeys_driver" > "$out/$j.lines"
  python3 "$here/rooms.py" "$out/$j.calls" "$out/$j.lines" "$src" "$j" | tee "$out/$j.report"
done
