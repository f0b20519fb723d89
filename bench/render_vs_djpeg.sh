#!/usr/bin/env bash
# The render tool end to end (load, waveform, WAV to /dev/null) on the benchmarks' 4000 x 3000
# colour JPEG, against djpeg decoding the same file to /dev/null. The two run in turn, RUNS
# times each, and the medians are compared.
#
#   bench/render_vs_djpeg.sh [BUILD_DIR] [RUNS]      (defaults: build, 9)
set -euo pipefail
build=${1:-build}
runs=${2:-9}
cd "$(dirname "$0")/.."

render="$build/tools/sonigraf-render"
writer="$build/bench/sonigraf_jpeg_bench"
for tool in "$render" "$writer"; do
  [[ -x "$tool" ]] || { echo "render_vs_djpeg: $tool is not built" >&2; exit 1; }
done
command -v djpeg >/dev/null || { echo "render_vs_djpeg: djpeg is missing (libjpeg-turbo-progs)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
picture="$work/picture.jpg"
"$writer" --write "$picture"

# Milliseconds taken by the command (its output thrown away), from bash's microsecond clock.
elapsed() {
  local start=$EPOCHREALTIME
  "$@" >/dev/null
  local end=$EPOCHREALTIME
  echo $(( (${end/./} - ${start/./}) / 1000 ))
}

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

render_ms=()
djpeg_ms=()
for ((i = 0; i < runs; ++i)); do
  render_ms+=("$(elapsed "$render" "$picture" -)")
  djpeg_ms+=("$(elapsed djpeg -outfile /dev/null "$picture")")
done

r=$(median "${render_ms[@]}")
d=$(median "${djpeg_ms[@]}")
echo "picture: 4000 x 3000, $(stat -c %s "$picture") bytes; $runs runs each"
echo "sonigraf-render: median $r ms  (${render_ms[*]})"
echo "djpeg:           median $d ms  (${djpeg_ms[*]})"
awk -v r="$r" -v d="$d" 'BEGIN { printf "ratio render / djpeg: %.2f\n", r / d }'
