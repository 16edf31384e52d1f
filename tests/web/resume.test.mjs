// A level left half-played in the browser comes back: level 1 is played part of the way with
// taps on the arrows, the page is reloaded at once after the last step (the tab closed and opened
// again), the menu's card offers "Continue level 1", and its tap brings back that board, on which
// the rest of the level's solution finishes it in par.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { checkout, launchBrowser, phone, servePage, steered, waitFor } from './support.mjs';

let server;
let address;
let browser;
let page;

const dump = () => page.evaluate(() => window.turnstile.dump());
const buttonBox = (id) => page.evaluate((name) => window.turnstile.buttonBox(name), id);

async function tap(id) {
  const box = await waitFor(`the button ${id} to be shown`, () => buttonBox(id));
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
}

// Level 1's stored solution and par, from its file.
const levelFile = readFileSync(path.join(checkout, 'levels/level-00.txt'), 'utf8');
const solution = levelFile.match(/^solution:(.*)$/m)[1].replace(/\s/g, '');
const par = Number(levelFile.match(/^par:\s*(\d+)/m)[1]);
const arrows = { U: 'player1.up', D: 'player1.down', L: 'player1.left', R: 'player1.right' };

// One step with a tap on its arrow, waited for until the figure stands in its new cell.
async function step(letter) {
  const before = (await dump()).level.countStep;
  await tap(arrows[letter]);
  return waitFor(`the step ${letter}`, async () => {
    const now = await dump();
    if (now.settings.Finished0 === 1) return now;  // out through the exit
    if (now.level?.countStep !== before + 1) return false;
    const figure = steered(now);
    const arrived = figure && figure.position.every((value, axis) => value === figure.destination[axis]);
    return arrived && now;
  });
}

before(async () => {
  ({ server, address } = await servePage());
  browser = await launchBrowser();
  page = await browser.newPage();
  await page.emulate(phone);
  await page.goto(address);
  await page.evaluate(() => window.turnstile.ready);
});

after(async () => {
  await browser?.close();
  server?.kill();
});

test('a reload in the middle of level 1 offers Continue, which brings its board back', async () => {
  await tap('level.0');
  await waitFor('level 1 to start', async () => {
    const now = await dump();
    return now.scene === 'Gameplay' && steered(now) && now;
  });
  const cut = 5;
  for (const letter of solution.slice(0, cut)) await step(letter);
  const left = await dump();
  assert.equal(left.level.moves, solution.slice(0, cut));

  // At once after the last step, as a phone that closes the tab would.
  await page.reload();
  await page.evaluate(() => window.turnstile.ready);
  const menu = await waitFor('the card of the level left half-played', async () => {
    const now = await dump();
    return now.buttons.continue?.shown && now;
  });
  assert.equal(menu.buttons.continue.label, 'Continue level 1');

  await tap('continue');
  const back = await waitFor('the level brought back', async () => {
    const now = await dump();
    return now.scene === 'Gameplay' && now.level && !now.level.replaying &&
      now.level.countStep === cut && now;
  });
  assert.deepEqual(steered(back).position, steered(left).position);
  assert.equal(back.level.moves, left.level.moves);
  assert.equal(back.level.texts.step, String(cut));

  for (const letter of solution.slice(cut)) await step(letter);
  const won = await waitFor('the level to be won', async () => {
    const now = await dump();
    return now.settings.Finished0 === 1 && now;
  });
  assert.equal(won.settings.BestSteps0, par);
  assert.equal(won.settings['resume.level'], -1);
});
