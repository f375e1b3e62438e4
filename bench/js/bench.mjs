// SPDX-License-Identifier: MIT
// The JavaScript module's array operations against what a web developer uses
// today, gl-matrix over Float32Array, on the same data in Node.js:
//   vector_transform_n    against vec4.transformMat4 in a loop
//   matrix_multiply_by_n  against mat4.multiply in a loop
// at 256, 4096 and 65536 items; and single calls, each contender calling
// one function on the same operands again and again:
//   vector_transform      against vec4.transformMat4
//   quat_multiply         against quat.multiply
//   vector_dot3           against vec3.dot
// with the module's own arrays and with plain Float32Arrays as operands.
// Prints Markdown tables of millions of items (or calls) per second
// (medians of interleaved repetitions) and the ratios.
//
//   node bench.mjs [--wasm FILE]... [--repetitions N] [--min-time SECONDS]
//
// Each --wasm names a build of detmath.wasm to time (by default the wasm and
// wasm-scalar presets' builds, where they exist).
import { existsSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { basename, dirname, resolve } from 'node:path';
import { parseArgs } from 'node:util';

import { mat4, quat, vec3, vec4 } from 'gl-matrix';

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

// The exports of the module at path, instantiated without detmath.mjs
// (with an empty environment).
async function rawExports(path) {
    let memory = null;
    const wasi = {
        environ_sizes_get(count, bytes) {
            new DataView(memory.buffer).setUint32(count, 0, true);
            new DataView(memory.buffer).setUint32(bytes, 0, true);
            return 0;
        },
        environ_get: () => 0,
        proc_exit(status) {
            throw new Error(`exit ${status}`);
        },
    };
    const { instance } = await WebAssembly.instantiate(await readFile(path),
                                                       { wasi_snapshot_preview1: wasi });
    memory = instance.exports.memory;
    instance.exports._initialize();
    return instance.exports;
}

// Single calls: functions that each make `calls` calls on one set of
// operands (a quarter turn about z and ordinary values), the result of a
// dot product summed so that it is used.
const calls = 256;
let sink = 0;

async function singleContenders() {
    const list = [];
    const v = new Float32Array([0.5, -0.25, 2, 1]);
    const w = new Float32Array([1.5, 0.75, -1, 0]);
    const m = new Float32Array(16);
    fillRotation(m, 0.3);
    const q = new Float32Array([0, 0, Math.SQRT1_2, Math.SQRT1_2]);
    const r = new Float32Array([Math.SQRT1_2, 0, 0, Math.SQRT1_2]);
    const out = new Float32Array(4);
    list.push({ operation: 'vector_transform', name: 'gl-matrix vec4.transformMat4', run() {
        for (let i = 0; i < calls; ++i) {
            vec4.transformMat4(out, v, m);
        }
    } });
    list.push({ operation: 'quat_multiply', name: 'gl-matrix quat.multiply', run() {
        for (let i = 0; i < calls; ++i) {
            quat.multiply(out, q, r);
        }
    } });
    list.push({ operation: 'vector_dot3', name: 'gl-matrix vec3.dot', run() {
        let sum = 0;
        for (let i = 0; i < calls; ++i) {
            sum += vec3.dot(v, w);
        }
        sink += sum;
    } });
    for (const path of modulePaths) {
        const dm = await load(path);
        const label = `detmath (${basename(dirname(dirname(resolve(path))))})`;
        // The floor: the module's exports called with addresses, by an
        // instance of its own, with no wrapper and no check.
        const raw = await rawExports(path);
        const at = raw.detmath_alloc(6 * 64);
        const rawCalls = { vector_transform: () => raw.vector_transform(at, at + 64, at + 128),
                           quat_multiply: () => raw.quat_multiply(at, at + 192, at + 256) };
        list.push({ operation: 'vector_transform', name: `${label} export, no wrapper`, run() {
            for (let i = 0; i < calls; ++i) {
                rawCalls.vector_transform();
            }
        } });
        list.push({ operation: 'quat_multiply', name: `${label} export, no wrapper`, run() {
            for (let i = 0; i < calls; ++i) {
                rawCalls.quat_multiply();
            }
        } });
        list.push({ operation: 'vector_dot3', name: `${label} export, no wrapper`, run() {
            let sum = 0;
            for (let i = 0; i < calls; ++i) {
                sum += raw.vector_dot3(at + 64, at + 128);
            }
            sink += sum;
        } });
        const [V, W, M, Q, R] = [dm.vectors.from(v), dm.vectors.from(w), dm.matrices.from(m),
                                 dm.quats.from(q), dm.quats.from(r)];
        const [O, P] = [dm.vectors(1), dm.quats(1)];
        list.push({ operation: 'vector_transform', name: `${label}, its arrays`, run() {
            for (let i = 0; i < calls; ++i) {
                dm.vector_transform(O, V, M);
            }
        } });
        list.push({ operation: 'vector_transform', name: `${label}, Float32Arrays`, run() {
            for (let i = 0; i < calls; ++i) {
                dm.vector_transform(out, v, m);
            }
        } });
        list.push({ operation: 'quat_multiply', name: `${label}, its arrays`, run() {
            for (let i = 0; i < calls; ++i) {
                dm.quat_multiply(P, Q, R);
            }
        } });
        list.push({ operation: 'quat_multiply', name: `${label}, Float32Arrays`, run() {
            for (let i = 0; i < calls; ++i) {
                dm.quat_multiply(out, q, r);
            }
        } });
        list.push({ operation: 'vector_dot3', name: `${label}, its arrays`, run() {
            let sum = 0;
            for (let i = 0; i < calls; ++i) {
                sum += dm.vector_dot3(V, W);
            }
            sink += sum;
        } });
        list.push({ operation: 'vector_dot3', name: `${label}, Float32Arrays`, run() {
            let sum = 0;
            for (let i = 0; i < calls; ++i) {
                sum += dm.vector_dot3(v, w);
            }
            sink += sum;
        } });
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
// Times every contender of list, `items` items a run, interleaved and
// shuffled, and prints a row each: per operation, against the fastest
// gl-matrix contender.
function measure(list, items, label, seed) {
    for (const contender of list) {
        contender.run();  // warm up, and let the engine compile it
        contender.samples = [];
    }
    for (let r = 0; r < repetitions; ++r) {
        for (const contender of shuffled(list, seed * 31 + r)) {
            contender.samples.push(items / timePerCall(contender.run) / 1e6);
        }
    }
    for (const operation of [...new Set(list.map((c) => c.operation))]) {
        const mine = list.filter((c) => c.operation === operation);
        const baseline = Math.max(
            ...mine.filter((c) => c.name.startsWith('gl-matrix')).map((c) => median(c.samples)));
        for (const contender of mine) {
            const rate = median(contender.samples);
            console.log(`| ${operation} | ${label} | ${contender.name} | ${rate.toFixed(1)} | ` +
                        `${(1000 / rate).toFixed(1)} | ${(rate / baseline).toFixed(2)}× |`);
        }
    }
}

console.log('| operation | items | contender | M items/s | ns per item | ÷ fastest gl-matrix |');
console.log('|---|---:|---|---:|---:|---:|');
for (const size of sizes) {
    measure(await contenders(size), size, size, size);
}
console.log('\n| single call | | contender | M calls/s | ns per call | ÷ gl-matrix |');
console.log('|---|---|---|---:|---:|---:|');
measure(await singleContenders(), calls, 'one', 7);
if (Number.isNaN(sink)) {
    console.log('(the dot products summed to NaN)');
}
