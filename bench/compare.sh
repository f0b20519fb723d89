#!/usr/bin/env bash
# How the render tool compares with the programs it is measured against, on the benchmarks'
# 4000 x 3000 picture (12 million pixels):
#   - on the colour JPEG (4:2:0, quality 90), with djpeg decoding it to /dev/null, the
#     decoder's own floor: the render tool writing its WAV to standard output (/dev/null) and
#     to a file, and its scan (--style scan) to standard output, as it always was (the light
#     parts) and with the outlines, which cost a little more arithmetic on the scan's grid;
#   - on the same picture as an uncompressed Targa file, with cat reading it to /dev/null;
#   - with the pipeline a user might pick instead: ImageMagick's convert turning the JPEG into
#     16-bit grey samples, piped into SoX to make a WAV.
# and then sonigraf-text against the `tesseract` command (below).
# Every command is started the same way (bash -c, under /usr/bin/time), all of them in turn,
# RUNS times each; wall times are medians. Peak memory is the largest resident size
# /usr/bin/time saw over the runs (for the pipeline, its larger process).
#
#   bench/compare.sh [BUILD_DIR] [RUNS]      (defaults: build, 9; TEXT_RUNS=5 for the text;
#                                            BASELINE_TEXT=an earlier sonigraf-text to time too)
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
jpeg="$work/picture.jpg"
targa="$work/picture.tga"
"$writer" --write-jpeg "$jpeg"
"$writer" --write-targa "$targa"
jpeg_bytes=$(stat -c %s "$jpeg")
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

names=(render-jpeg render-jpeg-file render-scan render-outlines djpeg render-targa cat-targa
       pipeline)
declare -A command=(
  [render-jpeg]="'$render' '$jpeg' - >/dev/null"
  [render-jpeg-file]="'$render' '$jpeg' '$work/out.wav'"
  [render-scan]="'$render' --style scan '$jpeg' - >/dev/null"
  [render-outlines]="'$render' --style scan --emphasis outlines '$jpeg' - >/dev/null"
  [djpeg]="/usr/bin/djpeg -outfile /dev/null '$jpeg'"
  [render-targa]="'$render' '$targa' - >/dev/null"
  [cat-targa]="cat '$targa' >/dev/null"
  [pipeline]="$convert '$jpeg' -colorspace gray -depth 16 gray:- | /usr/bin/sox -t raw -r 44100 -e unsigned -b 16 -B -c 1 - -t wav - >/dev/null"
)
declare -A times memory
for ((i = 0; i < runs; ++i)); do
  for name in "${names[@]}"; do
    read -r ms kb < <(measure "${command[$name]}")
    times[$name]+="$ms "
    memory[$name]+="$kb "
  done
done

echo "picture: 4000 x 3000, a $jpeg_bytes-byte colour JPEG and a $(stat -c %s "$targa")-byte Targa;" \
     "$runs runs of each, taken in turn"
printf '%-17s %10s %9s   %s\n' "" "median ms" "peak MB" "all runs (ms)"
declare -A med peak
for name in "${names[@]}"; do
  # shellcheck disable=SC2086
  med[$name]=$(median ${times[$name]})
  # shellcheck disable=SC2086
  peak[$name]=$(largest ${memory[$name]})
  printf '%-17s %10s %9s   %s\n' "$name" "${med[$name]}" \
    "$(awk -v kb="${peak[$name]}" 'BEGIN { printf "%.1f", kb / 1024 }')" "${times[$name]}"
done
awk -v r="${med[render-jpeg]}" -v rf="${med[render-jpeg-file]}" -v d="${med[djpeg]}" \
  -v s="${med[render-scan]}" -v o="${med[render-outlines]}" \
  -v t="${med[render-targa]}" -v c="${med[cat-targa]}" -v p="${med[pipeline]}" \
  -v kb="${peak[render-jpeg]}" -v f="$jpeg_bytes" -v n="$pixels" 'BEGIN {
    printf "render JPEG to - / djpeg:      %.2f\n", r / d
    printf "render JPEG to a file / djpeg: %.2f\n", rf / d
    printf "render scan of the JPEG / djpeg: %.2f\n", s / d
    printf "render outlines / scan:         %.2f\n", o / s
    printf "render Targa / cat:            %.2f\n", t / c
    printf "render JPEG / pipeline:        %.2f\n", r / p
    printf "render peak memory on the JPEG: %.2f bytes a pixel beyond the file\n",
           (kb * 1024 - f) / n
  }'

