// What the browser tests share: the browser to drive, the page's server, and waiting.
//
//   TURNSTILE_WEB_PAGE   the page's folder (default: build-web/web of this checkout)
//   TURNSTILE_CHROMIUM   the browser (default: chromium, chromium-browser or google-chrome on PATH)
//   TURNSTILE_WEB_SHOTS  where the screenshots go (default: build-web/browser-test)
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { accessSync, constants } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

export const checkout = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const pageFolder = process.env.TURNSTILE_WEB_PAGE || path.join(checkout, 'build-web/web');
export const shotFolder =
  process.env.TURNSTILE_WEB_SHOTS || path.join(checkout, 'build-web/browser-test');

// A phone held upright: 390 x 844 CSS pixels at three device pixels each, with a touch screen.
export const phone = {
  viewport: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) ' +
    'Chrome/156.0.0.0 Mobile Safari/537.36',
};

function findBrowser() {
  if (process.env.TURNSTILE_CHROMIUM) return process.env.TURNSTILE_CHROMIUM;
  for (const folder of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
      const candidate = path.join(folder, name);
      try {
        accessSync(candidate, constants.X_OK);
        return candidate;
      } catch {
        // not here
      }
    }
  }
  throw new Error('no chromium on PATH; set TURNSTILE_CHROMIUM to the browser to test with');
}

// Headless chromium as the tests drive it.
export function launchBrowser() {
  const args = ['--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--disable-gpu',
    // WebGL through the software renderer, asked for by name (there is no graphics card).
    '--enable-unsafe-swiftshader'];
  // The sandbox will not start for root (CI); players' browsers keep it.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: findBrowser(), headless: true, args });
}

// Starts tools/serve-web.py for `folder` on a free port (with `options` such as '--lan') and
// answers the server and the address it prints; `requests` holds the paths it has been asked for
// since.
export function servePage(folder = pageFolder, ...options) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', [path.join(checkout, 'tools/serve-web.py'), folder,
      '--port', '0', '--verbose', ...options], { stdio: ['ignore', 'pipe', 'pipe'] });
    const requests = [];
    server.stderr.on('data', (chunk) => {
      for (const line of String(chunk).split('\n')) {
        const request = /"GET ([^ ]+) HTTP/.exec(line);
        if (request) requests.push(request[1]);
        else if (line.trim()) process.stderr.write(`${line}\n`);
      }
    });
    let printed = '';
    server.stdout.on('data', (chunk) => {
      printed += chunk;
      const line = printed.split('\n')[0];
      if (printed.includes('\n')) resolve({ server, address: line.trim(), requests });
    });
    server.on('exit', (code) => reject(new Error(`the page server ended (${code})`)));
    server.on('error', reject);
  });
}

export const sleep = (milliseconds) => new Promise((resolve) => setTimeout(resolve, milliseconds));

// Polls `probe` until it answers something true, and answers that; fails after `seconds`.
export async function waitFor(what, probe, seconds = 10) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const answer = await probe();
    if (answer) return answer;
    if (Date.now() > end) assert.fail(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

// Holds `key` down on `page` until `done` holds for the game's state, then lets go; answers that
// state.
export async function holdKeyUntil(page, key, what, done) {
  await page.keyboard.down(key);
  try {
    return await waitFor(what, async () => {
      const state = await page.evaluate(() => window.turnstile.dump());
      return done(state) && state;
    });
  } finally {
    await page.keyboard.up(key);
  }
}

export const steered = (state) => state.figures.find((figure) => figure.active);

// Walks level 1 out with held arrow keys, as its corridor runs: right to its end, down two cells
// and left to the exit; answers the state once the level is won.
export async function winLevel1WithKeys(page) {
  await holdKeyUntil(page, 'ArrowRight', 'the end of the corridor', (state) =>
    steered(state).position[0] === 6 && steered(state).finish);
  await holdKeyUntil(page, 'ArrowDown', 'the lower corridor', (state) =>
    steered(state).position[1] === 1 && steered(state).finish);
  return holdKeyUntil(page, 'ArrowLeft', 'the level to be won',
    (state) => state.settings.Finished0 === 1);
}
