// Weighs pages and times their first menu frame in one run, so that two builds (say this one and
// an older one kept aside) are compared on the same machine under the same load:
//
//   node tests/web/measure.mjs [--runs N] FOLDER...
//
// Each run opens every page once in turn, each time in a fresh browser profile (nothing cached,
// no service worker yet), on the phone's screen the browser tests use. Prints, for each page, its
// weight compressed (gzip -9, as a server would send it) and uncompressed, and the median, the
// fastest and the slowest time from the start of loading to the main menu's first frame.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import path from 'node:path';
import { gzipSync } from 'node:zlib';
import { launchBrowser, phone, servePage } from './support.mjs';

const words = process.argv.slice(2);
let runs = 7;
if (words[0] === '--runs') {
  runs = Number(words[1]);
  words.splice(0, 2);
}
if (words.length === 0 || !(runs > 0)) {
  console.error('usage: node tests/web/measure.mjs [--runs N] FOLDER...');
  process.exit(2);
}

function weigh(folder) {
  let compressed = 0;
  let plain = 0;
  for (const name of readdirSync(folder)) {
    const file = path.join(folder, name);
    if (!statSync(file).isFile()) continue;
    const bytes = readFileSync(file);
    plain += bytes.length;
    compressed += gzipSync(bytes, { level: 9 }).length;
  }
  return { compressed, plain };
}

const pages = [];
for (const folder of words) {
  pages.push({ folder, ...weigh(folder), ...(await servePage(path.resolve(folder))), times: [] });
}
const browser = await launchBrowser();
try {
  for (let run = 0; run < runs; ++run) {
    for (const page of pages) {
      const context = await browser.createBrowserContext();
      const tab = await context.newPage();
      await tab.emulate(phone);
      await tab.goto(page.address);
      page.times.push(await tab.evaluate(() => window.turnstile.ready));
      await context.close();
    }
  }
} finally {
  await browser.close();
  for (const page of pages) page.server.kill();
}
for (const page of pages) {
  const sorted = [...page.times].sort((a, b) => a - b);
  const median = sorted[Math.floor(sorted.length / 2)];
  console.log(`${page.folder}: ${page.compressed} bytes compressed (${page.plain} plain); ` +
    `first menu frame ${Math.round(median)} ms median of ${runs} ` +
    `(${Math.round(sorted[0])} to ${Math.round(sorted[sorted.length - 1])})`);
}