# Reading text: sonigraf-text against the `tesseract` command it must match, on a 12-megapixel
# photo of a printed page (JPEG) and a 1920 x 1080 screenshot (PNG), both drawn by
# sonigraf-make-text-pictures. Both programs run Tesseract the same way, with OpenMP's threads
# as the environment gives them: once with OMP_THREAD_LIMIT=1 (one thread, the setting for
# throughput) and once as they come (Tesseract's OpenMP loops on every core). Each pair's output
# is compared as well. TEXT_RUNS runs of each (default 5), in turn. Then the viewer reads the
# page, timed from within (sonigraf-text-viewer-bench).
text="$build/tools/sonigraf-text"
pictures="$build/bench/sonigraf-make-text-pictures"
text_runs=${TEXT_RUNS:-5}
for tool in "$text" "$pictures" /usr/bin/tesseract; do
  [[ -x "$tool" ]] || { echo "compare: $tool is missing (make build; scripts/install-deps)" >&2; exit 1; }
done
"$pictures" "$work" 2>/dev/null
text_names=()
declare -A text_command
for threads in 1 all; do
  limit=$([[ $threads == 1 ]] && echo "OMP_THREAD_LIMIT=1" || echo "")
  for picture in page.jpg screenshot.png; do
    text_command[sonigraf-text-$picture-$threads]="$limit '$text' '$work/$picture' >'$work/ours.txt' 2>/dev/null"
    text_command[tesseract-$picture-$threads]="$limit /usr/bin/tesseract '$work/$picture' - >'$work/theirs.txt' 2>/dev/null"
    text_names+=("sonigraf-text-$picture-$threads" "tesseract-$picture-$threads")
  done
done
# A 1280 x 800 screenshot of real programs' windows (the one tests/text_screen_test.cpp reads,
# taken on a desktop of its own), read label by label, on one thread; with BASELINE_TEXT naming
# another sonigraf-text (an earlier build), that one is timed too, in turn with the others, on
# the windows, the photographed page and the 1920 x 1080 screenshot.
screen_test="$build/tests/text_screen_tests"
if [[ -x "$screen_test" ]] &&
  SONIGRAF_SCREENSHOT="$work/windows.png" "$screen_test" \
    --gtest_filter=RealWindows.EveryWordOnTheScreenIsRead >/dev/null 2>&1; then
  text_command[sonigraf-text-windows.png-1]="OMP_THREAD_LIMIT=1 '$text' '$work/windows.png' >'$work/ours.txt' 2>/dev/null"
  text_command[tesseract-windows.png-1]="OMP_THREAD_LIMIT=1 /usr/bin/tesseract '$work/windows.png' - >'$work/theirs.txt' 2>/dev/null"
  text_names+=(sonigraf-text-windows.png-1 tesseract-windows.png-1)
else
  echo "compare: no screenshot of real windows (the screen test needs xvfb, xfwm4, zenity...)" >&2
fi
if [[ -n "${BASELINE_TEXT:-}" ]]; then
  for picture in windows.png page.jpg screenshot.png; do
    [[ $picture == windows.png && ! -f "$work/windows.png" ]] && continue
    text_command[baseline-$picture-1]="OMP_THREAD_LIMIT=1 '$BASELINE_TEXT' '$work/$picture' >/dev/null 2>&1"
    text_names+=("baseline-$picture-1")
  done
fi
# How the page lies, on one thread: the straight page goes to Tesseract untouched (the same
# text as the command's), the turned one is found, turned back and read, and the wall, with no
# text, is refused.
for picture in straight.jpg turned.jpg wall.jpg; do
  text_command[sonigraf-text-$picture-1]="OMP_THREAD_LIMIT=1 '$text' '$work/$picture' >'$work/ours.txt' 2>/dev/null"
  text_names+=("sonigraf-text-$picture-1")
  [[ $picture == turned.jpg ]] && continue
  text_command[tesseract-$picture-1]="OMP_THREAD_LIMIT=1 /usr/bin/tesseract '$work/$picture' - >'$work/theirs.txt' 2>/dev/null"
  text_names+=("tesseract-$picture-1")
