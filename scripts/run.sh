#!/usr/bin/env bash
# Set-up and run: installs the dependencies, builds, and starts the program on
# the shipped database beside the executable.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
exec "$root/build/corvexarc"
