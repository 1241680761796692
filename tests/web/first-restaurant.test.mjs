// The built page in a real Chromium on a phone-sized touch screen: the first restaurant comes up,
// a tap on an upgrade pad opens its station panel, a tap on the buy button raises the level, and
// the raised level is still there after a reload. Screenshots go to build/web/test-output/.
//   node --test tests/web/first-restaurant.test.mjs     (scripts/test-web sets up the rest)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { execFileSync } from 'node:child_process';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const site = path.join(root, 'build/web');
const output = path.join(site, 'test-output');
// Playwright comes from npm into the build (scripts/setup web), never into the repository.
const require = createRequire(path.join(root, 'build/web-tools/node_modules/'));
const { chromium } = require('playwright-core');

const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream', '.png': 'image/png' };

// The site's own folder and nothing else, on this machine only.
function serve() {
    const server = http.createServer((request, response) => {
        const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
        const file = path.join(site, name === '/' ? 'index.html' : name);
        if (!file.startsWith(site + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
            response.writeHead(404).end();
            return;
        }
        response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
        fs.createReadStream(file).pipe(response);
    });
    return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

let server, browser, base;
const outside = [];
const consoleLines = [];

before(async () => {
    assert.ok(fs.existsSync(path.join(site, 'fizzwright.wasm')), 'no build in build/web: run scripts/build-web');
    fs.mkdirSync(output, { recursive: true });
    server = await serve();
    base = `http://127.0.0.1:${server.address().port}/`;
    // The system's Chromium (FIZZ_CHROMIUM names another); Playwright downloads no browser.
    const executablePath = process.env.FIZZ_CHROMIUM ||
        execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
    browser = await chromium.launch({
        executablePath,
        args: [
            // Software WebGL2 on a machine without a GPU.
            '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
            // Nothing of the browser's own goes out to the network.
            '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
            '--disable-quic',
        ],
    });
});

after(async () => {
    await browser?.close();
    server?.close();
});

async function openPhone() {
    const context = await browser.newContext({
        viewport: { width: 360, height: 640 }, deviceScaleFactor: 1.5, hasTouch: true, isMobile: true,
    });
    const page = await context.newPage();
    page.on('request', (r) => { if (!r.url().startsWith(base) && !r.url().startsWith('data:')) outside.push(r.url()); });
    page.on('console', (m) => consoleLines.push(m.text()));
    page.on('pageerror', (e) => consoleLines.push('page error: ' + e.message));
    return { context, page };
}

const ask = (page, op, id) => page.evaluate(([o, i]) => window.fizzwright.ask(o, i), [op, id]);

// Polls the page until `check` returns something truthy; fails with `what` after `seconds`.
async function until(page, what, seconds, check) {
    const end = Date.now() + seconds * 1000;
    for (;;) {
        const value = await check();
        if (value) return value;
        if (Date.now() > end) {
            await page.screenshot({ path: path.join(output, 'timeout.png') });
            assert.fail(`${what} did not happen within ${seconds} s; console:\n${consoleLines.slice(-20).join('\n')}`);
        }
        await page.waitForTimeout(250);
    }
}

async function firstRestaurant(page) {
    await page.goto(base);
    await until(page, 'the first restaurant', 60, async () => {
        const state = await ask(page, 'state');
        return state.scene >= 1 && state.frames > 30;
    });
}

// A real finger on the canvas where the page says the thing is drawn.
async function tap(page, point) {
    const box = await page.locator('#canvas').boundingBox();
    await page.touchscreen.tap(box.x + point.x, box.y + point.y);
}

// A fresh restaurant waits behind its opening panel: its button is tapped as a player taps it.
async function openRestaurant(page) {
    const panel = await ask(page, 'object', 'openButton');
    if (panel.error || !panel.active) return false;
    const button = await until(page, 'the opening button on screen', 10, async () => (await ask(page, 'button', 'openButton')).screen);
    await tap(page, button);
    await until(page, 'the restaurant to open', 10, async () => !(await ask(page, 'object', 'openButton')).active);
    return true;
}

async function openBurgerPanel(page) {
    const pad = await until(page, 'the burger upgrade pad', 90, async () => {
        const o = await ask(page, 'object', 'burgerBadge');
        return o.active && o.screen;
    });
    await tap(page, pad);
    await until(page, 'the station panel', 10, async () => (await ask(page, 'object', 'stationPanel')).active);
    // The panel slides in; let it settle before reading or pressing it.
    await page.waitForTimeout(800);
}

const level = async (page) => (await ask(page, 'object', 'panelLevel')).text;

test('a tap on the pad and on buy raises the level, and the level survives a reload', async () => {
    const { context, page } = await openPhone();
    await firstRestaurant(page);
    await openRestaurant(page);
    await page.screenshot({ path: path.join(output, '1-restaurant.png') });

    await openBurgerPanel(page);
    await page.screenshot({ path: path.join(output, '2-station-panel.png') });
    const before = await level(page);
    assert.equal(before, 'Level .1');

    // The first level costs little: wait for the money, pressing buy as a player would.
    await until(page, 'a raised level', 120, async () => {
        if ((await level(page)) !== before) return true;
        const button = await ask(page, 'button', 'buyButton');
        if (button.screen) await tap(page, button.screen);
        await page.waitForTimeout(750);
        return (await level(page)) !== before;
    });
    const raised = await level(page);
    assert.equal(raised, 'Level .2');
    // Sound may start only after a touch; the taps above were that touch.
    assert.equal(await page.evaluate(() => Module.fizzAudio && Module.fizzAudio.context.state), 'running');

    // A second tab plays the same save without writing it, so it cannot undo the first one's level.
    const second = await context.newPage();
    const secondLines = [];
    second.on('console', (m) => secondLines.push(m.text()));
    await firstRestaurant(second);
    assert.ok(secondLines.some((l) => l.includes('open in another tab')), secondLines.join('\n'));
    await second.close();

    const linesBeforeReload = consoleLines.length;
    await page.reload();
    await firstRestaurant(page);
    assert.ok(!consoleLines.slice(linesBeforeReload).some((l) => l.includes('another tab')),
              'the reloaded page must save again');
    assert.equal(await openRestaurant(page), false, 'the opened restaurant was not saved');
    await openBurgerPanel(page);
    await page.screenshot({ path: path.join(output, '3-after-reload.png') });
    assert.equal(await level(page), raised, 'the level was not saved across the reload');

    assert.deepEqual(outside, [], 'the page loaded something from outside its folder');
    await context.close();
});

test('a browser without WebGL2 gets a readable message', async () => {
    const { context, page } = await openPhone();
    await page.addInitScript(() => {
        const original = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
            return kind === 'webgl2' ? null : original.call(this, kind, ...rest);
        };
    });
    await page.goto(base);
    const problem = page.locator('#problem');
    await problem.waitFor({ state: 'visible', timeout: 10000 });
    assert.match(await problem.textContent(), /needs WebGL2/);
    await page.screenshot({ path: path.join(output, '4-no-webgl2.png') });
    await context.close();
});
