#!/usr/bin/env bash
# Builds the engine and plays: the demo game when it is built, otherwise a small generated game
# folder (a black screen that waits; close the window to quit). Extra arguments go to quorvane,
# e.g. `scripts/play.sh --fullscreen`.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
build=build/play
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_BENCH=OFF >/dev/null
targets=(quorvane qv_smokedata)
if cmake --build "$build" --target help | grep -q '^demo:'; then targets+=(demo); fi
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

game=""
if [ -f "$build/demo/game/ZIR.CHS" ]; then
  game="$build/demo/game"
else
  game="$build/smokegame"
  rm -rf "$game"
  "$build/tools/smokedata/qv_smokedata" "$game" --title "Quorvane"
fi
exec "$build/app/quorvane" --window "$@" "$game"
