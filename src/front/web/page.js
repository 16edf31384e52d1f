// The page's side of the game in a browser: the player's data folder kept in IndexedDB, the sound
// started on the first tap or key, and the hooks a test script reads the game through
// (window.turnstile: ready, dump(), saved()).

// Mounts the browser's stored folder and reads it back, then starts the game.
Module.turnstileMountData = function (folder) {
  FS.mkdir(folder);
  FS.mount(IDBFS, {}, folder);
  FS.syncfs(true, function (error) {
    // Without the browser's storage (a private window may refuse it) the game plays on with
    // what it keeps in memory.
    if (error) console.warn('Turnstile: the stored settings cannot be read (' + error + ')');
    turnstileHandBackMirror();
    Module._turnstile_begin();
  });
};

// Every write to the settings store is also kept here, in localStorage, the moment it is made:
// the data folder reaches IndexedDB only a moment later, and a reload or a closed tab in between
// would lose it. One entry per key: {"value": 3}, {"value": 0.5, "float": true}, {"value": "RRD"},
// or for a best that only ever gets lower {"value": 14, "least": 1}; the game applies them again
// when it starts.
var turnstileMirrorPrefix = 'turnstile.setting.';
var turnstileMirrorFailed = false;

// The kept write of `key`, or null when there is none or it is not one (a hand-edited entry).
function turnstileMirrored(key) {
  var entry;
  try {
    entry = JSON.parse(localStorage.getItem(turnstileMirrorPrefix + key));
  } catch (error) {
    return null;
  }
  if (!entry || typeof entry !== 'object') return null;
  var isText = typeof entry.value === 'string';
  if (!isText && (typeof entry.value !== 'number' || !isFinite(entry.value))) return null;
  var isFloat = entry.float === true;
  if (isFloat && isText) return null;
  if (!isFloat && !isText && !Number.isInteger(entry.value)) return null;
  if ('least' in entry && (isFloat || isText || !Number.isInteger(entry.least))) return null;
  return entry;
}

Module.turnstileMirrorSetting = function (key, kind, number, text, lowering, least) {
  var entry = { value: kind === 2 ? text : number };
  if (kind === 1) entry.float = true;
  if (lowering) {
    entry.least = least;
    // Another tab of the game keeps its writes here too: a lower best it kept stays the best.
    var kept = turnstileMirrored(key);
    if (kept && typeof kept.value === 'number' && !kept.float && kept.value >= least &&
        kept.value < number) {
      entry.value = kept.value;
    }
  }
  try {
    localStorage.setItem(turnstileMirrorPrefix + key, JSON.stringify(entry));
  } catch (error) {
    // Without localStorage (a private window may refuse it) the folder's own saving goes on.
    if (!turnstileMirrorFailed) console.warn('Turnstile: the settings cannot be kept (' + error + ')');
    turnstileMirrorFailed = true;
  }
};

// Hands every kept write to the game, before it starts.
function turnstileHandBackMirror() {
  var keys = [];
  try {
    for (var i = 0; i < localStorage.length; ++i) {
      var name = localStorage.key(i);
      if (name && name.indexOf(turnstileMirrorPrefix) === 0) {
        keys.push(name.slice(turnstileMirrorPrefix.length));
      }
    }
  } catch (error) {
    return;
  }
  keys.forEach(function (key) {
    var entry = turnstileMirrored(key);
    if (!entry) return;
    var isText = typeof entry.value === 'string';
    Module.ccall('turnstile_mirrored_setting', null,
      ['string', 'number', 'number', 'string', 'number', 'number'],
      [key, isText ? 2 : entry.float ? 1 : 0, isText ? 0 : entry.value, isText ? entry.value : '',
        'least' in entry ? 1 : 0, 'least' in entry ? entry.least : 0]);
  });
}

// The page's address asks for the development log in the console (…/index.html?verbose).
Module.turnstileVerbose = function () {
  return new URLSearchParams(location.search).has('verbose');
};

// Writing the folder back: one write at a time, and a change during a write writes again.
var turnstileSaving = false;
var turnstileSaveAgain = false;
var turnstileSaveWaiters = [];
Module.turnstileSave = function () {
  if (turnstileSaving) {
    turnstileSaveAgain = true;
    return;
  }
  turnstileSaving = true;
  FS.syncfs(false, function (error) {
    turnstileSaving = false;
    if (error) console.warn('Turnstile: the settings cannot be stored (' + error + ')');
    if (turnstileSaveAgain) {
      turnstileSaveAgain = false;
      Module.turnstileSave();
      return;
    }
    var waiting = turnstileSaveWaiters;
    turnstileSaveWaiters = [];
    waiting.forEach(function (resolve) { resolve(); });
  });
};

// A page put away (another tab, the phone's home screen) may never come back: what changed is
// written at once rather than at the next check.
function turnstileSaveNow() {
  if (Module._turnstile_save_now) Module._turnstile_save_now();
}
document.addEventListener('visibilitychange', function () {
  if (document.visibilityState === 'hidden') turnstileSaveNow();
});
window.addEventListener('pagehide', turnstileSaveNow);

