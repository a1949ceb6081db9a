// SPDX-License-Identifier: MIT
// The page around the game: reads the address's query into the program's command line,
// fetches the script to play, loads the program (plumtwiggle.js) and shows how it ended.
//   index.html                 the game by hand, its settings kept in the browser
//   index.html?room=N          the same, starting in room N
//   index.html?script=URL      the runner: the script played headless on the virtual clock;
//                              its log ends up in <pre id="log"> and the title says "done"
//                              (or "error: ..."). With "strict", "room=N", "feed=URL" as the
//                              runner's options; "persist" plays on the kept settings.
//   ...&draw                   the script played on the canvas, as the desktop player does;
//                              "frame-times" puts each frame's time into <pre id="frame-times">
'use strict';
(function () {
  const query = new URLSearchParams(location.search);
  const canvas = document.getElementById('canvas');
  const message = document.getElementById('message');
  const store = '/persistent/';
  const scripted = query.has('script');
  const headless = scripted && !query.has('draw');
  const persist = !scripted || query.has('persist');
  const errors = [];
  // The script keeps its name in the program, so that its messages name the file they mean.
  const scriptPath = scripted
    ? '/run/' + (decodeURIComponent(new URL(query.get('script'), location.href).pathname
                   .split('/').pop()) || 'script.txt')
    : '';

  // A message for the person at the page: in the page (for `seconds`, or until the page
  // goes) and in the console.
  let sayTimer = 0;
  function say(text, seconds) {
    console.error(text);
    message.textContent = text;
    message.hidden = false;
    clearTimeout(sayTimer);
    if (seconds)
      sayTimer = setTimeout(() => { message.hidden = true; }, seconds * 1000);
  }

  function windowSize() {
    return Math.max(64, Math.round(window.innerWidth)) + 'x' +
           Math.max(64, Math.round(window.innerHeight));
  }

  // The player's engine lines go to the console, where a missing or damaged file is named.
  const args = headless ? ['--runner', '--content', '/content/', '--log', '/run/log.jsonl']
                        : ['--content', '/content/', '--window', windowSize(), '--verbose'];
  if (headless) {
    if (query.has('strict'))
      args.push('--strict');
    if (query.get('feed'))
      args.push('--feed', query.get('feed'));
  } else {
    if (scripted)
      args.push('--log', '/run/log.jsonl');
    if (query.has('frame-times'))
      args.push('--frame-times', '/run/frame-times.jsonl');
    if (query.has('sticky-drag'))
      args.push('--sticky-drag');
  }
  if (query.get('room'))
    args.push('--room', query.get('room'));
  if (scripted)
    args.push('--script', scriptPath);
  if (persist)
    args.push('--writable', store);

  // Why a run failed: the runner's own report in its log (a script line, missing content),
  // else the program's last message, else its status.
  function reasonFor(status, log) {
    const reported = (log || '').split('\n').filter((line) => line.includes('"ev":"error"'));
    if (reported.length) {
      try {
        return JSON.parse(reported[reported.length - 1]).message;
      } catch (e) {
        // a line cut short: the messages below say it too
      }
    }
    const own = errors.filter((line) => line.startsWith('plumtwiggle'));
    return own.length ? own[own.length - 1] : 'exit status ' + status;
  }

  let startedAt = 0;
  const page = {
    script: null,
    scriptPath: scriptPath,
    store: persist ? store : '',
    started() {
      startedAt = performance.now();
    },
    firstFrame() {
      window.plumtwiggleFirstFrame = performance.now();
    },
    ended(status, log, frameTimes) {
      window.plumtwiggleScriptWallMs = performance.now() - startedAt;
      if (log !== null)
        document.getElementById('log').textContent = log;
      if (frameTimes !== null)
        document.getElementById('frame-times').textContent = frameTimes;
      if (status === 0) {
        document.title = 'done';
        if (!scripted)
          say('The game has ended. Reload the page to play again.');
      } else {
        const why = reasonFor(status, log);
        document.title = 'error: ' + why;
        say(why);
      }
    },
    note(text) {
      say(text, 8);
    },
    download(blob, name) {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = name;
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    },
  };

  window.Module = {
    arguments: args,
    canvas: canvas,
    plumtwigglePage: page,
    print(line) {
      console.log(line);
    },
    // Standard error: the programs' messages, and with --verbose the engine's lines.
    printErr(line) {
      errors.push(line);
      if (line.startsWith('plumtwiggle'))
        console.error(line);
      else
        console.warn(line);
    },
    onAbort(what) {
      document.title = 'error: the program stopped: ' + what;
      say('The game stopped: ' + what + '. Reload the page to play again.');
    },
  };

  // The browser's back gesture is the phone's back key: the page keeps one entry of its own
  // ahead of where it was opened, and going back to it presses the key.
  if (!scripted) {
    history.pushState({plumtwiggle: true}, '');
    window.addEventListener('popstate', () => {
      history.pushState({plumtwiggle: true}, '');
      if (window.Module._plumtwiggle_back)
        window.Module._plumtwiggle_back();
    });
  }

  // Browsers let sound start only after a touch, a click or a key: the first one resumes it.
  const resumeSound = () => {
    const context = window.Module.SDL2 && window.Module.SDL2.audioContext;
    if (context && context.state === 'suspended')
      context.resume();
  };
  for (const kind of ['pointerdown', 'touchend', 'keydown'])
    window.addEventListener(kind, resumeSound, {capture: true});

  const fullscreen = document.getElementById('fullscreen');
  if (!document.fullscreenEnabled || scripted) {
    fullscreen.hidden = true;
  } else {
    fullscreen.addEventListener('click', () => {
      if (document.fullscreenElement)
        document.exitFullscreen();
      else
        document.documentElement.requestFullscreen().catch((e) => say('No fullscreen: ' + e.message));
      canvas.focus();
    });
  }
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  canvas.addEventListener('webglcontextlost', (e) => {
    e.preventDefault();
    say('The browser took the game\'s drawing away. Reload the page to play again.');
  });

  function loadProgram() {
    const program = document.createElement('script');
    program.src = 'plumtwiggle.js';
    program.onerror = () => {
      document.title = 'error: cannot load plumtwiggle.js';
      say('The game could not be loaded (plumtwiggle.js). Reload the page to try again.');
    };
    document.body.appendChild(program);
  }

  if (!scripted) {
    loadProgram();
    return;
  }
  const url = query.get('script');
  fetch(url, {cache: 'no-store'})
    .then((response) => {
      if (!response.ok)
        throw new Error('HTTP status ' + response.status);
      return response.text();
    })
    .then((text) => {
      page.script = text;
      loadProgram();
    })
    .catch((e) => {
      document.title = 'error: cannot fetch the script ' + url + ': ' + e.message;
      say('Cannot fetch the script ' + url + ': ' + e.message);
    });
})();
