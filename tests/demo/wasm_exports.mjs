// SPDX-License-Identifier: MIT
// Checks that the demonstration's WebAssembly module exports the four
// SDL-named functions, and that calling them there does nothing: the
// creator returns a null handle, lock and unlock return 0, and no byte of
// the module's memory changes.  node wasm_exports.mjs <demo.wasm>
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';

const module = await WebAssembly.compile(await readFile(process.argv[2]));
const exported = new Map(WebAssembly.Module.exports(module).map((e) => [e.name, e.kind]));
for (const name of ['SDL_CreateMutex', 'SDL_DestroyMutex', 'SDL_mutexP', 'SDL_mutexV']) {
    assert.equal(exported.get(name), 'function', `${name} is not exported`);
}

// Every import is a stub that must not be reached: the four functions call
// nothing.
const imports = {};
for (const { module: from, name, kind } of WebAssembly.Module.imports(module)) {
    assert.equal(kind, 'function', `unexpected import ${from}.${name}`);
    imports[from] ??= {};
    imports[from][name] = () => assert.fail(`${from}.${name} called`);
}
const { exports } = await WebAssembly.instantiate(module, imports);
const memory = new Uint8Array(exports.memory.buffer);
const before = memory.slice();

assert.equal(exports.SDL_CreateMutex(), 0);
const anyHandle = 1024; // an address in the module's memory, never dereferenced
for (const handle of [0, anyHandle]) {
    assert.equal(exports.SDL_mutexP(handle), 0);
    assert.equal(exports.SDL_mutexV(handle), 0);
    assert.equal(exports.SDL_DestroyMutex(handle), undefined);
}
assert.deepEqual(new Uint8Array(exports.memory.buffer), before, 'the memory changed');
console.log('the four SDL-named functions are exported and do nothing');
