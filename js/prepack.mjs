// SPDX-License-Identifier: MIT
// Run by `npm pack` (and publish) in js/ before it packs: the package needs
// the detmath.wasm that a wasm build copies here, of the version that
// package.json (written by the same build) names. Refuses to pack a
// package without its module, or with a module of another version.
import { readFile } from 'node:fs/promises';

import { load } from './detmath-node.mjs';

const manifest = JSON.parse(await readFile(new URL('./package.json', import.meta.url), 'utf8'));
let dm;
try {
    dm = await load(new URL('./detmath.wasm', import.meta.url));
} catch (error) {
    console.error(`js/detmath.wasm is missing or broken (${error.message}): build it first, ` +
                  'cmake --workflow --preset test-wasm');
    process.exit(1);
}
if (dm.version() !== manifest.version) {
    console.error(`js/detmath.wasm is version ${dm.version()}, package.json ${manifest.version}: ` +
                  'build the wasm preset again');
    process.exit(1);
}
