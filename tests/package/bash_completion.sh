# The shell completions of both programs, as bash-completion loads them: sourced after
# bash-completion's own functions and asked for completions of command lines, in a folder
# holding a text, a GIF, a folder and a key script. The options offered are exactly those the
# programs' --help names.
# Usage: bash bash_completion.sh BUILD_DIR [TOOLS_DIR]
set -uo pipefail
build="$(realpath "${1:?usage: bash_completion.sh BUILD_DIR}")"
top="$(cd "$(dirname "$0")/../.." && pwd)"
skipped=77
library=/usr/share/bash-completion/bash_completion
if [ ! -r "$library" ]; then
    echo "bash_completion: bash-completion is not installed: skipped" >&2
    exit "$skipped"
fi
work="$(mktemp -d "${TMPDIR:-/tmp}/sunvarolmi-completion.XXXXXX")"
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "bash_completion: FAIL: $*" >&2
    failures=$((failures + 1))
}

# bash-completion wants an interactive shell's settings; these are the ones it checks.
set +o posix
shopt -s extglob progcomp
# shellcheck source=/dev/null
source "$library"
# shellcheck source=/dev/null
source "$top/packaging/sunvarolmi.bash-completion"
# shellcheck source=/dev/null
source "$top/render/sunvarolmi-render.bash-completion"

# completions WORD...: what completing the last WORD of the command line offers, one a line,
# sorted.
completions() {
    local function
    function="$(complete -p "$1" 2>/dev/null | sed -n 's/.*-F \([^ ]*\) .*/\1/p')"
    [ -n "$function" ] || {
        echo "(no completion for $1)"
        return
    }
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    "$function" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort
}

cd "$work" || exit 1
mkdir notes talks
touch teksti.txt talk.gif talk.txt first-page.keys notes/teksti.txt

# command line | what it must offer, separated by spaces
cases=(
    "sunvarolmi --sp|--speed"
    "sunvarolmi --speed 25|2500 2560"
    "sunvarolmi --speed 5|50 500"
    "sunvarolmi --fullscreen t|talk.gif talk.txt talks teksti.txt"
    "sunvarolmi n|notes"
    "sunvarolmi --scale w|whole"
    "sunvarolmi-render --sc|--scale"
    "sunvarolmi-render --scale 1|1 10 11 12 13 14 15 16"
    "sunvarolmi-render --keys f|first-page.keys"
    "sunvarolmi-render t|talk.gif talk.txt talks teksti.txt"
    "sunvarolmi-render teksti.txt ta|ta.gif ta.mp4 ta.webm ta/ talk.gif talks"
    "sunvarolmi-render --speed 600 teksti.txt talk|talk.gif talk.mp4 talk.webm talk/ talks"
    "sunvarolmi-render --scale 2 teksti.txt n|n.gif n.mp4 n.webm n/ notes"
)
for case in "${cases[@]}"; do
    line="${case%%|*}"
    wanted="$(tr ' ' '\n' <<<"${case#*|}" | LC_ALL=C sort)"
    read -r -a words <<<"$line"
    got="$(completions "${words[@]}")"
    [ "$got" = "$wanted" ] || fail "'$line' offers $(echo $got), not $(echo $wanted)"
done
# A word still empty: FILE offers every file and folder here.
got="$(completions sunvarolmi "" | tr '\n' ' ')"
[ "$got" = "first-page.keys notes talk.gif talk.txt talks teksti.txt " ] ||
    fail "an empty FILE offers $got"

# The options offered for '-' are those each program's --help names.
for program in "$build/desktop/sunvarolmi" "$build/render/sunvarolmi-render"; do
    [ -x "$program" ] || continue
    name="$(basename "$program")"
    named="$("$program" --help | grep -o -- '--[a-z][a-z-]*' | LC_ALL=C sort -u)"
    offered="$(completions "$name" -)"
    [ "$offered" = "$named" ] ||
        fail "$name: completion offers $(echo $offered); --help names $(echo $named)"
done

[ "$failures" -eq 0 ] || exit 1
echo "bash_completion: PASS"
