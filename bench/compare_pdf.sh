#!/bin/bash
# PDF documents: sonigraf against Poppler's pdftoppm and the `tesseract` command, on a scanned
# letter of 20 pages (each page a 2550 x 3300 grey picture of a few lines of DejaVu Sans, in a
# PDF of pictures only, with no text layer):
#   - the first page opened: sonigraf-render --page 1 (the PDF module loaded, the document
#     checked and opened, page 1 drawn at 300 dots per inch, its sound written to /dev/null)
#     against pdftoppm -r 300 -f 1 -l 1 drawing the same page to /dev/null; and, to tell the
#     drawing from the sound pdftoppm does not make, the render tool on the same pixels as a PNG;
#   - the whole document's text: sonigraf-text against the pipeline a user would otherwise run,
#     each page drawn by pdftoppm -r 300 and read by `tesseract - -`, page by page.
# Both read with OMP_THREAD_LIMIT=1. Every command is started the same way (bash -c), in turn,
# RUNS times each; wall times are medians.
#
#   bench/compare_pdf.sh [BUILD_DIR] [RUNS]      (defaults: build, 5)
set -euo pipefail

build=${1:-build}
runs=${2:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export OMP_THREAD_LIMIT=1

# The letter: 20 pages, each a picture of a page with its own lines.
for page in $(seq 1 20); do
  convert -size 2550x3300 xc:white -font DejaVu-Sans -pointsize 50 -fill black \
    -annotate +300+400 "Page $page of the letter about the parcel." \
    -annotate +300+500 "It left the warehouse on Friday morning." \
    -annotate +300+600 "It holds four books, a map and a letter." \
    -colorspace gray -depth 8 "gray:$work/page$page.gray"
done
python3 - "$work" <<'PY'
import sys, zlib
work = sys.argv[1]
objects = [b"<< /Type /Catalog /Pages 2 0 R >>", None]
kids = []
for page in range(1, 21):
    picture = zlib.compress(open(f"{work}/page{page}.gray", "rb").read())
    draw = b"q 612 0 0 792 0 0 cm /Im1 Do Q"
    first = len(objects) + 1
    kids.append(f"{first} 0 R")
    objects.append(f"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources "
                   f"<< /XObject << /Im1 {first + 1} 0 R >> >> /Contents {first + 2} 0 R >>".encode())
    objects.append(b"<< /Type /XObject /Subtype /Image /Width 2550 /Height 3300 /ColorSpace "
                   b"/DeviceGray /BitsPerComponent 8 /Filter /FlateDecode /Length %d >>\nstream\n"
                   % len(picture) + picture + b"\nendstream")
    objects.append(b"<< /Length %d >>\nstream\n" % len(draw) + draw + b"\nendstream")
objects[1] = f"<< /Type /Pages /Kids [{' '.join(kids)}] /Count 20 >>".encode()
out = b"%PDF-1.4\n"
offsets = []
for number, body in enumerate(objects, 1):
    offsets.append(len(out))
    out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
xref = len(out)
out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
out += b"".join(b"%010d 00000 n \n" % offset for offset in offsets)
out += b"trailer << /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
open(f"{work}/letter.pdf", "wb").write(out)
PY
pdf=$work/letter.pdf
convert -size 2550x3300 -depth 8 "gray:$work/page1.gray" "$work/page1.png"

milliseconds() {
  local start end
  start=$(date +%s%N)
  bash -c "$1" >/dev/null 2>&1
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

names=("sonigraf-render --page 1" "pdftoppm -r 300, page 1" "sonigraf-render, page 1 as a PNG"
       "sonigraf-text, 20 pages"
       "pdftoppm -r 300 | tesseract, 20 pages")
commands=(
  "'$build/tools/sonigraf-render' --page 1 '$pdf' /dev/null"
  "pdftoppm -r 300 -f 1 -l 1 '$pdf' > /dev/null"
  "'$build/tools/sonigraf-render' '$work/page1.png' /dev/null"
  "'$build/tools/sonigraf-text' '$pdf' > '$work/ours.txt'"
  "for page in \$(seq 1 20); do pdftoppm -r 300 -f \$page -l \$page '$pdf' | tesseract - - 2>/dev/null; printf '\\f'; done > '$work/theirs.txt'"
)
declare -A times
for _ in $(seq 1 "$runs"); do
  for i in "${!commands[@]}"; do times[$i]+="$(milliseconds "${commands[$i]}") "; done
done
for i in "${!commands[@]}"; do
  # shellcheck disable=SC2086
  printf '%-40s %8s ms\n' "${names[$i]}" "$(median ${times[$i]})"
done
if cmp -s "$work/ours.txt" "$work/theirs.txt"; then
  echo "The two texts are the same."
else
  echo "The two texts differ:"
  diff "$work/ours.txt" "$work/theirs.txt" | head -20
fi
