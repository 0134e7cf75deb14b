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
