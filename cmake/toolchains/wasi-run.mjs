// SPDX-License-Identifier: MIT
// Runs a WASI preview1 command module under Node.js:
//   node wasi-run.mjs MODULE.wasm [ARGUMENT...]
// The module sees its arguments, this process's environment and standard
// streams, the current directory (relative paths resolve there, as for a
// native program) and the host's temporary directory as /tmp; its exit
// status becomes this process's.
import { readFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import process from 'node:process';

// node:wasi announces itself as experimental on standard error, which the
// tests read as the program's own; only that warning is dropped.
process.removeAllListeners('warning');
process.on('warning', (warning) => {
    if (warning.name !== 'ExperimentalWarning') {
        process.stderr.write(`${warning.name}: ${warning.message}\n`);
    }
});
const { WASI } = await import('node:wasi');

const [modulePath, ...args] = process.argv.slice(2);
if (modulePath === undefined) {
    process.stderr.write('usage: wasi-run.mjs MODULE.wasm [ARGUMENT...]\n');
    process.exit(2);
}

const wasi = new WASI({
    version: 'preview1',
    args: [modulePath, ...args],
    env: process.env,
    preopens: { '.': process.cwd(), '/tmp': tmpdir() },
    returnOnExit: true,
});
const module = await WebAssembly.compile(await readFile(modulePath));
const instance = await WebAssembly.instantiate(module, wasi.getImportObject());
process.exitCode = wasi.start(instance);
