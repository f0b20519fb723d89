#!/usr/bin/env bash
# What a user gets from the build: `tree` installs it into a fresh prefix, as
# `cmake --install BUILD --prefix DIR` does, and checks that the tree works from there;
# `package` builds the Debian package, as `make package` does, and checks its fields and files.
#
#   install_test.sh tree|package BUILD_DIR SOURCE_DIR VERSION DESKTOP_ID LIBDIR
set -euo pipefail
what=$1 build=$2 source=$3 version=$4 id=$5 libdir=$6

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Everything installed, relative to the prefix: nothing for building or testing.
expected_files() {
  LC_ALL=C sort <<END
bin/sonigraf
bin/sonigraf-describe
bin/sonigraf-render
bin/sonigraf-text
$libdir/sonigraf/sonigraf-pdf.so
share/applications/$id.desktop
share/icons/hicolor/128x128/apps/$id.png
share/icons/hicolor/256x256/apps/$id.png
share/icons/hicolor/48x48/apps/$id.png
share/man/man1/sonigraf-describe.1.gz
share/man/man1/sonigraf-render.1.gz
share/man/man1/sonigraf-text.1.gz
share/man/man1/sonigraf.1.gz
share/metainfo/$id.metainfo.xml
END
}

# A PNG's width and height, from its header.
png_size() {
  od -An -tu1 -j16 -N8 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 " x " \
                                            $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }'
}

