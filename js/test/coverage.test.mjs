// SPDX-License-Identifier: MIT
// The module against the C headers and its own package: every public
// function of the headers the module exports has a wrapper (with as many
// parameters), a type in detmath.d.ts and a row in js/README.md; the
// browser entry reaches no Node.js module; the package's version is the
// project's.
import assert from 'node:assert/strict';
import { readFile, readdir } from 'node:fs/promises';
import { describe, test } from 'node:test';

import { load, signatures } from '../detmath-node.mjs';

const root = new URL('../../', import.meta.url);
const read = (path) => readFile(new URL(path, root), 'utf8');

// The headers whose functions the module exports (js/CMakeLists.txt reads
// the same ones), and each DETMATH_API function's parameter count.
async function publicFunctions() {
    const folder = 'linalg/include/detmath/';
    const headers = (await readdir(new URL(folder, root))).filter((name) => name.endsWith('.h'))
        .map((name) => folder + name);
    headers.push('cmake/version.h.in');
    const functions = new Map();
    for (const header of headers) {
        const text = await read(header);
        for (const match of text.matchAll(/^DETMATH_API [^(;]*?\b(\w+)\(([^)]*)\)/gm)) {
            const list = match[2].trim();
            functions.set(match[1], {
                header, parameters: list === '' || list === 'void' ? 0 : list.split(',').length,
            });
        }
    }
    return functions;
}

const functions = await publicFunctions();
const dm = await load(process.env.DETMATH_WASM);

describe('the whole C API', () => {
    test('the headers declare the functions', () => {
        for (const name of ['vector_add_n', 'quat_slerp', 'trig_atan2', 'detmath_version']) {
            assert.ok(functions.has(name), name);
        }
    });

    test('every public function has a wrapper with its parameters', () => {
        const missing = [...functions.keys()].filter((name) => !(name in signatures));
        assert.deepEqual(missing, [], 'add a row to the table in js/detmath.mjs (js/README.md)');
        for (const [name, { parameters }] of functions) {
            assert.equal(typeof dm[name], 'function', name);
            const row = /\(([^)]*)\)/.exec(signatures[name])[1].trim();
            assert.equal(row === '' ? 0 : row.split(',').length, parameters, `parameters of ${name}`);
        }
    });

    test('every wrapper is a public function of a header', () => {
        assert.deepEqual(Object.keys(signatures).filter((name) => !functions.has(name)), []);
    });

    test('every wrapper has its type in detmath.d.ts and a row in js/README.md', async () => {
        const types = await read('js/detmath.d.ts');
        const readme = await read('js/README.md');
        for (const name of Object.keys(signatures)) {
            assert.match(types, new RegExp(`^\\s+${name}\\(`, 'm'), `detmath.d.ts: ${name}`);
            assert.match(readme, new RegExp(`^\\|[^\n]*\`${name}\\(`, 'm'), `js/README.md: ${name}`);
        }
    });
});

describe('the package', () => {
    test('no Node.js module is reachable from the browser entry', async () => {
        const manifest = JSON.parse(await read('js/package.json.in'));
        const entry = manifest.exports['.'].browser;
        assert.equal(manifest.exports['.'].default, entry);
        const seen = new Set();
        const visit = async (file) => {
            if (seen.has(file)) {
                return;
            }
            seen.add(file);
            const text = await read(`js/${file}`);
            const specifiers = [...text.matchAll(/\b(?:import|export)\b[^'"]*?\bfrom\s*['"]([^'"]+)['"]|\bimport\s*\(\s*['"]([^'"]+)['"]/g)]
                .map((match) => match[1] ?? match[2]);
            assert.doesNotMatch(text, /['"]node:/, `${file} names a node: module`);
            for (const specifier of specifiers) {
                assert.ok(specifier.startsWith('./'), `${file} imports ${specifier}`);
                await visit(specifier.slice(2));
            }
        };
        await visit(entry.replace(/^\.\//, ''));
        assert.ok(seen.has('detmath.mjs'));
    });

    test("package.json's version is the project's and the module's", async () => {
        const project = /project\(detmath\s+VERSION\s+(\d+\.\d+\.\d+)/.exec(await read('CMakeLists.txt'))[1];
        const template = JSON.parse(await read('js/package.json.in'));
        assert.equal(template.version, '@PROJECT_VERSION@', 'the version is written by the build');
        const manifest = JSON.parse(await read('js/package.json'));
        assert.equal(manifest.version, project);
        assert.equal(dm.version(), project);
    });
});
