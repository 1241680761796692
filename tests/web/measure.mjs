// Measures the built page in the system's Chromium: the time from navigation to the first frame,
// and what the first restaurant's frames cost at 540x960 (device pixels 1:1), for comparing with
// `fizzwright-client --frames N --size 540x960`. Not a test: it prints one JSON line.
//   node tests/web/measure.mjs [SECONDS] [CHROMIUM-FLAG...]     (after scripts/build-web)
import { createRequire } from 'node:module';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const site = path.join(root, 'build/web');
const require = createRequire(path.join(root, 'build/web-tools/node_modules/'));
const { chromium } = require('playwright-core');
const seconds = Number(process.argv[2] || 20);
const extraFlags = process.argv.slice(3);

const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm' };
const server = http.createServer((request, response) => {
    const name = new URL(request.url, 'http://x').pathname;
    const file = path.join(site, name === '/' ? 'index.html' : name);
    if (!file.startsWith(site + path.sep) || !fs.existsSync(file)) return response.writeHead(404).end();
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(response);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const base = `http://127.0.0.1:${server.address().port}/`;

const executablePath = process.env.FIZZ_CHROMIUM || execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
const browser = await chromium.launch({
    executablePath,
    args: ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
           '--disable-quic', '--ignore-gpu-blocklist', ...(extraFlags.length ? extraFlags : ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'])],
});
const page = await browser.newPage({ viewport: { width: 540, height: 960 }, deviceScaleFactor: 1 });
await page.goto(base);
await page.waitForFunction(() => window.fizzwright && window.fizzwright.ask('state').scene >= 1, null, { timeout: 60000 });
const renderer = await page.evaluate(() => {
    const gl = document.createElement('canvas').getContext('webgl2');
    const info = gl && gl.getExtension('WEBGL_debug_renderer_info');
    return info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : 'unknown';
});
const first = await page.evaluate(() => window.fizzwright.ask('state').firstFrameMs);
// A fresh restaurant opens behind its panel; the frames measured are the open one's.
await page.evaluate(() => window.fizzwright.ask('press', 'openButton'));
await page.waitForTimeout(5000);  // past the first restaurant's start
await page.evaluate(() => window.fizzwright.ask('resetFrameTimes'));
// The animation frames' own spacing: what the player sees, the GPU's work included.
const intervals = await page.evaluate((s) => new Promise((resolve) => {
    const times = [];
    const end = performance.now() + s * 1000;
    const tick = (t) => { times.push(t); if (t < end) requestAnimationFrame(tick); else resolve(times); };
    requestAnimationFrame(tick);
}), seconds);
const step = await page.evaluate(() => window.fizzwright.ask('frameTimes'));
const gaps = intervals.slice(1).map((t, i) => t - intervals[i]).sort((a, b) => a - b);
const q = (p) => gaps[Math.floor(p * (gaps.length - 1))];
console.log(JSON.stringify({
    renderer, first_frame_ms: Math.round(first), step_ms: step,
    interval_ms: { frames: gaps.length, mean: gaps.reduce((a, b) => a + b, 0) / gaps.length, p50: q(0.5), p99: q(0.99) },
}));
await browser.close();
server.close();
