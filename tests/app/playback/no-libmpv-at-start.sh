#!/usr/bin/env bash
# Fails when the application library names libmpv among the libraries the
# loader brings in at start-up.
set -euo pipefail
app=${1:?usage: no-libmpv-at-start.sh path/to/app.so}
needed=$(readelf -d "$app" | grep NEEDED) || { echo "FAIL: no NEEDED entries in $app"; exit 1; }
if grep -qi 'libmpv' <<<"$needed"; then
  echo "FAIL: $app links libmpv:"; grep -i libmpv <<<"$needed"; exit 1
fi
echo "PASS: $app does not link libmpv ($(wc -l <<<"$needed") NEEDED entries)"
