// The web build as an app on a phone's home screen, in headless chromium with a phone's screen and
// touch: installable (the browser finds nothing missing, the manifest's icons load), played with
// the network off after a first visit, and updated to a new build at the next start without ever
// mixing two builds' files; served to the machine's network (--lan), it still plays. Also weighs
// the page as a phone downloads it, compressed.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import os from 'node:os';
import path from 'node:path';
import { gzipSync } from 'node:zlib';
import {
  checkout, launchBrowser, pageFolder, phone, servePage, waitFor, winLevel1WithKeys,
} from './support.mjs';

// A service worker that never comes must fail its test, not hang the run.
const slow = { timeout: 120000 };
let browser;
const servers = [];
const problems = [];  // console errors, failed requests and the game's warnings, of every page

before(async () => {
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  for (const { server } of servers) server.kill();
});

async function serve(folder, ...options) {
  const served = await servePage(folder, ...options);
  servers.push(served);
  return served;
}

// A phone's tab in a browser profile of its own (its own storage and service workers).
async function phoneTab(context) {
  const tab = await context.newPage();
  await tab.emulate(phone);
  tab.on('console', (message) => {
    if (message.type() === 'error' || message.text().startsWith('Turnstile: ')) {
      problems.push(message.text());
    }
  });
  tab.on('pageerror', (error) => problems.push(`uncaught: ${error.message}`));
  return tab;
}

// Opens `address` and waits for the main menu's first frame; answers its time in milliseconds.
async function openGame(tab, address) {
  await tab.goto(address);
  return tab.evaluate(() => window.turnstile.ready);
}

// Waits until the page's service worker is active (its whole set of files in its cache).
const workerReady = (tab) => tab.evaluate(async () => {
  const registration = await navigator.serviceWorker.ready;
  return registration.active.state;
});

const cacheNames = (tab) => tab.evaluate(() => caches.keys());

