#!/usr/bin/env bash
# The browser test of the web version (tests/web/): builds the page, installs puppeteer-core from
# the npm registry when missing, and plays the page in headless chromium with a phone's screen.
# Without a chromium (on PATH, or named by $TURNSTILE_CHROMIUM) it says so and passes: .ci/run
# installs one, and `apt-get install chromium` does on a developer's machine.
set -euo pipefail
cd "$(dirname "$0")/.."

browser=${TURNSTILE_CHROMIUM:-}
if [[ -z "$browser" ]]; then
  for name in chromium chromium-browser google-chrome; do
    if command -v "$name" > /dev/null; then
      browser=$(command -v "$name")
      break
    fi
  done
fi
if [[ -z "$browser" ]]; then
  echo "The browser test is skipped: no chromium here (apt-get install chromium brings one)."
  exit 0
fi

page=$(TURNSTILE_WERROR=ON tools/build-web.sh)
# What a phone downloads (uncompressed).
total=0
for file in "$page"/*; do
  total=$((total + $(stat -c %s "$file")))
done
echo "The page weighs $total bytes ($(ls "$page" | tr '\n' ' '))"

command -v npm > /dev/null || tools/install-deps.sh nodejs npm
if [[ ! -f tests/web/node_modules/.package-lock.json ||
  tests/web/package-lock.json -nt tests/web/node_modules/.package-lock.json ]]; then
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
fi
cd tests/web
TURNSTILE_CHROMIUM="$browser" TURNSTILE_WEB_PAGE="$page" node --test
