// The web build played in a real browser: headless chromium with a phone's screen and touch,
// driven through puppeteer-core. It loads the page as a player opens the link, looks at the main
// menu, turns the phone on its side and back, taps level 1, walks with a held arrow, swipes on the
// board, walks with held keys out through the exit,
// changes a setting with the mouse and reloads, measures every button on the smallest phone
// upright and on its side, and listens to the console all the while. The game's state is read through the page's dump hook, the same JSON as
// the headless driver's `dump`.
//
// (The environment it reads: tests/web/support.mjs.)
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import {
  holdKeyUntil, launchBrowser, phone, servePage, shotFolder, sleep, steered, waitFor,
  winLevel1WithKeys,
} from './support.mjs';

let server;
let address;
let browser;
let page;
const consoleErrors = [];
const gameWarnings = [];

const dump = () => page.evaluate(() => window.turnstile.dump());
const buttonBox = (id) => page.evaluate((name) => window.turnstile.buttonBox(name), id);
const centreOf = (box) => ({ x: box.x + box.width / 2, y: box.y + box.height / 2 });

// Taps the shown button `id` in its middle, as a finger would.
async function tap(id) {
  const box = await waitFor(`the button ${id} to be shown`, () => buttonBox(id));
  const { x, y } = centreOf(box);
  await page.touchscreen.tap(x, y);
}

// Loads (or reloads) the page and waits for the main menu's first frame; answers the time from
// the start of the page to that frame, in milliseconds.
async function openPage(load) {
  await load();
  return page.evaluate(() => window.turnstile.ready);
}

// The colour of one CSS pixel of a PNG screenshot, read back through the page's own image decoder.
function pixelOf(png, x, y) {
  return page.evaluate(async (data, px, py, scale) => {
    const image = new Image();
    image.src = `data:image/png;base64,${data}`;
    await image.decode();
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    return Array.from(context.getImageData(Math.round(px * scale), Math.round(py * scale), 1, 1)
      .data.slice(0, 3));
  }, png.toString('base64'), x, y, phone.viewport.deviceScaleFactor);
}

// Collects the errors and the game's warnings that reach the console of `watched`.
function listenToConsole(watched) {
  watched.on('console', (message) => {
    const text = message.text();
    if (message.type() === 'error') consoleErrors.push(text);
    // The game's standard error (its warnings) reaches the console through the page.
    if (text.startsWith('Turnstile: ')) gameWarnings.push(text);
  });
  watched.on('pageerror', (error) => consoleErrors.push(`uncaught: ${error.message}`));
  watched.on('requestfailed', (request) => consoleErrors.push(`failed: ${request.url()}`));
}

before(async () => {
  ({ server, address } = await servePage());
  browser = await launchBrowser();
  page = await browser.newPage();
  listenToConsole(page);
  await page.emulate(phone);
  mkdirSync(shotFolder, { recursive: true });
});

after(async () => {
  await browser?.close();
  server?.kill();
});

test('the page shows the main menu soon after it is opened', async (t) => {
  const firstFrame = await openPage(() => page.goto(address));
  t.diagnostic(`first menu frame ${Math.round(firstFrame)} ms after the page began loading`);
  assert.ok(firstFrame < 10000, `the menu took ${firstFrame} ms`);
  const state = await dump();
  assert.equal(state.scene, 'MainMenu');
  assert.equal(state.buttons['level.0'].shown, true);

  // The canvas takes the phone's tall shape rather than a letterboxed 16:9.
  const canvas = await page.evaluate(() => window.turnstile.canvasSize());
  assert.equal(canvas.width, 540);
  const phoneShape = phone.viewport.width / phone.viewport.height;
  assert.ok(Math.abs(canvas.width / canvas.height - phoneShape) < 0.01,
    `a ${canvas.width} x ${canvas.height} canvas on a ${phone.viewport.width} x ${phone.viewport.height} screen`);

  // The menu is really drawn: the first level's button shows its blue in its middle, and the
  // title's white letters are there.
  await sleep(300);
  const png = await page.screenshot({ path: path.join(shotFolder, 'menu.png') });
  const level = centreOf(await buttonBox('level.0'));
  const [red, green, blue] = await pixelOf(png, level.x, level.y + 12);
  assert.ok(blue > 150 && blue > red + 60, `level 1's button is not blue there: ${red},${green},${blue}`);
  const corner = await pixelOf(png, 2, 2);
  assert.ok(Math.max(...corner) < 60, `the corner is not dark: ${corner}`);
});

