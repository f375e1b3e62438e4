// SPDX-License-Identifier: MIT
// The module's memory against a careless or hostile caller: numbers whose
// valueOf frees an array or grows the memory, arrays placed above 2 GiB,
// and the allocator growing the memory only by what it lacks. What is not
// touched of a large allocation costs the process nothing.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { load, signatures } from '../detmath-node.mjs';

const wasmPath = process.env.DETMATH_WASM;
const GiB = 2 ** 30;

// The parameters of a row of the table, as detmath.mjs reads it.
function parameters(name) {
    const list = /\(([^)]*)\)/.exec(signatures[name])[1].trim();
    return list === '' ? [] : list.split(',').map((part) => part.trim().split(/\s+/)[0]);
}

const kindOf = { V: 'vectors', M: 'matrices', Q: 'quats', F: 'floats' };
const floatsOf = { V: 4, M: 16, Q: 4, F: 1 };

// Arguments for name: arrays of four items (or one), every float 0.5, the
// count 4; make(type) gives each array.
function argumentsOf(name, make, number) {
    return parameters(name).map((type) => {
        if (type === 'f') {
            return number;
        }
        if (type === 'n' || type === 'n?') {
            return 4;
        }
        return make(type);
    });
}

const numberFunctions = Object.keys(signatures).filter((name) => parameters(name).includes('f'));

describe('numbers are converted before the arrays are checked', () => {
    test('there are functions with numbers to try', () => {
        assert.ok(numberFunctions.length >= 19, numberFunctions.join());
    });

    // The valueOf of a float argument frees the first array of the call and
    // puts a live array where it was: the call must throw before it writes,
    // and the live array and the allocator must be as they were.
    for (const name of numberFunctions.filter((n) => parameters(n).some((t) => /^[VMQF]/.test(t)))) {
        test(`${name}: a valueOf that frees an argument`, async () => {
            const dm = await load(wasmPath);
            let victim = null;
            const keep = [];
            const make = (type) => {
                const array = dm[kindOf[type[0]]](type.includes('[]') ? 4 : 1);
                array.floats.fill(1);
                keep.push(array);
                victim ??= array;
                return array;
            };
            let live = null;
            const hostile = {
                valueOf() {
                    if (live === null) {
                        const floats = victim.floats.length;
                        victim.free();
                        // Just smaller than the freed block: it takes its place.
                        live = dm.floats(Math.max(1, floats - 4));
                        live.bits.fill(0x12345678);
                    }
                    return 0.5;
                },
            };
            const args = argumentsOf(name, make, hostile);
            assert.throws(() => dm[name](...args), /freed/);
            assert.ok(live.bits.every((bits) => bits === 0x12345678), 'the live array is intact');
            // The allocator's blocks are sound: everything is released and
            // taken again whole.
            const more = Array.from({ length: 8 }, () => dm.vectors(16));
            more.forEach((array) => array.free());
            live.free();
            keep.filter((array) => array !== victim).forEach((array) => array.free());
        });
    }

    // A valueOf that grows the memory (which detaches every view) before
    // the call reads or writes anything: the same result as with a number.
    for (const name of numberFunctions) {
        test(`${name}: a valueOf that grows the memory`, async () => {
            const dm = await load(wasmPath);
            const results = [];
            for (const hostile of [false, true]) {
                const arrays = [];
                const make = (type) => {
                    const array = type.includes('[]')
                        ? dm[kindOf[type[0]]](4) : new Float32Array(floatsOf[type[0]]);
                    (array.floats ?? array).fill(0.25);
                    arrays.push(array);
                    return array;
                };
                const number = hostile ? { valueOf: () => (dm.floats(1 << 22), 0.5) } : 0.5;
                const returned = dm[name](...argumentsOf(name, make, number));
                results.push([returned, ...arrays.map((a) => Array.from(a.bits ?? a))]);
            }
            assert.deepEqual(results[1], results[0]);
        });
    }

    test('a count is never converted: an object is refused', () => {
        return load(wasmPath).then((dm) => {
            const vecs = dm.vectors(2);
            let called = false;
            const count = { valueOf: () => { called = true; return 2; } };
            assert.throws(() => dm.vector_scale_n(vecs, count, 2), TypeError);
            assert.equal(called, false);
        });
    });
});

describe('addresses above 2 GiB', () => {
    test('arrays that start and end there work as any other', async () => {
        const dm = await load(wasmPath);
        const low = dm.floats(1.5 * GiB / 4);
        const across = dm.floats(GiB / 4);  // from 1.5 GiB to 2.5 GiB
        assert.ok(across.byteOffset < 2 * GiB && across.byteOffset + GiB > 2 * GiB);
        const high = dm.vectors(2);
        const m = dm.matrices(1);
        for (const array of [high, m]) {
            assert.ok(array.byteOffset > 2 * GiB, `${array.byteOffset}`);
            assert.equal(array.byteOffset % 16, 0);
        }
        high.floats.set([1, 2, 3, 1, 4, 5, 6, 1]);
        dm.matrix_translation(m, 10, 20, 30);
        dm.vector_transform_n(high, 2, m);
        assert.deepEqual(Array.from(high.floats), [11, 22, 33, 1, 14, 25, 36, 1]);
        assert.equal(dm.vector_dot3(high, high), 11 * 11 + 22 * 22 + 33 * 33);
        // The end of the array across 2 GiB, written and read back.
        across.floats[across.length - 1] = 7;
        assert.equal(across.bits[across.length - 1], 0x40e00000);
        for (const array of [high, m, across, low]) {
            array.free();
        }
        // Freed, the memory is one block again from the bottom.
        const again = dm.floats(4);
        assert.ok(again.byteOffset < 2 * GiB);
    });

    test('one allocation larger than 2 GiB, and one too large for the memory', async () => {
        const dm = await load(wasmPath);
        const huge = dm.floats(2.5 * GiB / 4);
        assert.ok(huge.byteOffset > 0);
        assert.equal(huge.floats.length, 2.5 * GiB / 4);
        assert.throws(() => dm.floats(Math.round(0.4 * GiB)), /out of memory/);  // 1.6 GiB
        const small = dm.floats(4);
        assert.ok(small.byteOffset > 2.5 * GiB);
        huge.free();
        small.free();
        assert.throws(() => dm.floats(GiB), /out of memory|do not fit/);  // 4 GiB
    });
});

describe('the allocator grows the memory by what it lacks', () => {
    test('a free last block is used, and only the rest is asked for', async () => {
        const dm = await load(wasmPath);
        const first = dm.floats(1 << 18);  // 1 MiB
        const at = first.byteOffset;
        const end = at + (1 << 20);
        first.free();
        const wanted = dm.floats(1 << 19);  // 2 MiB: the free 1 MiB and 1 MiB more
        assert.equal(wanted.byteOffset, at);
        assert.ok(dm.memory.buffer.byteLength <= end + (1 << 20) + 65536,
                  `the memory grew to ${dm.memory.buffer.byteLength} bytes`);
        wanted.free();
    });

    test('a request that fits beside the free last block near 4 GiB', async () => {
        const dm = await load(wasmPath);
        const a = dm.floats(Math.round(0.475 * GiB));  // 1.9 GiB
        const b = dm.floats(Math.round(0.475 * GiB));
        const at = b.byteOffset;
        b.free();
        // 1.95 GiB: 0.05 GiB more than the free last block holds.
        const c = dm.floats(Math.round(0.4875 * GiB));
        assert.equal(c.byteOffset, at);
        c.free();
        a.free();
    });
});
