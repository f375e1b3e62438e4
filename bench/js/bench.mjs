// SPDX-License-Identifier: MIT
// The JavaScript module's array operations against what a web developer uses
// today, gl-matrix over Float32Array, on the same data in Node.js:
//   vector_transform_n    against vec4.transformMat4 in a loop
//   matrix_multiply_by_n  against mat4.multiply in a loop
// at 256, 4096 and 65536 items. Prints a Markdown table of millions of items
// per second (medians of interleaved repetitions) and the ratios.
//
//   node bench.mjs [--wasm FILE]... [--repetitions N] [--min-time SECONDS]
//
// Each --wasm names a build of detmath.wasm to time (by default the wasm and
// wasm-scalar presets' builds, where they exist).
import { existsSync } from 'node:fs';
import { basename, dirname, resolve } from 'node:path';
import { parseArgs } from 'node:util';

import { mat4, vec4 } from 'gl-matrix';

import { load } from '../../js/detmath-node.mjs';

const { values: options } = parseArgs({
    options: {
        wasm: { type: 'string', multiple: true },
        repetitions: { type: 'string', default: '9' },
        'min-time': { type: 'string', default: '0.2' },
        sizes: { type: 'string', default: '256,4096,65536' },
    },
});
const repetitions = Number(options.repetitions);
const minTime = Number(options['min-time']);
const sizes = options.sizes.split(',').map(Number);

const defaultModules = ['wasm', 'wasm-scalar']
    .map((preset) => new URL(`../../build/${preset}/js/detmath.wasm`, import.meta.url))
    .filter((url) => existsSync(url));
const modulePaths = options.wasm ?? defaultModules.map((url) => url.pathname);
if (modulePaths.length === 0) {
    throw new Error('no detmath.wasm: build the wasm preset first, or name one with --wasm');
}

// A rotation about a fixed axis, so that applying it again and again, as the
// timing loops do, keeps every value an ordinary magnitude (no overflow, no
// subnormals, whose cost differs between the contenders' arithmetic).
function fillRotation(floats, angle) {
    const [s, c] = [Math.sin(angle), Math.cos(angle)];
    floats.set([c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]);
}

// Ordinary values in [-1, 1): the same for every contender.
function fillRandom(floats, seed) {
    let state = seed >>> 0;
    for (let i = 0; i < floats.length; ++i) {
        state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
        floats[i] = state / 2 ** 31 - 1;
    }
}

// Seconds per call of run(), measured over at least minTime seconds.
function timePerCall(run) {
    let calls = 1;
    for (;;) {
        const start = process.hrtime.bigint();
        for (let i = 0; i < calls; ++i) {
            run();
        }
        const seconds = Number(process.hrtime.bigint() - start) / 1e9;
        if (seconds >= minTime) {
            return seconds / calls;
        }
        calls *= seconds > 0 ? Math.min(10, Math.ceil((minTime * 1.2) / seconds)) : 10;
    }
}

function median(values) {
    const sorted = [...values].sort((a, b) => a - b);
    const middle = sorted.length >> 1;
    return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// Per size: functions that each run one pass over `size` items.
async function contenders(size) {
    const list = [];

    // gl-matrix: one view per item, made once, outside the timing.
    const glVectors = new Float32Array(size * 4);
    const glMatrices = new Float32Array(size * 16);
    const glM = new Float32Array(16);
    const glN = new Float32Array(16);
    fillRandom(glVectors, 1);
    fillRandom(glMatrices, 2);
    fillRotation(glM, 0.3);
    fillRotation(glN, 0.7);
    const vectorViews = Array.from({ length: size }, (_, i) => glVectors.subarray(i * 4, i * 4 + 4));
    const matrixViews = Array.from({ length: size }, (_, i) =>
        glMatrices.subarray(i * 16, i * 16 + 16));
    list.push({
        operation: 'transform',
        name: 'gl-matrix vec4.transformMat4',
        run() {
            for (let i = 0; i < size; ++i) {
                vec4.transformMat4(vectorViews[i], vectorViews[i], glM);
            }
        },
    });
    list.push({
        operation: 'transform',
        name: 'gl-matrix vec4.forEach(transformMat4)',
        run() {
            vec4.forEach(glVectors, 0, 0, 0, vec4.transformMat4, glM);
        },
    });
    list.push({
        operation: 'multiply',
        name: 'gl-matrix mat4.multiply',
        run() {
            for (let i = 0; i < size; ++i) {
                mat4.multiply(matrixViews[i], matrixViews[i], glN);
            }
        },
    });

    for (const path of modulePaths) {
        const dm = await load(path);
        // Named after the build directory: build/<preset>/js/detmath.wasm.
        const label = `detmath (${basename(dirname(dirname(resolve(path))))})`;
        const vecs = dm.vectors(size);
        const ms = dm.matrices(size);
        const m = dm.matrices(1);
        const n = dm.matrices(1);
        fillRandom(vecs.floats, 1);
        fillRandom(ms.floats, 2);
        fillRotation(m.floats, 0.3);
        fillRotation(n.floats, 0.7);
        list.push({
            operation: 'transform',
            name: `${label} vector_transform_n`,
            run() {
                dm.vector_transform_n(vecs, size, m);
            },
        });
        list.push({
            operation: 'multiply',
            name: `${label} matrix_multiply_by_n`,
            run() {
                dm.matrix_multiply_by_n(ms, size, n);
            },
        });
    }
    return list;
}

// Fisher-Yates with a fixed seed: the order of the contenders changes from
// one repetition to the next, the same way every run.
function shuffled(items, seed) {
    const result = [...items];
    let state = seed >>> 0;
    for (let i = result.length - 1; i > 0; --i) {
        state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
        const j = state % (i + 1);
        [result[i], result[j]] = [result[j], result[i]];
    }
    return result;
}

console.log(`Node.js ${process.version}, ${repetitions} repetitions of at least ${minTime} s each`);
console.log(`modules: ${modulePaths.join(', ')}\n`);
console.log('| operation | items | contender | M items/s | ÷ fastest gl-matrix |');
console.log('|---|---:|---|---:|---:|');
for (const size of sizes) {
    const list = await contenders(size);
    for (const contender of list) {
        contender.run();  // warm up, and let the engine compile it
        contender.samples = [];
    }
    for (let r = 0; r < repetitions; ++r) {
        for (const contender of shuffled(list, size * 31 + r)) {
            contender.samples.push(size / timePerCall(contender.run) / 1e6);
        }
    }
    for (const operation of ['transform', 'multiply']) {
        const mine = list.filter((c) => c.operation === operation);
        const baseline = Math.max(
            ...mine.filter((c) => c.name.startsWith('gl-matrix')).map((c) => median(c.samples)));
        for (const contender of mine) {
            const rate = median(contender.samples);
            console.log(`| ${operation} | ${size} | ${contender.name} | ${rate.toFixed(1)} | ` +
                        `${(rate / baseline).toFixed(2)}× |`);
        }
    }
}