test('the canvas follows the window: turned on its side, the phone gets a wide canvas', async () => {
  const size = () => page.evaluate(() => window.turnstile.canvasSize());
  const upright = phone.viewport;
  await page.setViewport({ ...upright, width: upright.height, height: upright.width });
  await waitFor('a wide canvas', async () => (await size()).width > (await size()).height);
  await page.screenshot({ path: path.join(shotFolder, 'menu-wide.png') });
  await page.setViewport(upright);
  await waitFor('the tall canvas again', async () => (await size()).height > 960);
});

test('the first tap turns the menu to another group of levels and starts the sound', async () => {
  const audio = () => page.evaluate(() => window.turnstile.audioState());
  assert.equal(await audio(), 'none', 'sound must wait for the first tap');
  const shown = async (id) => (await dump()).buttons[id]?.shown === true;
  await tap('group.2');
  await waitFor('levels 11 to 20', async () => (await shown('level.10')) && !(await shown('level.0')));
  await waitFor('the sound to run', async () => (await audio()) === 'running');
  await tap('group.1');
  await waitFor('levels 1 to 10', async () => (await shown('level.0')) && !(await shown('level.10')));
});

test('a tap on level 1 starts it', async () => {
  await tap('level.0');
  const state = await waitFor('the level to start', async () => {
    const now = await dump();
    return now.scene === 'Gameplay' && now.figures.some((figure) => figure.active) && now;
  });
  assert.equal(state.figures.filter((figure) => figure.active).length, 1);
  await page.screenshot({ path: path.join(shotFolder, 'level1.png') });
});

test('a held arrow walks the figure on until it is let go', async () => {
  const figure = async () => (await dump()).figures.find((one) => one.active);
  const start = await figure();
  const arrow = centreOf(await buttonBox('player1.right'));
  await page.touchscreen.touchStart(arrow.x, arrow.y);
  // Held, the figure goes on from cell to cell.
  await waitFor('two cells walked', async () => (await figure()).position[0] >= start.position[0] + 2);
  await page.touchscreen.touchEnd();
  // Let go, it ends the step it is in and stays.
  const stopped = await waitFor('the figure to stop', async () => {
    const now = await figure();
    return now.finish && Number.isInteger(now.position[0]) && now;
  });
  await sleep(600);
  const later = await figure();
  assert.deepEqual(later.position, stopped.position);
  assert.equal(later.position[1], start.position[1]);
  assert.ok(later.position[0] > start.position[0] + 1, `walked from ${start.position} to ${later.position}`);
});

// Puts a finger on the board's middle, slides it `dx`, `dy` CSS pixels and lifts it after
// `holdMilliseconds`.
async function swipe(dx, dy, holdMilliseconds) {
  const board = centreOf(await page.evaluate(() => window.turnstile.objectBox('Board')));
  await page.touchscreen.touchStart(board.x, board.y);
  await page.touchscreen.touchMove(board.x + dx, board.y + dy);
  if (holdMilliseconds > 0) await sleep(holdMilliseconds);
  await page.touchscreen.touchEnd();
}

const steeredNow = async () => (await dump()).figures.find((figure) => figure.active);

// Waits for the steered figure to stand still on a cell, and answers where.
async function restingPlace() {
  const still = await waitFor('the figure to stop', async () => {
    const now = await steeredNow();
    return now.finish && Number.isInteger(now.position[0]) && Number.isInteger(now.position[1]) &&
      now;
  });
  await sleep(500);
  const later = await steeredNow();
  assert.deepEqual(later.position, still.position, 'the figure went on after the finger was lifted');
  return later.position;
}