done
declare -A text_times text_memory
for ((i = 0; i < text_runs; ++i)); do
  for name in "${text_names[@]}"; do
    read -r ms kb < <(measure "${text_command[$name]}")
    text_times[$name]+="$ms "
    text_memory[$name]+="$kb "
    # The tilted photo is turned upright before it is read, the screenshots label by label;
    # the others are read as they are.
    if [[ $name == tesseract-* && $name != *page.jpg* && $name != *.png* ]] &&
      ! cmp -s "$work/ours.txt" "$work/theirs.txt"; then
      echo "compare: sonigraf-text and tesseract read ${name#tesseract-} differently" >&2
    fi
  done
done
echo
echo "text: a 4000 x 3000 photo of a page tilted 1.3 degrees (JPEG, $(stat -c %s "$work/page.jpg")" \
     "bytes), the page straight, turned 100 degrees, a wall, and a 1920 x 1080 screenshot" \
     "(PNG); $text_runs runs of each, taken in turn"
printf '%-34s %10s %9s   %s\n' "" "median ms" "peak MB" "all runs (ms)"
declare -A text_med
for name in "${text_names[@]}"; do
  # shellcheck disable=SC2086
  text_med[$name]=$(median ${text_times[$name]})
  # shellcheck disable=SC2086
  printf '%-34s %10s %9s   %s\n' "$name" "${text_med[$name]}" \
    "$(awk -v kb="$(largest ${text_memory[$name]})" 'BEGIN { printf "%.1f", kb / 1024 }')" \
    "${text_times[$name]}"
done
for threads in 1 all; do
  for picture in page.jpg screenshot.png; do
    awk -v s="${text_med[sonigraf-text-$picture-$threads]}" \
        -v t="${text_med[tesseract-$picture-$threads]}" -v what="$picture, threads $threads" \
        'BEGIN { printf "sonigraf-text / tesseract, %-28s %.2f\n", what ":", s / t }'
  done
done
if [[ -n "${text_med[sonigraf-text-windows.png-1]:-}" ]]; then
  awk -v s="${text_med[sonigraf-text-windows.png-1]}" -v t="${text_med[tesseract-windows.png-1]}" \
    'BEGIN { printf "real windows 1280 x 800, sonigraf-text / tesseract: %.2f\n", s / t }'
fi
if [[ -n "${BASELINE_TEXT:-}" ]]; then
  for picture in windows.png page.jpg screenshot.png; do
    [[ -n "${text_med[baseline-$picture-1]:-}" ]] || continue
    awk -v s="${text_med[sonigraf-text-$picture-1]}" -v b="${text_med[baseline-$picture-1]}" \
        -v what="$picture" 'BEGIN { printf "sonigraf-text / baseline, %-23s %.2f\n", what ":", s / b }'
  done
fi
awk -v s="${text_med[sonigraf-text-straight.jpg-1]}" -v t="${text_med[tesseract-straight.jpg-1]}" \
    -v u="${text_med[sonigraf-text-turned.jpg-1]}" -v w="${text_med[sonigraf-text-wall.jpg-1]}" \
    -v x="${text_med[tesseract-wall.jpg-1]}" 'BEGIN {
      printf "straight page, sonigraf-text / tesseract:          %.2f\n", s / t
      printf "turned page / straight page, sonigraf-text:        %.2f\n", u / s
      printf "wall without text, sonigraf-text / tesseract:      %.2f\n", w / x
    }'

# The viewer opening a photo and reading the photographed page: the window's thread stays free
# (Open and Read text return at once, and the window's loop answers on time while the picture
# is decoded and while Tesseract works).
viewer_bench="$build/bench/sonigraf-text-viewer-bench"
if [[ -x "$viewer_bench" ]]; then
  echo
  # Opening the picture as a HEIC, the slowest kind to decode: the window answers meanwhile.
  "$writer" --write-heic "$work/picture.heic"
  echo "the viewer opening picture.heic:"
  QT_QPA_PLATFORM=offscreen "$viewer_bench" --open-only "$work/picture.heic" 2>/dev/null
  for limit in "OMP_THREAD_LIMIT=1" ""; do
    echo "the viewer reading page.jpg${limit:+, $limit}:"
    env $limit QT_QPA_PLATFORM=offscreen "$viewer_bench" "$work/page.jpg" 2>/dev/null
  done
fi