check_tree() {
  local prefix=$work/prefix
  cmake --install "$build" --prefix "$prefix" >/dev/null
  local files
  files=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
  [[ "$files" == "$(expected_files)" ]] ||
    fail "installed files: $(diff <(expected_files) <(echo "$files") | grep '^[<>]' | tr '\n' ' ')"

  # The binaries run from the prefix, with no path back into the build folder.
  [[ "$("$prefix/bin/sonigraf" --version)" == "Sonigraf $version" ]] ||
    fail "sonigraf --version: $("$prefix/bin/sonigraf" --version)"
  [[ "$("$prefix/bin/sonigraf-render" --version)" == "sonigraf-render (Sonigraf) $version" ]] ||
    fail "sonigraf-render --version: $("$prefix/bin/sonigraf-render" --version)"
  [[ "$("$prefix/bin/sonigraf-text" --version)" == "sonigraf-text (Sonigraf) $version" ]] ||
    fail "sonigraf-text --version: $("$prefix/bin/sonigraf-text" --version)"
  [[ "$("$prefix/bin/sonigraf-describe" --version)" == "sonigraf-describe (Sonigraf) $version" ]] ||
    fail "sonigraf-describe --version: $("$prefix/bin/sonigraf-describe" --version)"
  local dynamic
  for binary in bin/sonigraf bin/sonigraf-render bin/sonigraf-text bin/sonigraf-describe \
                $libdir/sonigraf/sonigraf-pdf.so; do
    dynamic=$(readelf -d "$prefix/$binary")
    ! grep -qE 'RPATH|RUNPATH' <<<"$dynamic" ||
      fail "$binary keeps a library path: $(grep -E 'PATH' <<<"$dynamic")"
  done
  # The example picture, 160 x 120, gives 19200 samples of 2 bytes after a 44-byte header.
  "$prefix/bin/sonigraf-render" "$source/examples/gradient.tga" "$work/gradient.wav" ||
    fail "sonigraf-render could not render the example"
  [[ -f "$work/gradient.wav" && $(stat -c %s "$work/gradient.wav") == $((44 + 2 * 19200)) ]] ||
    fail "the example's sound is not 19200 samples"
  # The example holds no text: read, it prints nothing, with the English data found.
  local text
  text=$("$prefix/bin/sonigraf-text" "$source/examples/gradient.tga" 2>/dev/null) ||
    fail "sonigraf-text could not read the example"
  [[ -z "$text" ]] || fail "sonigraf-text found text in the example: $text"
  # A PDF's page is drawn by the PDF module, found from the program in the tree: a page of an
  # inch by half an inch is 300 x 150 pixels at 300 dots per inch.
  printf '%%PDF-1.4\n1 0 obj <</Type /Catalog /Pages 2 0 R>> endobj\n%s\n%s\ntrailer <</Root 1 0 R>>\n' \
    '2 0 obj <</Type /Pages /Kids [3 0 R] /Count 1>> endobj' \
    '3 0 obj <</Type /Page /Parent 2 0 R /MediaBox [0 0 72 36]>> endobj' >"$work/page.pdf"
  "$prefix/bin/sonigraf-render" "$work/page.pdf" "$work/page.wav" ||
    fail "sonigraf-render could not render a PDF's page"
  [[ -f "$work/page.wav" && $(stat -c %s "$work/page.wav") == $((44 + 2 * 300 * 150)) ]] ||
    fail "the PDF page's sound is not 300 x 150 samples"
  # The example is a smooth gradient: no face, and nothing sharp in it.
  text=$("$prefix/bin/sonigraf-describe" "$source/examples/gradient.tga") ||
    fail "sonigraf-describe could not describe the example"
  [[ "$(tail -n 1 <<<"$text")" == "Looks blurred. Well lit. No faces." ]] ||
    fail "sonigraf-describe on the example: $text"

  # The desktop entry: valid (hints allowed: it is in two main categories on purpose, Graphics
  # with Viewer and Utility with Accessibility), starting a program of the tree, with its icon,
  # for picture types the desktop knows.
  local entry=$prefix/share/applications/$id.desktop
  local said
  said=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $said"
  ! grep -E 'error:|warning:' <<<"$said" || fail "desktop-file-validate complains"
  local exec
  exec=$(sed -n 's/^Exec=//p' "$entry")
  [[ "$exec" == "sonigraf %f" && -x "$prefix/bin/sonigraf" ]] || fail "Exec=$exec"
  [[ "$(sed -n 's/^Icon=//p' "$entry")" == "$id" ]] || fail "the entry's icon is not $id"
  local type
  # A type may be known by another name (image/heic is image/heif's alias there).
  for type in $(sed -n 's/^MimeType=//p' "$entry" | tr ';' ' '); do
    grep -qx "$type" /usr/share/mime/types || grep -q "^$type " /usr/share/mime/aliases ||
      fail "MimeType $type is unknown to shared-mime-info"
  done

  # The metainfo: valid, linked to the entry, its newest release the project's version, and
  # the binaries it provides in the tree. The program's one id names the component, its entry,
  # its icon and the name it owns on the session bus.
  local metainfo=$prefix/share/metainfo/$id.metainfo.xml
  local named
  for named in "<id>$id</id>" "<launchable type=\"desktop-id\">$id.desktop</launchable>" \
    "<icon type=\"stock\">$id</icon>" "<dbus type=\"user\">$id</dbus>"; do
    grep -qF "$named" "$metainfo" || fail "the metainfo has no $named"
  done
  said=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $said"
  said=$(appstreamcli validate-tree --no-net "$prefix" 2>&1) || fail "appstreamcli validate-tree: $said"
  local release
  release=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n 1 | cut -d'"' -f2)
  [[ "$release" == "$version" ]] || fail "the newest release is $release, the project $version"
  local binary
  for binary in $(sed -n 's|.*<binary>\(.*\)</binary>.*|\1|p' "$metainfo"); do
    [[ -x "$prefix/bin/$binary" ]] || fail "the metainfo provides $binary, not installed"
  done

  # The icons, each of its folder's size.
  local size
  for size in 48 128 256; do
    local icon=$prefix/share/icons/hicolor/${size}x$size/apps/$id.png
    [[ -f "$icon" && "$(png_size "$icon")" == "$size x $size" ]] ||
      fail "icon $icon is $(png_size "$icon" 2>/dev/null)"
  done

  # The manual pages: found from the prefix, rendered without a warning, with their sections,
  # the version, and every option the program's --help names.
  local page
  for page in sonigraf sonigraf-render sonigraf-text sonigraf-describe; do
    local file
    file=$(MANPATH=$prefix/share/man man -w "$page") || fail "man does not find $page"
    [[ "$file" == "$prefix/share/man/man1/$page.1.gz" ]] || fail "man finds $page at $file"
    said=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z \
           "$file" 2>&1 >/dev/null)
    [[ -z "$said" ]] || fail "man --warnings $page: $said"
    local text
    text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$file" 2>&1)
    local section
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" EXAMPLES; do
      grep -qx "$section" <<<"$text" || fail "$page has no $section"
    done
    grep -q "Sonigraf $version" <<<"$text" || fail "$page does not give version $version"
    local option
    for option in $("$prefix/bin/$page" --help | grep -oE -- '--[a-z]+' | sort -u); do
      grep -q -- "$option" <<<"$text" || fail "$page's manual page does not describe $option"
    done
  done
  text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$prefix/share/man/man1/sonigraf.1.gz")
  for section in KEYS FILES; do
    grep -qx "$section" <<<"$text" || fail "sonigraf has no $section"
  done
  grep -q "sonigraf.ini" <<<"$text" || fail "sonigraf's manual page does not name sonigraf.ini"
}

