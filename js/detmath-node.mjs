// SPDX-License-Identifier: MIT
// The Node.js entry of the module: everything of detmath.mjs, with load()
// also taking a file path or a file: URL, which it reads with node:fs
// (Node.js's fetch reads no files). Browsers and bundlers get detmath.mjs,
// which imports nothing.
import { readFile } from 'node:fs/promises';

import { load as loadModule } from './detmath.mjs';

export * from './detmath.mjs';

/**
 * load() of detmath.mjs, where source may also be a file path or a file:
 * URL; by default the detmath.wasm beside this file.
 */
export async function load(source = new URL('./detmath.wasm', import.meta.url), options = {}) {
    if (typeof source === 'string' || (source instanceof URL && source.protocol === 'file:')) {
        return loadModule(await readFile(source), options);
    }
    return loadModule(source, options);
}
