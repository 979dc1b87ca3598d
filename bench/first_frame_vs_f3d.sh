#!/usr/bin/env bash
# Time to the first shown frame and peak memory of a million-triangle scene and of a
# four-million-triangle one, this viewer against Debian's f3d on the same triangles, the two
# programs taking turns in each round (ratios per round, their medians printed).
#   bench/first_frame_vs_f3d.sh [build dir (default build)] [more first_frame_bench arguments]
# Installs f3d when it is missing (needs root or sudo).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
shift || true

if ! command -v f3d >/dev/null 2>&1; then
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y f3d
fi
cmake --build "$BUILD" --target first_frame_bench
for side in 708 1415; do  # 999,698 and 3,998,792 triangles
    xvfb-run -a -s "-screen 0 1920x1080x24" "$BUILD/bench/first_frame_bench" --side "$side" --rounds 9 --f3d "$@"
done
