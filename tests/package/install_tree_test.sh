#!/bin/sh
# An install of the build into a temporary root holds exactly the expected
# files, each theme icon has the size its folder names, and AppStream takes
# the tree as it is (metadata, desktop entry and icons together).
#   install_tree_test.sh BUILD_DIR EXPECTED_LIST
set -eu
build=$1
expected=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
root="$work/root"

DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null
(cd "$root" && find . -type f -o -type l) | sed 's|^\./||' | LC_ALL=C sort >"$work/installed"
diff -u "$expected" "$work/installed"

for icon in "$root"/usr/share/icons/hicolor/*/apps/*.png; do
    folder=$(basename "$(dirname "$(dirname "$icon")")")
    shape=$(/usr/bin/python3 -c 'import sys
from PIL import Image
with Image.open(sys.argv[1]) as im: print("%dx%d %s %s" % (im.size + (im.format, im.mode)))' "$icon")
    if [ "$shape" != "$folder PNG RGBA" ]; then
        echo "$icon: $shape, expected $folder PNG RGBA" >&2
        exit 1
    fi
done

appstreamcli validate-tree --no-net --strict "$root"