test('a swipe on the board walks the figure its way, a held one on to the wall', async () => {
  // Level 1's upper corridor runs from cell 1 to cell 6.
  const [startX, startY] = await restingPlace();
  await swipe(60, 0, 1500);
  const [heldX, heldY] = await restingPlace();
  assert.equal(heldX, 6, `a held swipe to the right walked from ${startX} to ${heldX}, not to the wall`);
  assert.equal(heldY, startY);

  // Lifted at once, the swipe walks left. (How many cells depends on how long the finger was
  // down, a step a quarter of a second; the browser's touch events take their time, so the
  // headless touch tests pin the exact count.)
  await swipe(-60, 0, 0);
  const [quickX, quickY] = await restingPlace();
  assert.ok(quickX < heldX, `a swipe to the left walked from ${heldX} to ${quickX}`);
  assert.equal(quickY, startY);
  // And one up, against the corridor's wall, goes nowhere.
  await swipe(0, -60, 0);
  assert.deepEqual((await restingPlace()).slice(0, 2), [quickX, quickY]);
});

test('held arrow keys walk the figure too, out through the exit of level 1', async () => {
  const won = await winLevel1WithKeys(page);
  assert.ok(won.settings.BestSteps0 >= 12, `best steps: ${won.settings.BestSteps0}`);
  await sleep(300);
  await page.screenshot({ path: path.join(shotFolder, 'won.png') });
});

test('a setting changed with the mouse, and the progress, are still there after a reload', async () => {
  await openPage(() => page.reload());
  const before = await dump();
  assert.equal(before.scene, 'MainMenu');
  const music = centreOf(await buttonBox('music'));
  await page.mouse.click(music.x, music.y);
  const changed = await waitFor('the music setting to change', async () => {
    const now = await dump();
    return now.menu.musicOffBool !== before.menu.musicOffBool && now;
  });
  assert.notDeepEqual(changed.settings, before.settings);
  await page.evaluate(() => window.turnstile.saved());

  await openPage(() => page.reload());
  const reloaded = await dump();
  assert.deepEqual(reloaded.settings, changed.settings);
  assert.equal(reloaded.menu.musicOffBool, changed.menu.musicOffBool);
  // And so is the progress: level 1 stays finished.
  assert.equal(reloaded.settings.Finished0, 1);
  await page.screenshot({ path: path.join(shotFolder, 'reloaded.png') });
});

// The shown buttons' boxes on the page, in CSS pixels, by the driver's names.
async function shownButtonBoxes() {
  const buttons = (await dump()).buttons;
  const boxes = {};
  for (const [id, button] of Object.entries(buttons)) {
    if (button.shown) boxes[id] = await buttonBox(id);
  }
  return boxes;
}

// Every shown button at least `least` CSS pixels each way (the arrows `leastArrow`).
function assertThumbSized(boxes, where, least = 44, leastArrow = 56) {
  assert.ok(Object.keys(boxes).length > 3, `${where}: hardly any buttons`);
  for (const [id, box] of Object.entries(boxes)) {
    const needed = /^player\d\./.test(id) ? leastArrow : least;
    // The page's boxes are whole pixels, rounded from the canvas's scale.
    assert.ok(box.width >= needed - 1 && box.height >= needed - 1,
      `${where}: ${id} is ${box.width} x ${box.height} CSS pixels`);
  }
}