test('the page can be installed, and the icons its manifest names load', slow, async (t) => {
  const { address } = await serve(pageFolder);
  // The browser's own profile: a private one (as the other tests' are) offers no install.
  const tab = await phoneTab(browser.defaultBrowserContext());
  const firstFrame = await openGame(tab, address);
  t.diagnostic(`first menu frame ${Math.round(firstFrame)} ms after the page began loading`);
  await workerReady(tab);
  const session = await tab.createCDPSession();
  const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, []);

  const { url, errors } = await session.send('Page.getAppManifest');
  assert.deepEqual(errors, []);
  const manifest = await tab.evaluate(async (at) => (await fetch(at)).json(), url);
  assert.ok(['standalone', 'fullscreen'].includes(manifest.display), manifest.display);
  assert.equal(manifest.orientation, 'any');
  assert.match(manifest.theme_color, /^#[0-9a-f]{6}$/);
  assert.match(manifest.background_color, /^#[0-9a-f]{6}$/);
  // Each icon is a picture of the size it says, and the set has 192 and 512 pixels, maskable too.
  const loaded = await tab.evaluate(async (icons, base) => Promise.all(icons.map(async (icon) => {
    const image = new Image();
    image.src = new URL(icon.src, base).href;
    await image.decode();
    return { ...icon, drawn: `${image.naturalWidth}x${image.naturalHeight}` };
  })), manifest.icons, url);
  for (const icon of loaded) assert.equal(icon.drawn, icon.sizes, icon.src);
  const sizes = loaded.map((icon) => `${icon.sizes} ${icon.purpose}`);
  for (const wanted of ['192x192 any', '512x512 any', '512x512 maskable']) {
    assert.ok(sizes.includes(wanted), `no ${wanted} icon: ${sizes}`);
  }
  await tab.close();
});

test('after a first visit, the game starts with the network off and level 1 plays to its win',
  slow, async () => {
    const { address, requests } = await serve(pageFolder);
    const context = await browser.createBrowserContext();
    const tab = await phoneTab(context);
    await openGame(tab, address);
    await workerReady(tab);

    const session = await tab.createCDPSession();
    await session.send('Network.enable');
    await session.send('Network.emulateNetworkConditions',
      { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    const askedBefore = requests.length;
    const responses = [];
    tab.on('response', (response) => responses.push(response));
    await openGame(tab, address);
    assert.deepEqual(requests.slice(askedBefore), [], 'the server was asked while offline');
    const notFromWorker = responses.filter((response) => !response.fromServiceWorker());
    assert.deepEqual(notFromWorker.map((response) => response.url()), []);
    assert.ok(responses.length >= 4, `only ${responses.length} files answered`);

    assert.equal((await tab.evaluate(() => window.turnstile.dump())).scene, 'MainMenu');
    const level = await tab.evaluate(() => window.turnstile.buttonBox('level.0'));
    await tab.touchscreen.tap(level.x + level.width / 2, level.y + level.height / 2);
    await waitFor('level 1', async () =>
      (await tab.evaluate(() => window.turnstile.dump())).scene === 'Gameplay');
    const won = await winLevel1WithKeys(tab);
    assert.equal(won.settings.Finished0, 1);
    await context.close();
  });

// Changes a copy of the page as a new build would (the page and its code), and writes its
// manifest and service worker again, as the build does.
function rebuild(folder) {
  const page = path.join(folder, 'index.html');
  writeFileSync(page, readFileSync(page, 'utf8')
    .replace('<head>', '<head>\n<meta name="turnstile-build" content="2">'));
  writeFileSync(path.join(folder, 'index.js'),
    `${readFileSync(path.join(folder, 'index.js'), 'utf8')}\n// build 2\n`);
  execFileSync('python3', [path.join(checkout, 'tools/web-page-files.py'), folder]);
}

// Which build served the open page: its document and the code it can fetch, each 1 or 2.
const buildsSeen = (tab) => tab.evaluate(async () => ({
  page: document.querySelector('meta[name="turnstile-build"]') ? 2 : 1,
  code: (await (await fetch('index.js')).text()).endsWith('// build 2\n') ? 2 : 1,
}));

test('a new build is taken at the next start, whole: never a mix of two builds', slow,
  async () => {
  // The page in a folder of its own, beside an address outside the worker's reach.
  const root = mkdtempSync(path.join(os.tmpdir(), 'turnstile-update-'));
  const folder = path.join(root, 'game');
  cpSync(pageFolder, folder, { recursive: true });
  writeFileSync(path.join(root, 'outside.html'), '<!doctype html><title>outside</title>');
  try {
    const { address } = await serve(root);
    const game = `${address}game/`;
    const context = await browser.createBrowserContext();
    let tab = await phoneTab(context);
    await openGame(tab, game);
    await workerReady(tab);
    const [first] = await cacheNames(tab);

    rebuild(folder);
    // The open game, reloaded, is still the first build, page and code alike, while the new one
    // fetches its set beside it.
    await openGame(tab, game);
    await waitFor('the new build to be fetched', () => tab.evaluate(async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      return registration.waiting?.state === 'installed';
    }), 30);
    assert.deepEqual(await buildsSeen(tab), { page: 1, code: 1 });
    assert.equal((await cacheNames(tab)).length, 2);
    await tab.close();

    // Once no page of the first build is open, the new worker takes over and the old set goes.
    const outside = await context.newPage();
    await outside.goto(`${address}outside.html`);
    const [second] = await waitFor('the new build to take over', () => outside.evaluate(
      async (old) => {
        const registration = await navigator.serviceWorker.getRegistration('game/');
        const keys = await caches.keys();
        return registration?.active?.state === 'activated' && !registration.waiting &&
          keys.length === 1 && keys[0] !== old && keys;
      }, first), 30);

    tab = await phoneTab(context);
    await openGame(tab, game);
    assert.deepEqual(await buildsSeen(tab), { page: 2, code: 2 });
    assert.deepEqual(await cacheNames(tab), [second]);
    await context.close();
  } finally {
    rmSync(root, { recursive: true, force: true });
  }
});

test('served to the network for a phone beside the machine, the page plays without its worker',
  slow, async () => {
    const { address } = await serve(pageFolder, '--lan');
    assert.doesNotMatch(address, /127\.0\.0\.1|localhost/);
    const context = await browser.createBrowserContext();
    const tab = await phoneTab(context);
    await openGame(tab, address);
    assert.equal((await tab.evaluate(() => window.turnstile.dump())).scene, 'MainMenu');
    // Plain http on a network address is no secure context: no worker, and no complaint of it.
    assert.deepEqual(await tab.evaluate(() => [window.isSecureContext, 'caches' in window]),
      [false, false]);
    await context.close();
  });

test('the page weighs at most 1.0 MB compressed, everything a phone keeps of it', (t) => {
  let total = 0;
  const weights = [];
  for (const name of readdirSync(pageFolder).sort()) {
    const weight = gzipSync(readFileSync(path.join(pageFolder, name)), { level: 9 }).length;
    weights.push(`${name} ${weight}`);
    total += weight;
  }
  t.diagnostic(`the page weighs ${total} bytes compressed (${weights.join(', ')})`);
  assert.ok(total <= 1000000, `the page weighs ${total} bytes compressed`);
});

test('no error and no warning of the game reached the console', () => {
  assert.deepEqual(problems, []);
});
