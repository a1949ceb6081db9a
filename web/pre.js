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
    FS.writeFile('/run/script.txt', page.script);
  if (!page.store)
    return;
  FS.mkdir(page.store);
  const inMemory = function (why) {
    // Once, in the console: the game plays on, its settings last as long as the tab.
    console.warn('plumtwiggle: the browser keeps no storage for this page (' + why +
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

  // After each settings commit, and when the page goes away: one sync at a time, and one
  // more after it when a commit came meanwhile.
  let syncing = false, again = false, complained = false;
  const sync = function () {
    if (!storeKept)
      return;
    if (syncing) {
      again = true;
      return;
    }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err && !complained) {
        complained = true;
        console.warn('plumtwiggle: the settings could not be written to the browser\'s ' +
                     'storage: ' + (err.message || err));
      }
      if (again) {
        again = false;
        sync();
      }
    });
  };
  Module.plumtwiggleSettingsCommitted = sync;
  window.addEventListener('pagehide', sync);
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
  Module.plumtwigglePage.ended(status, read('/run/log.jsonl'), read('/run/frame-times.jsonl'));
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