test('on the smallest phone, upright and on its side, every button suits a thumb', async () => {
  const small = { ...phone.viewport, width: 320, height: 568, deviceScaleFactor: 2 };
  const size = () => page.evaluate(() => window.turnstile.canvasSize());
  try {
    await page.setViewport(small);
    await waitFor('the small phone\'s canvas', async () => (await size()).height === 960);
    const canvas = await size();
    assert.ok(Math.abs(canvas.pointsPerPixel - 568 / 960) < 0.01,
      `a logical pixel spans ${canvas.pointsPerPixel} CSS pixels`);
    assert.equal((await dump()).scene, 'MainMenu');
    assertThumbSized(await shownButtonBoxes(), 'the menu at 320 x 568');
    await page.screenshot({ path: path.join(shotFolder, 'menu-small.png') });
    await tap('level.0');
    await waitFor('level 1', async () => (await dump()).scene === 'Gameplay');
    await waitFor('its arrows', () => buttonBox('player1.up'));
    assertThumbSized(await shownButtonBoxes(), 'level 1 at 320 x 568');
    await page.setViewport({ ...small, width: 568, height: 320 });
    await waitFor('a wide canvas', async () => (await size()).width > (await size()).height);
    assertThumbSized(await shownButtonBoxes(), 'level 1 at 568 x 320');
    await page.screenshot({ path: path.join(shotFolder, 'level1-small-wide.png') });
    await tap('home');
    await waitFor('the menu', async () => (await dump()).scene === 'MainMenu');
    await waitFor('its buttons', () => buttonBox('level.0'));
    assertThumbSized(await shownButtonBoxes(), 'the menu at 568 x 320');
  } finally {
    await page.setViewport(phone.viewport);
  }
});

// Opens the page in a browser context of its own, with storage of its own as on a phone that
// never saw the game, and runs `play` with it as the page the helpers drive; the page of the other
// tests comes back afterwards.
async function withFreshPage(play, prepare = async () => {}) {
  const context = await browser.createBrowserContext();
  const shared = page;
  try {
    page = await context.newPage();
    listenToConsole(page);
    await page.emulate(phone);
    await prepare();
    await openPage(() => page.goto(address));
    await play();
  } finally {
    page = shared;
    await context.close();
  }
}

// Has the page reload itself in the very animation frame in which the game's setting `key` first
// holds `value` (before anything else the page would do in that frame); answers once the page has
// come back to its first menu frame. `act` does what leads there.
async function reloadTheMomentThat(key, value, act) {
  await page.evaluate((name, wanted) => {
    const look = () => {
      if (window.turnstile.dump().settings[name] === wanted) location.reload();
      else requestAnimationFrame(look);
    };
    look();
  }, key, value);
  const reloaded = page.waitForNavigation();
  await act();
  await reloaded;
  return page.evaluate(() => window.turnstile.ready);
}

test('a setting changed, and a level won, are kept by a reload at the moment they happen', async () => {
  await withFreshPage(async () => {
    assert.equal((await dump()).settings.Sound, undefined);
    await reloadTheMomentThat('Sound', 1, () => tap('sound'));
    assert.equal((await dump()).settings.Sound, 1, 'the sound switched off was lost');

    await tap('level.0');
    await waitFor('level 1', async () => (await dump()).scene === 'Gameplay');
    await holdKeyUntil(page, 'ArrowRight', 'the end of the corridor', (state) =>
      steered(state).position[0] === 6 && steered(state).finish);
    await holdKeyUntil(page, 'ArrowDown', 'the lower corridor', (state) =>
      steered(state).position[1] === 1 && steered(state).finish);
    await reloadTheMomentThat('Finished0', 1, () => page.keyboard.down('ArrowLeft'));
    await page.keyboard.up('ArrowLeft');
    const reloaded = await dump();
    assert.equal(reloaded.scene, 'MainMenu');
    assert.equal(reloaded.settings.Finished0, 1, 'the win was lost');
    assert.ok(reloaded.settings.BestSteps0 >= 12, `best steps: ${reloaded.settings.BestSteps0}`);
    assert.equal(reloaded.settings.Sound, 1);
  });
});