// The phone's Back gesture is the browser's Back. While a level is played the page keeps an entry
// of its own on top of the history, so that Back stays on the page: it comes to the game as Escape
// does (the pause panel opens, or closes again), and the entry is put back for the next Back. In
// the menu there is no such entry, and Back leaves the page as it leaves any other.
var turnstileHistory = {
  wanted: false,      // a level is played
  guarded: false,     // the page's entry is on top of the history
  travelling: false   // the page is taking its entry away (history.back() under way)
};
// A reload while the page's entry was on top keeps the entry: it is a plain one from then on.
if (history.state && history.state.turnstileBack) history.replaceState(null, '');

function turnstileSettleHistory() {
  var at = turnstileHistory;
  if (at.travelling) return;
  if (at.wanted && !at.guarded) {
    history.pushState({ turnstileBack: true }, '');
    at.guarded = true;
  } else if (!at.wanted && at.guarded) {
    at.travelling = true;
    history.back();
  }
}

Module.turnstileBackInGame = function (inLevel) {
  turnstileHistory.wanted = !!inLevel;
  turnstileSettleHistory();
};

window.addEventListener('popstate', function () {
  var at = turnstileHistory;
  if (at.travelling) {
    at.travelling = false;
    at.guarded = false;
  } else if (at.guarded) {
    // The player's Back took the page's entry away.
    at.guarded = false;
    if (at.wanted && Module._turnstile_back) Module._turnstile_back();
  }
  turnstileSettleHistory();
});

// A phone that vibrates: the vibration API on a touch screen (a desktop browser may have the API
// and nothing to shake). Where there is none the game shows no Vibration switch.
Module.turnstileCanVibrate = function () {
  return typeof navigator.vibrate === 'function' && matchMedia('(pointer: coarse)').matches ? 1 : 0;
};
Module.turnstileVibrate = function (pattern) {
  navigator.vibrate(pattern);
};

// The first frame of the main menu is on the screen.
var turnstileShown;
var turnstileReady = new Promise(function (resolve) { turnstileShown = resolve; });
Module.turnstileFirstFrame = function () {
  var status = document.getElementById('status');
  if (status) status.hidden = true;
  turnstileShown(performance.now());
};

Module.turnstileFailed = function (what) {
  var status = document.getElementById('status');
  if (status) {
    status.hidden = false;
    status.textContent = 'The game cannot start: ' + what;
  }
};

// Browsers let a page make sound only after a tap or a key (and a phone counts the tap when the
// finger comes up): the audio device is opened then, and resumed should the browser have held
// it back. The listeners go once the sound runs.
(function () {
  var gestures = ['touchend', 'pointerup', 'mousedown', 'keydown'];
  function startSound() {
    if (!Module.calledRun || !Module._turnstile_start_audio) return;
    Module._turnstile_start_audio();
    var context = Module.SDL2 && Module.SDL2.audioContext;
    if (!context) return;
    var settle = function () {
      if (context.state === 'running') {
        gestures.forEach(function (name) { document.removeEventListener(name, startSound, true); });
      }
    };
    if (context.state === 'suspended') context.resume().then(settle, function () {});
    else settle();
  }
  gestures.forEach(function (name) { document.addEventListener(name, startSound, true); });
})();

// A box the game gives in the canvas element's pixels, moved to the page's.
function turnstilePageBox(hook, name) {
  var box = JSON.parse(Module.ccall(hook, 'string', ['string'], [name]));
  if (box) {
    var canvas = Module.canvas.getBoundingClientRect();
    box.x += canvas.left;
    box.y += canvas.top;
  }
  return box;
}

// For test scripts: `ready` resolves (with the time since the page began, in milliseconds) once
// the main menu's first frame is drawn; dump() gives the state as the headless driver's `dump`
// prints it; saved() resolves once every change to the data folder is in the browser's storage.
window.turnstile = {
  ready: turnstileReady,
  dump: function () { return JSON.parse(UTF8ToString(Module._turnstile_dump())); },
  saved: function () {
    turnstileSaveNow();
    if (!turnstileSaving) return Promise.resolve();
    return new Promise(function (resolve) { turnstileSaveWaiters.push(resolve); });
  },
  // Where the shown button `id` (as the headless driver names it) is on the page, in CSS pixels,
  // or null.
  buttonBox: function (id) { return turnstilePageBox('turnstile_button_box', id); },
  // The same for a shown object by name, such as "Board" (where a swipe walks the figure).
  objectBox: function (name) { return turnstilePageBox('turnstile_object_box', name); },
  // The canvas the game is laid out on, in its logical pixels: it takes the window's shape.
  canvasSize: function () { return JSON.parse(UTF8ToString(Module._turnstile_canvas_size())); },
  audioState: function () {
    var context = Module.SDL2 && Module.SDL2.audioContext;
    return context ? context.state : 'none';
  }
};

// The service worker (service-worker.js, built as sw.js) keeps this build's files for playing
// without a network. Browsers allow one only in a secure context (https, or this machine's own
// 127.0.0.1 or localhost); a page opened at a local network address plays without it.
if ('serviceWorker' in navigator && window.isSecureContext) {
  window.addEventListener('load', function () {
    navigator.serviceWorker.register('sw.js').catch(function (error) {
      console.warn('Turnstile: the page cannot be kept for playing offline (' + error + ')');
    });
  });
}
