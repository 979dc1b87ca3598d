#!/usr/bin/env bash
# Orbiscope developer entry point.
#   tools/dev.sh run [viewer options]   install what is missing, build, start the viewer
#   tools/dev.sh test                   install what is missing, build, run every test
# Both are idempotent: a second run installs nothing and rebuilds only what changed.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${ORBISCOPE_BUILD_DIR:-$ROOT/build}"
ASAN_BUILD="${ORBISCOPE_ASAN_BUILD_DIR:-$ROOT/build-asan}"
JOBS="$(nproc)"
# Cached compilations are found again from another checkout of the tree.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ROOT}"
# -noreset: the server would otherwise reset whenever its last client leaves, and a test
# connecting at that moment (tests run in parallel) would find no display.
XVFB=(xvfb-run -a -s "-screen 0 1280x1024x24 -noreset")

PACKAGES=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev libqt6opengl6-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri libxcb1-dev
    libboost-dev libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev
    xvfb xauth fonts-liberation2 fonts-ipafont-gothic locales-all
)

install_deps() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if ((${#missing[@]})); then
        echo "Installing: ${missing[*]}"
        local sudo=()
        [ "$(id -u)" -eq 0 ] || sudo=(sudo)
        "${sudo[@]}" apt-get update -qq
        DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

# Whether the build folder's cache lacks one of the -DNAME=VALUE options given (a folder
# configured earlier with other options, such as the former window-free sanitizer build).
options_differ() {
    local cache="$1/CMakeCache.txt"
    shift
    local option name value
    for option in "$@"; do
        case "$option" in
        -D*=*)
            name="${option#-D}"
            value="${name#*=}"
            name="${name%%=*}"
            grep -Eq "^${name}(:[A-Z]+)?=${value}\$" "$cache" || return 0
            ;;
        esac
    done
    return 1
}

configure_and_build() {
    local dir="$1"
    shift
    if [ ! -f "$dir/build.ninja" ] || options_differ "$dir" "$@"; then
        local launcher=()
        # A compiler cache, where the machine has one, makes rebuilds of other checkouts cheap.
        if command -v ccache >/dev/null 2>&1; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
        cmake -S "$ROOT" -B "$dir" -G Ninja "${launcher[@]}" "$@"
    fi
    cmake --build "$dir" -j "$JOBS"
}

cmd_run() {
    install_deps
    configure_and_build "$BUILD"
    local exe="$BUILD/Exe/Orbiscope"
    if [ ! -x "$exe" ]; then
        echo "Built the libraries and tests; the Orbiscope executable is not part of the build yet."
        return 0
    fi
    if [ -z "${DISPLAY:-}" ]; then
        echo "No DISPLAY: starting the viewer under Xvfb (nothing is shown on screen)."
        exec "${XVFB[@]}" "$exe" "$@"
    fi
    exec "$exe" "$@"
}

cmd_test() {
    install_deps
    # Every test runs once, in a build with AddressSanitizer and UBSan, the drawing (GL) and
    # window (GUI) tests included: hostile records are read and drawn there. Leaks are looked
    # for in the window-free tests only; the others load Mesa and Qt, which keep allocations
    # until the process ends. The benchmarks are built too (not run), so that what `run`
    # builds cannot break unnoticed.
    configure_and_build "$ASAN_BUILD" -DORBISCOPE_CORE_ONLY=OFF -DORBISCOPE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
    local ubsan=print_stacktrace=1:halt_on_error=1
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=$ubsan \
        ctest --test-dir "$ASAN_BUILD" -j "$JOBS" -L core --output-on-failure --timeout 600
    ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=$ubsan \
        "${XVFB[@]}" ctest --test-dir "$ASAN_BUILD" -j "$JOBS" -LE core --output-on-failure --timeout 600
}

case "${1:-}" in
run) shift; cmd_run "$@" ;;
test) shift; cmd_test "$@" ;;
deps) install_deps ;;
*) echo "usage: $0 run [options] | test | deps" >&2; exit 2 ;;
esac