check_package() {
  cpack --config "$build/CPackConfig.cmake" -B "$work" >/dev/null
  local deb
  deb=$(echo "$work"/sonigraf_*.deb)
  [[ -f "$deb" ]] || { fail "no package made"; return; }
  [[ "$(basename "$deb")" == "sonigraf_${version}_$(dpkg --print-architecture).deb" ]] ||
    fail "package file $(basename "$deb")"
  local field
  for field in Package:sonigraf Version:$version Section:graphics; do
    [[ "$(dpkg-deb -f "$deb" "${field%%:*}")" == "${field#*:}" ]] ||
      fail "${field%%:*} is $(dpkg-deb -f "$deb" "${field%%:*}"), not ${field#*:}"
  done
  [[ -n "$(dpkg-deb -f "$deb" Maintainer)" ]] || fail "no maintainer"
  # grep -q stops reading at its first match; under pipefail the writer's broken pipe would
  # then fail the check, so the text is taken whole first.
  local description
  description=$(dpkg-deb -f "$deb" Description)
  grep -q "Orca screen reader" <<<"$description" || fail "no long description"

  # What the binaries load, found by dpkg-shlibdeps; nothing for building or testing.
  local depends
  depends=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//')
  local package
  for package in libc6 libqt6widgets6 libsdl2-2.0-0 libjpeg62-turbo libpng16-16 libgif7 \
                 libwebp7 libheif1 libtiff6 libexif12 libtesseract5 liblept5 tesseract-ocr-eng \
                 libpoppler-cpp0v5 libpoppler126; do
    grep -qx "$package" <<<"$depends" || fail "Depends lacks $package: $(echo $depends)"
  done
  # dlib's code needs LAPACK: the reference library, or OpenBLAS where the build machine has it
  # (CMake's FindLAPACK prefers it), whichever was linked.
  grep -qxE "liblapack3|libopenblas0" <<<"$depends" || fail "Depends lacks a LAPACK: $(echo $depends)"
  ! grep -E -- '-dev$|gtest|gmock|benchmark|clang|cmake|^g\+\+' <<<"$depends" ||
    fail "Depends has packages for building or testing"
  # dlib is linked in: its shared library would bring its unused models (libdlib-data).
  ! grep -E -- '^libdlib' <<<"$depends" || fail "Depends has dlib's packages"
  # The HEIF decoders at the security updates that mend their handling of hostile files.
  local versioned
  versioned=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/^ *//')
  for package in "libheif1 (>= 1.15.1-1+deb12u3)" "libde265-0 (>= 1.0.11-1+deb12u4)"; do
    grep -qxF "$package" <<<"$versioned" || fail "Depends lacks $package"
  done

  local files
  files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./usr/||' | LC_ALL=C sort)
  [[ "$files" == "$(expected_files)" ]] ||
    fail "packaged files: $(diff <(expected_files) <(echo "$files") | grep '^[<>]' | tr '\n' ' ')"
}

case $what in
  tree) check_tree ;;
  package) check_package ;;
  *) echo "install_test.sh: tree or package, not $what" >&2; exit 2 ;;
esac
if ((failures > 0)); then
  echo "$failures failures" >&2
  exit 1
fi
echo "$what: all checks passed"