test('the phone\'s Back opens the pause panel in a level and steps back from it; in the menu it leaves', async () => {
  await withFreshPage(async () => {
    const shown = async (id) => (await dump()).buttons[id]?.shown === true;
    const game = page.url();
    await tap('level.0');
    await waitFor('level 1 with its pause button', async () =>
      (await dump()).scene === 'Gameplay' && (await shown('pause')));
    await page.goBack();
    await waitFor('the pause panel', () => shown('resume'));
    assert.equal(page.url(), game);
    await page.screenshot({ path: path.join(shotFolder, 'back-paused.png') });
    await page.goBack();
    await waitFor('the level going on', async () => !(await shown('resume')) && (await shown('pause')));
    assert.equal((await dump()).scene, 'Gameplay');
    assert.equal(page.url(), game);
    // And again: each Back in a level has the page's own step to take back.
    await page.goBack();
    await waitFor('the pause panel again', () => shown('resume'));
    await tap('pause.home');
    await waitFor('the menu', async () => (await dump()).scene === 'MainMenu');
    // In the menu Back is the browser's own: it goes to the page before the game.
    await sleep(300);
    await page.goBack();
    assert.equal(page.url(), 'about:blank');
  });
});

test('touches on the board never zoom, scroll, select or open the long-press menu', async () => {
  const found = await page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const menu = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
    canvas.dispatchEvent(menu);
    const style = (element) => getComputedStyle(element);
    return {
      viewport: document.querySelector('meta[name=viewport]').content,
      canvas: [style(canvas).touchAction, style(canvas).userSelect],
      page: [document.documentElement, document.body].map((element) =>
        [style(element).overscrollBehaviorY, style(element).touchAction, style(element).userSelect]),
      menuPrevented: menu.defaultPrevented,
    };
  });
  for (const part of ['user-scalable=no', 'viewport-fit=cover', 'maximum-scale=1']) {
    assert.ok(found.viewport.includes(part), `the viewport says ${found.viewport}`);
  }
  assert.deepEqual(found.canvas, ['none', 'none']);
  assert.deepEqual(found.page, [['none', 'none', 'none'], ['none', 'none', 'none']]);
  assert.equal(found.menuPrevented, true, 'a long press would open the menu');
});

test('where the phone vibrates, a push and a bump are felt, and the Vibration switch turns it off', async () => {
  // The browser's vibration API, where the page meets the phone, writes down what it is asked.
  const recordVibrations = () => page.evaluateOnNewDocument(() => {
    window.vibrations = [];
    navigator.vibrate = (pattern) => {
      window.vibrations.push(pattern);
      return true;
    };
  });
  await withFreshPage(async () => {
    const felt = () => page.evaluate(() => window.vibrations);
    const menu = await dump();
    assert.equal(menu.buttons.vibration?.shown, true, 'no Vibration switch in the menu');
    assert.equal(menu.buttons.vibration.label, 'Vibration on');
    await page.screenshot({ path: path.join(shotFolder, 'menu-vibration.png') });
    // Level 2: a box two cells to the right of the figure, pushed on to the wall.
    await tap('level.1');
    await waitFor('level 2', async () => (await dump()).scene === 'Gameplay' &&
      steered(await dump()) !== undefined);
    await holdKeyUntil(page, 'ArrowRight', 'the box against the wall', (state) =>
      state.figures.some((figure) => figure.active && figure.position[0] >= 6));
    const pushed = await waitFor('a bump to be felt', async () => {
      const now = await felt();
      return now.some((pattern) => pattern[0] === 35) && now;
    });
    assert.deepEqual(pushed[0], [15], `felt: ${JSON.stringify(pushed)}`);
    await tap('pause');
    await tap('pause.vibration');
    await waitFor('vibration off', async () => (await dump()).settings.Vibration === 1);
    await page.screenshot({ path: path.join(shotFolder, 'paused-vibration.png') });
    await tap('resume');
    const before = (await felt()).length;
    await holdKeyUntil(page, 'ArrowLeft', 'the figure at the left wall', (state) =>
      steered(state).position[0] === 1 && steered(state).finish);
    await page.keyboard.press('ArrowLeft');  // a bump against the wall, not felt now
    await sleep(500);
    assert.equal((await felt()).length, before);
  }, recordVibrations);
});

test('no error and no warning of the game reached the console', () => {
  assert.deepEqual(consoleErrors, []);
  assert.deepEqual(gameWarnings, []);
});
