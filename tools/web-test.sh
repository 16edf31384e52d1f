#!/usr/bin/env bash
# The browser test of the web version (tests/web/): installs what it needs (the web build's
# packages, chromium, Node.js and npm) like every other dependency, builds the page, installs
# puppeteer-core from the npm registry when missing, and plays the page in headless chromium with
# a phone's screen. $TURNSTILE_CHROMIUM names another browser to test with instead of Debian's.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh --web --browser-test >&2
browser=${TURNSTILE_CHROMIUM:-$(command -v chromium)}

page=$(TURNSTILE_WERROR=ON tools/build-web.sh)
# What a phone downloads (uncompressed).
total=0
for file in "$page"/*; do
  total=$((total + $(stat -c %s "$file")))
done
echo "The page weighs $total bytes ($(ls "$page" | tr '\n' ' '))"

if [[ ! -f tests/web/node_modules/.package-lock.json ||
  tests/web/package-lock.json -nt tests/web/node_modules/.package-lock.json ]]; then
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
fi
cd tests/web
TURNSTILE_CHROMIUM="$browser" TURNSTILE_WEB_PAGE="$page" node --test
