// Starts the game on the page: checks for WebGL2 first (a readable message instead of a blank
// page), then loads the game's script from this folder. window.fizzwright is the page's hook for
// tools and the browser test: fizzwright.ask('object', 'burgerBadge') and the like.
'use strict';
(function () {
    const canvas = document.getElementById('canvas');
    const status = document.getElementById('status');
    const problem = document.getElementById('problem');

    function showProblem(text) {
        problem.textContent = text;
        problem.hidden = false;
        status.hidden = true;
        canvas.hidden = true;
    }

    const probe = document.createElement('canvas').getContext('webgl2');
    if (!probe) {
        showProblem('Fizzwright needs WebGL2, which this browser does not offer or has turned off. ' +
                    'A current Chrome, Firefox, Safari or Edge has it.');
        return;
    }
    const lose = probe.getExtension('WEBGL_lose_context');
    if (lose) lose.loseContext();

    window.Module = {
        canvas: canvas,
        print: (line) => console.log(line),
        printErr: (line) => console.error(line),
        showProblem: showProblem,
        onFirstFrame: () => { status.hidden = true; },
        onAbort: (what) => showProblem('Fizzwright stopped: ' + what + '. Reloading the page starts it again.'),
    };
    canvas.addEventListener('webglcontextlost', (event) => {
        event.preventDefault();
        showProblem('The browser took the game\'s graphics away. Reloading the page starts it again.');
    });

    window.fizzwright = {
        // One request to the running game; the answer is an object ({error} when it cannot).
        ask(op, id) {
            if (!Module.calledRun) return { error: 'the game is still loading' };
            const request = JSON.stringify({ op: op, id: id || '', pixelRatio: window.devicePixelRatio || 1 });
            return JSON.parse(Module.ccall('fizz_hook', 'string', ['string'], [request]));
        },
    };

    function start() {
        const script = document.createElement('script');
        script.src = 'fizzwright.js';
        script.onerror = () => showProblem('The game\'s files did not load. Reloading the page tries again.');
        document.body.appendChild(script);
    }

    // One tab at a time saves the game: the first holds this lock for as long as it is open (the
    // browser lets it go when the tab closes or is killed); a second plays without saving, rather
    // than each overwriting the other's progress. A reload waits a moment for the page it
    // replaces to let go. Without Web Locks (a page not served from https or this machine) every
    // tab saves.
    if (navigator.locks && window.AbortController) {
        const waiting = new AbortController();
        const timer = setTimeout(() => waiting.abort(), 2000);
        navigator.locks.request('fizzwright-save', { signal: waiting.signal }, () => {
            clearTimeout(timer);
            Module.saveHeldElsewhere = false;
            start();
            return new Promise(() => {});  // held until the page goes
        }).catch(() => {
            Module.saveHeldElsewhere = true;
            start();
        });
    } else {
        start();
    }
})();
