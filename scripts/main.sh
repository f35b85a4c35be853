#!/usr/bin/env bash
# Installs, builds the engine, ZorvanBuilder and the demonstration hosts in Release (the tests and
# benchmarks are left to scripts/test.sh, which shares the tree), runs the hosts and opens
# ZorvanBuilder on the first example graph. Without a display it renders that graph into a screenshot
# under a virtual X server and prints the image path last.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh build/release -DCMAKE_BUILD_TYPE=Release -DZV_WERROR=ON -- ZorvanBuilder zv_examples
for demo in build/release/examples/zv_*; do
  if [ -x "$demo" ]; then
    "$demo"
  fi
done
app=build/release/app/ZorvanBuilder
graph=examples/graphs/first.zvg
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$app" "$graph"
fi
image=build/release/first.png
xvfb-run -a -s "-screen 0 1600x900x24" "$app" "$graph" --select /obj/geo1/merge1 --size 1600,900 \
  --screenshot "$image"
echo "$PWD/$image"
