// SPDX-License-Identifier: MIT
// The digest in a browser: serves browser.html, the module and its test
// helpers from a loopback HTTP server, opens the page in headless Chromium,
// and compares the digests the page posts back, for each kernel set of the
// build, with tests/digest/linalg.txt. Exits 0 only when every operation of
// every kernel set gives the checked-in digest.
//
//   node js/test/browser.mjs [--wasm FILE] [--browser PATH] [--timeout SECONDS]
//
// --wasm: the module (default: $DETMATH_WASM, else build/wasm/js/detmath.wasm).
// --browser: Chromium or Chrome (default: $DETMATH_CHROMIUM, else the first
// of chromium, chromium-browser, google-chrome on the PATH).
import { spawn } from 'node:child_process';
import { accessSync, constants, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { delimiter, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

import { parseDigests } from './digest.mjs';
import { cases, throughNumbers } from './digest_cases.mjs';

const root = new URL('../../', import.meta.url);
const { values: options } = parseArgs({
    options: {
        wasm: { type: 'string' },
        browser: { type: 'string' },
        timeout: { type: 'string', default: '300' },
    },
});
const wasmPath = options.wasm ?? process.env.DETMATH_WASM ??
    fileURLToPath(new URL('build/wasm/js/detmath.wasm', root));
const timeoutSeconds = Number(options.timeout);

function findBrowser() {
    const named = options.browser ?? process.env.DETMATH_CHROMIUM;
    if (named) {
        return named;
    }
    for (const directory of (process.env.PATH ?? '').split(delimiter)) {
        for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
            const candidate = join(directory, name);
            try {
                accessSync(candidate, constants.X_OK);
                return candidate;
            } catch {
                // not here
            }
        }
    }
    throw new Error('no Chromium found: install it (Debian: chromium), or name it with --browser');
}

// The only things served: a fixed table, so that no request names a file.
const files = {
    '/': { path: fileURLToPath(new URL('js/test/browser.html', root)), type: 'text/html' },
    '/js/detmath.mjs': { path: fileURLToPath(new URL('js/detmath.mjs', root)), type: 'text/javascript' },
    '/js/test/digest.mjs': {
        path: fileURLToPath(new URL('js/test/digest.mjs', root)), type: 'text/javascript',
    },
    '/js/test/digest_cases.mjs': {
        path: fileURLToPath(new URL('js/test/digest_cases.mjs', root)), type: 'text/javascript',
    },
    '/detmath.wasm': { path: wasmPath, type: 'application/wasm' },
};

let deliver;
const posted = new Promise((resolve) => {
    deliver = resolve;
});

const server = createServer((request, response) => {
    const path = new URL(request.url, 'http://localhost').pathname;
    if (request.method === 'POST' && path === '/result') {
        const chunks = [];
        request.on('data', (chunk) => chunks.push(chunk));
        request.on('end', () => {
            response.writeHead(204).end();
            deliver(Buffer.concat(chunks).toString('utf8'));
        });
        return;
    }
    const file = Object.hasOwn(files, path) ? files[path] : undefined;
    if (request.method !== 'GET' || file === undefined) {
        response.writeHead(404).end();
        return;
    }
    response.writeHead(200, { 'Content-Type': file.type, 'Cache-Control': 'no-store' });
    response.end(readFileSync(file.path));
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const url = `http://127.0.0.1:${server.address().port}/`;

// Headless, with nothing that would reach beyond this machine. Chromium
// will not start as root without --no-sandbox, which turns its protection
// off: it is passed only then.
const profile = mkdtempSync(join(tmpdir(), 'detmath-chromium-'));
const flags = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--disable-dev-shm-usage', `--user-data-dir=${profile}`,
];
if (process.getuid?.() === 0) {
    flags.push('--no-sandbox');
}
// Its own process group, so that its helper processes end with it.
const browser = spawn(findBrowser(), [...flags, url],
                      { stdio: ['ignore', 'pipe', 'pipe'], detached: true });
let browserOutput = '';
browser.stdout.on('data', (chunk) => {
    browserOutput += chunk;
});
browser.stderr.on('data', (chunk) => {
    browserOutput += chunk;
});
const exited = new Promise((resolve) => {
    browser.on('exit', (code, signal) => resolve(`the browser exited (${code ?? signal})`));
    browser.on('error', (error) => resolve(`the browser did not start: ${error.message}`));
});
let timer;
const timedOut = new Promise((resolve) => {
    timer = setTimeout(() => resolve(`no result within ${timeoutSeconds} s`), timeoutSeconds * 1000);
});

const outcome = await Promise.race([posted.then((body) => ({ body })),
                                    exited.then((failure) => ({ failure })),
                                    timedOut.then((failure) => ({ failure }))]);
clearTimeout(timer);

// Whether any process of the browser's group is left.
function groupAlive() {
    try {
        process.kill(-browser.pid, 0);
        return true;
    } catch {
        return false;
    }
}

// Ends the browser and its helpers (they write to the profile until they
// exit), then removes the profile.
if (browser.pid !== undefined) {
    for (const [signal, waitMs] of [['SIGTERM', 10000], ['SIGKILL', 5000]]) {
        if (!groupAlive()) {
            break;
        }
        process.kill(-browser.pid, signal);
        for (let waited = 0; waited < waitMs && groupAlive(); waited += 100) {
            await new Promise((resolve) => setTimeout(resolve, 100));
        }
    }
}
server.close();
rmSync(profile, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });

function fail(message) {
    console.error(`browser digest: ${message}`);
    process.exit(1);
}

if (outcome.failure !== undefined) {
    fail(`${outcome.failure}\n${browserOutput}`);
}
const result = JSON.parse(outcome.body);
if (result.error !== undefined) {
    fail(`the page failed: ${result.error}`);
}
const expected = parseDigests(readFileSync(new URL('tests/digest/linalg.txt', root), 'utf8'));
console.log(`${wasmPath} in ${result.userAgent}`);
if (!Object.hasOwn(result.digests, 'scalar')) {
    fail('the page computed no digest with the scalar kernels');
}
let mismatches = 0;
for (const [kernels, digests] of Object.entries(result.digests)) {
    const names = Object.keys(digests);
    if (names.join() !== Object.keys(cases).join()) {
        fail(`${kernels}: the page computed ${names.join(', ')}`);
    }
    for (const name of names) {
        const digest = throughNumbers[name] ?? expected.get(name);
        if (digests[name] !== digest) {
            ++mismatches;
            console.log(`${kernels}: ${name} ${digests[name]}, expected: ${digest}`);
        }
    }
    console.log(`${kernels}: ${names.length} operations computed`);
}
if (mismatches !== 0) {
    fail(`${mismatches} digests differ from tests/digest/linalg.txt`);
}
console.log('browser digest: every operation gives the checked-in digest');
