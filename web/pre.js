// SPDX-License-Identifier: MIT
// The program's side of the page, run in the program's own scope (its file system): the
// writable folder kept in the browser's IndexedDB, the script to play, and what the program
// hands back to the page (its log, its frame times, a photo to download). web/page.js sets up
// Module.plumtwigglePage before the program loads.

Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  const page = Module.plumtwigglePage;
  FS.mkdir('/run');
  if (page.script !== null)
    FS.writeFile(page.scriptPath, page.script);
  if (!page.store)
    return;
  FS.mkdir(page.store);
  const inMemory = function (why) {
    // Once: the game plays on, its settings last as long as the tab.
    page.note('plumtwiggle: this browser keeps no storage for the page (' + why +
              '): the settings last until the page is closed');
    storeKept = false;
  };
  let storeKept = false;
  let idb = null;
  try {
    idb = window.indexedDB;
  } catch (e) {
    inMemory(e.message);
    return;
  }
  if (!idb) {
    inMemory('no IndexedDB');
    return;
  }
  FS.mount(IDBFS, {}, page.store);
  addRunDependency('plumtwiggle-store');
  FS.syncfs(true, function (err) {
    if (err) {
      FS.unmount(page.store);
      inMemory(String(err.message || err));
    } else {
      storeKept = true;
    }
    removeRunDependency('plumtwiggle-store');
  });

  // After each settings commit, when the page goes away and when the run ends: one sync at a
  // time, and one more after it when a commit came meanwhile; `done` runs once the store
  // holds what the folder held when it was asked.
  let syncing = false, again = false, complained = false;
  let waiting = [];
  const sync = function (done) {
    if (typeof done === 'function')
      waiting.push(done);
    if (!storeKept) {
      waiting.splice(0).forEach((f) => f());
      return;
    }
    if (syncing) {
      again = true;
      return;
    }
    syncing = true;
    const served = waiting.splice(0);
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err && !complained) {
        complained = true;
        page.note('plumtwiggle: the settings could not be written to the browser\'s storage: ' +
                  (err.message || err));
      }
      served.forEach((f) => f());
      if (again || waiting.length) {
        again = false;
        sync();
      }
    });
  };
  Module.plumtwiggleSync = sync;
  window.addEventListener('pagehide', () => sync());
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden')
      sync();
  });
});

Module.onRuntimeInitialized = function () {
  Module.plumtwigglePage.started();
};

Module.plumtwiggleRunEnded = function (status) {
  const read = function (path) {
    try {
      return FS.readFile(path, {encoding: 'utf8'});
    } catch (e) {
      return null;
    }
  };
  const log = read('/run/log.jsonl'), frameTimes = read('/run/frame-times.jsonl');
  const tell = () => Module.plumtwigglePage.ended(status, log, frameTimes);
  // The end is told once the settings are in the browser's store: a reload then finds them.
  if (Module.plumtwiggleSync)
    Module.plumtwiggleSync(tell);
  else
    tell();
};

Module.plumtwiggleFirstFrame = function () {
  Module.plumtwigglePage.firstFrame();
};

Module.plumtwiggleOfferDownload = function (file) {
  let data;
  try {
    data = FS.readFile(file);
  } catch (e) {
    Module.printErr('plumtwiggle: the photo "' + file + '" cannot be read: ' + e.message);
    return;
  }
  Module.plumtwigglePage.download(new Blob([data], {type: 'image/png'}), file.split('/').pop());
};
