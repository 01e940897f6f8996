#!/usr/bin/env bash
# Starts Kelvane the way the U3 Launchpad would: installs what is missing, builds the release
# configuration, makes a simulated U3 device on first use, plugs it in and starts the program
# with the launcher's environment (U3_DAPI_CONNECT_STRING, U3_DEVICE_DOCUMENT_PATH).
#
# The device lives in ${XDG_DATA_HOME:-~/.local/share}/kelvane/device/: "stick.device" describes
# it (see platform/u3/simulator_format.h), "documents/" holds the program's data, and "control"
# is the FIFO through which devices are plugged in and out while the program runs, e.g.
#   echo "disconnect stick" > ~/.local/share/kelvane/device/control
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

scripts/install-deps.sh
scripts/build.sh release

device="${XDG_DATA_HOME:-$HOME/.local/share}/kelvane/device"
documents="$device/documents"
description="$device/stick.device"
control="$device/control"

mkdir -p "$documents"
chmod 0700 "$device"
if [ ! -e "$description" ]; then
  serial="KLV$(od -An -N6 -tx1 /dev/urandom | tr -d ' \n' | tr 'a-f' 'A-F')"
  cat > "$description.new" <<DESCRIPTION
# The simulated U3 device of scripts/run.sh.
serial = $serial
string2 = Kelvane
string3 = Simulated U3
string4 = 1.0
value = 0
capabilities = 0 1 2
domain = 0x100 16777216 Launchpad
domain = 0x200 1073741824 $documents
domain = 0x400 268435456 Private
private-area = available
private-password = kelvane
DESCRIPTION
  mv "$description.new" "$description"
  echo "Made a simulated U3 device (serial $serial) in $device"
fi
if [ ! -e "$control" ]; then
  mkfifo -m 0600 "$control"
elif [ ! -p "$control" ]; then
  echo "$control is not a FIFO; remove it and run again." >&2
  exit 1
fi

program="$root/build/release/bin/kelvane"
if [ ! -x "$program" ]; then
  echo "The program is not built yet: $program is missing." >&2
  exit 1
fi

export U3_DAPI_CONNECT_STRING="$device"
export U3_DEVICE_DOCUMENT_PATH="$documents"
# The FIFO stays open on descriptor 3 into the program, so that the command waits in it until
# the program listens for devices.
exec 3<> "$control"
printf 'connect stick\n' >&3
exec "$program"
