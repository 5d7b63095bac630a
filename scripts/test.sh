#!/usr/bin/env bash
# Set-up and test: installs the dependencies, builds, and runs every test:
# the C++ tests (ctest), a short run of each fuzz target under the sanitizers,
# the page's unit tests and its browser tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
cd "$root/build"
status=0
ctest --output-on-failure -j"$(nproc)" || status=1
bash "$root/scripts/fuzz.sh" --smoke || status=1
if [ -f "$root/frontend/package.json" ]; then
  cd "$root/frontend"
  npm run --silent test:unit || status=1
  appdir=$(mktemp -d)
  cp "$root/build/corvexarc.db" "$appdir/"
  # The browser flows log in with the password the build gave the shipped database.
  CORVEX_ADMIN_PASSWORD=$(cat "$root/build/initial-admin-password.txt") \
    TESTHOST_BIN="$root/build/testhost" TESTHOST_APP_DIR="$appdir" npm run --silent test:e2e || status=1
  rm -rf "$appdir"
fi
exit $status
