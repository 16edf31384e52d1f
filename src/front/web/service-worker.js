// The page's service worker: it keeps the files of one build of the page in a cache of their own
// and answers the page's requests from it, so that the game starts without a network (a phone in
// airplane mode, an app on the home screen). The build writes the names below: the cache's name
// is the hash of the build's files, and each file's own hash is checked as it is fetched.
//
// A new build is a new worker (its text differs); it fetches the whole new set while the old one
// goes on serving the pages that are open, and takes over only once they are all closed (the
// next start of the game), deleting the old set then. A page is therefore always served by one
// build, never by two: a set that does not match its hashes (a file changed again during the
// fetch) is thrown away and the old worker stays until the next try.
'use strict';

const CACHE = 'turnstile-@VERSION@';
// The page's files, by name, with the SHA-256 of each.
const FILES = @FILES@;

// Hex digits of the SHA-256 of `buffer`.
async function sha256(buffer) {
  const digest = await crypto.subtle.digest('SHA-256', buffer);
  return Array.from(new Uint8Array(digest), (byte) => byte.toString(16).padStart(2, '0')).join('');
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    try {
      await Promise.all(Object.entries(FILES).map(async ([name, hash]) => {
        // Past the browser's own cache: the set must be the server's, as it is now.
        const response = await fetch(new Request(name, { cache: 'reload' }));
        if (!response.ok) throw new Error(`${name}: ${response.status}`);
        const body = await response.clone().arrayBuffer();
        if ((await sha256(body)) !== hash) throw new Error(`${name} is not this build's`);
        await cache.put(name, response);
      }));
    } catch (failure) {
      await caches.delete(CACHE);
      throw failure;
    }
  })());
});

self.addEventListener('activate', (event) => {
  // No page of an older build is open any more (this worker waited for that): their sets go.
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name !== CACHE && name.startsWith('turnstile-')) await caches.delete(name);
    }
  })());
});

// The name in the set that a request for this folder's address means (the page itself for the
// folder), or null for anything else.
function fileOf(request) {
  const url = new URL(request.url);
  const folder = new URL('./', self.registration.scope);
  if (request.method !== 'GET' || url.origin !== folder.origin ||
      !url.pathname.startsWith(folder.pathname)) {
    return null;
  }
  const name = url.pathname.slice(folder.pathname.length) || 'index.html';
  return Object.hasOwn(FILES, name) ? name : null;
}

self.addEventListener('fetch', (event) => {
  const name = fileOf(event.request);
  if (name === null) return;
  event.respondWith((async () => {
    const cached = await (await caches.open(CACHE)).match(name);
    return cached || fetch(event.request);
  })());
});
