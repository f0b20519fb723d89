#!/usr/bin/env bash
# How the render tool compares, on the same generated 4000 x 3000 colour JPEG, with
#   - djpeg decoding the picture to /dev/null: the decoder's floor, and
#   - the pipeline a user might pick instead: ImageMagick's convert turning the picture into
#     16-bit grey samples, piped into SoX to make a WAV.
# Each output goes to /dev/null (the render tool's and SoX's WAV through standard output).
# The three commands run in turn, RUNS times each; wall times are medians. Peak memory is
# the largest resident size /usr/bin/time saw over the runs (for the pipeline, its larger
# process).
#
#   bench/compare.sh [BUILD_DIR] [RUNS]      (defaults: build, 9)
set -euo pipefail
build=${1:-build}
runs=${2:-9}
cd "$(dirname "$0")/.."

render="$build/tools/sonigraf-render"
writer="$build/bench/sonigraf_bench"
convert=/usr/bin/convert  # ImageMagick's own, whatever else is first on PATH
for tool in "$render" "$writer" /usr/bin/time "$convert" /usr/bin/sox /usr/bin/djpeg; do
  [[ -x "$tool" ]] || { echo "compare: $tool is missing (make build; scripts/install-deps)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
picture="$work/picture.jpg"
"$writer" --write-jpeg "$picture"
file_bytes=$(stat -c %s "$picture")
pixels=$((4000 * 3000))

# Runs a command line under /usr/bin/time; prints "milliseconds peak_kilobytes".
measure() {
  local stats="$work/time.txt"
  local start=$EPOCHREALTIME
  /usr/bin/time -o "$stats" -f "%M" bash -c "$1" >/dev/null 2>&1
  local end=$EPOCHREALTIME
  echo "$(( (${end/./} - ${start/./}) / 1000 )) $(tail -n 1 "$stats")"
}

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
largest() { printf '%s\n' "$@" | sort -n | tail -n 1; }

names=(render djpeg pipeline)
declare -A command=(
  [render]="'$render' '$picture' - >/dev/null"
  [djpeg]="/usr/bin/djpeg -outfile /dev/null '$picture'"
  [pipeline]="$convert '$picture' -colorspace gray -depth 16 gray:- | /usr/bin/sox -t raw -r 44100 -e unsigned -b 16 -B -c 1 - -t wav - >/dev/null"
)
declare -A times memory
for ((i = 0; i < runs; ++i)); do
  for name in "${names[@]}"; do
    read -r ms kb < <(measure "${command[$name]}")
    times[$name]+="$ms "
    memory[$name]+="$kb "
  done
done

echo "picture: 4000 x 3000 colour JPEG, $file_bytes bytes; $runs runs of each, taken in turn"
printf '%-10s %12s %14s   %s\n' "" "median ms" "peak MB" "all runs (ms)"
declare -A med peak
for name in "${names[@]}"; do
  # shellcheck disable=SC2086
  med[$name]=$(median ${times[$name]})
  # shellcheck disable=SC2086
  peak[$name]=$(largest ${memory[$name]})
  printf '%-10s %12s %14s   %s\n' "$name" "${med[$name]}" \
    "$(awk -v kb="${peak[$name]}" 'BEGIN { printf "%.1f", kb / 1024 }')" "${times[$name]}"
done
awk -v r="${med[render]}" -v d="${med[djpeg]}" -v p="${med[pipeline]}" \
  -v kb="${peak[render]}" -v f="$file_bytes" -v n="$pixels" 'BEGIN {
    printf "render / djpeg:    %.2f\n", r / d
    printf "render / pipeline: %.2f\n", r / p
    printf "render peak memory: %.2f bytes a pixel beyond the file (%.1f MB file)\n",
           (kb * 1024 - f) / n, f / 1048576
  }'
