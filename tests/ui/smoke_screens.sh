#!/usr/bin/env bash
# Shows every window a screens program offers (its --list) on a virtual 1920x1080 X server and
# keeps their screenshots for people to look at; fails unless each is a PNG picture of the size of
# its window.
#   smoke_screens.sh <screens program> <folder for the screenshots>
set -euo pipefail
program=$1
folder=$2
mkdir -p "$folder"

# The width and height stored in a PNG file's header, as WIDTHxHEIGHT.
png_size() {
  local signature
  signature=$(od -An -tx1 -N8 "$1" | tr -d ' \n')
  if [ "$signature" != "89504e470d0a1a0a" ]; then
    echo "not a PNG"
    return
  fi
  local bytes
  read -r -a bytes <<<"$(od -An -tu1 -j16 -N8 "$1")"
  echo "$(((bytes[0] << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3]))x$(((bytes[4] << 24) | (bytes[5] << 16) | (bytes[6] << 8) | bytes[7]))"
}

status=0
screens=$(QT_QPA_PLATFORM=offscreen "$program" --list)
for screen in $screens; do
  picture="$folder/${screen/:/-}.png"
  rm -f "$picture"
  if ! window_size=$(QT_QPA_PLATFORM=xcb xvfb-run --auto-servernum --server-args="-screen 0 1920x1080x24" \
                       "$program" "$screen" "$picture"); then
    echo "$screen: the program failed" >&2
    status=1
    continue
  fi
  if [ ! -s "$picture" ]; then
    echo "$screen: no screenshot" >&2
    status=1
    continue
  fi
  picture_size=$(png_size "$picture")
  if [ "$picture_size" != "$window_size" ]; then
    echo "$screen: the screenshot is $picture_size, the window $window_size" >&2
    status=1
    continue
  fi
  echo "$screen: $picture ($picture_size)"
done
exit $status
