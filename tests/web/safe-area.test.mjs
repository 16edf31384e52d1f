// A phone's notch, rounded corners and home bar never cover the game: with the safe-area insets
// of a notched phone (set through the DevTools protocol, as chromium has no notch of its own),
// upright and on its side, the canvas and every button shown lie inside the safe area.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, phone, servePage, waitFor } from './support.mjs';

let server;
let address;
let browser;

before(async () => {
  ({ server, address } = await servePage());
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  server?.kill();
});

const cases = [
  { what: 'upright', viewport: phone.viewport, insets: { top: 47, bottom: 34, left: 0, right: 0 } },
  {
    what: 'on its side',
    viewport: { ...phone.viewport, width: phone.viewport.height, height: phone.viewport.width },
    insets: { top: 0, bottom: 21, left: 47, right: 47 },
  },
];

for (const { what, viewport, insets } of cases) {
  test(`${what}, the canvas and every button keep inside the safe area`, async () => {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.emulate({ ...phone, viewport });
    const session = await page.createCDPSession();
    await session.send('Emulation.setSafeAreaInsetsOverride', { insets });
    await page.goto(address);
    await page.evaluate(() => window.turnstile.ready);
    const safe = {
      left: insets.left, top: insets.top,
      right: viewport.width - insets.right, bottom: viewport.height - insets.bottom,
    };
    const inside = (box) => box.x >= safe.left - 0.5 && box.y >= safe.top - 0.5 &&
      box.x + box.width <= safe.right + 0.5 && box.y + box.height <= safe.bottom + 0.5;
    const canvas = await waitFor('the canvas to take the safe area', async () => {
      const box = await page.evaluate(() => {
        const rect = document.getElementById('canvas').getBoundingClientRect();
        return { x: rect.left, y: rect.top, width: rect.width, height: rect.height };
      });
      return inside(box) && box.width >= safe.right - safe.left - 1 &&
        box.height >= safe.bottom - safe.top - 1 && box;
    });
    assert.ok(canvas.width > 0 && canvas.height > 0);
    const state = await page.evaluate(() => window.turnstile.dump());
    const shown = Object.entries(state.buttons).filter(([, button]) => button.shown);
    assert.ok(shown.length > 10, 'the menu shows its buttons');
    for (const [id] of shown) {
      const box = await page.evaluate((name) => window.turnstile.buttonBox(name), id);
      assert.ok(box && inside(box), `${what}: the button ${id} at ${JSON.stringify(box)} is ` +
        `outside the safe area ${JSON.stringify(safe)}`);
    }
    await context.close();
  });
}
