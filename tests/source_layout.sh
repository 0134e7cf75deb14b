#!/usr/bin/env bash
# Every C++ source and header the repository tracks is laid out as its .clang-format says.
# Usage: source_layout.sh TOP. Outside a git checkout (a source tarball) there is no list of
# tracked files, and the check is skipped.
set -euo pipefail
cd "$1"
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "not a git checkout: nothing to check"
    exit 77
fi
mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')
clang-format --dry-run --Werror "${files[@]}"
echo "${#files[@]} files laid out as .clang-format says"

# SDL and X11 are the SDL backend's own: only backends/sdl/ includes them (and the tests,
# benchmarks and fuzz targets of that backend, which link it).
if sdl_outside=$(git grep -n -E '^#include [<"](SDL|X11/)' -- '*.cpp' '*.h' \
    ':!backends/sdl/' ':!tests/' ':!bench/' ':!fuzz/'); then
    echo "SDL or X11 included outside backends/sdl/:" >&2
    echo "$sdl_outside" >&2
    exit 1
fi

# Every folder docs/architecture.md draws includes only from its own floor and those beneath it,
# each folder's files alone (a folder's subfolders are floors of their own). common/ and output/
# are the leaves; the console's ground (glyphs, code page, clock and terminal ports) holds its
# three services, the screen on the tones (byte 7 rings); the backends stand beside the presenter,
# each on the console (the SDL one also on posix/, the network's on common/ alone); the three
# hosts stand on top, the renderer and the page each on the one backend they run with.
floor_check() {  # floor_check FOLDER ALLOWED_FOLDERS...
    local folder=$1
    shift
    local allowed
    allowed=$(printf '%s|' "$@")
    if upward=$(git grep -n -E '^#include "' -- ":(glob)$folder/*" |
        grep -v -E "#include \"(${allowed%|})/[^/\"]*\""); then
        echo "$folder/ includes from a folder above it:" >&2
        echo "$upward" >&2
        exit 1
    fi
}
console="console console/screen console/keys console/tones"
backends="backends/headless backends/net backends/posix backends/sdl backends/web"
floor_check common common
floor_check output output
floor_check console console common
floor_check console/font console
floor_check console/tones console/tones console common
floor_check console/keys console/keys console common
floor_check console/screen console/screen console/tones console common
floor_check text_source text_source $console common
floor_check presenter presenter text_source $console common output
floor_check backends/headless backends/headless $console common
floor_check backends/net backends/net common
floor_check backends/posix backends/posix $console common
floor_check backends/web backends/web $console common
floor_check backends/sdl backends/sdl backends/posix $console common
floor_check render render presenter backends/headless text_source $console common output
floor_check web web presenter backends/web text_source $console common
floor_check desktop desktop presenter $backends text_source $console common output
echo "every folder includes only from its own floor and those beneath it"
