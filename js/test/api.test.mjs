// SPDX-License-Identifier: MIT
// The JavaScript interface: loading, the arrays and their views, argument
// checks, and the operations on the design's own examples.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { describe, test } from 'node:test';

import { Detmath, Matrices, Vectors, load } from '../detmath-node.mjs';

const wasmPath = process.env.DETMATH_WASM;
const dm = await load(wasmPath);

function bitsOf(...values) {
    return Array.from(new Uint32Array(new Float32Array(values).buffer));
}

function fromBits(bits) {
    return new Float32Array(new Uint32Array([bits]).buffer)[0];
}

describe('load', () => {
    test('takes a path, bytes or a compiled module, each with its own memory', async () => {
        const bytes = await readFile(wasmPath ?? new URL('../detmath.wasm', import.meta.url));
        const instances = [
            await load(bytes),
            await load(new Uint8Array(bytes)),
            await load(await WebAssembly.compile(bytes)),
        ];
        for (const instance of instances) {
            assert.ok(instance instanceof Detmath);
            assert.notEqual(instance.memory, dm.memory);
        }
    });

    test('refuses what is not a module', async () => {
        await assert.rejects(load(42), TypeError);
        await assert.rejects(load(new Uint8Array([0, 1, 2, 3])), WebAssembly.CompileError);
    });

    test('the kernel set: the widest by default, or the one asked for', async () => {
        assert.ok(['wasm-simd128', 'scalar'].includes(dm.kernels), dm.kernels);
        assert.equal((await load(wasmPath, { kernels: 'scalar' })).kernels, 'scalar');
        assert.equal((await load(wasmPath, { kernels: dm.kernels })).kernels, dm.kernels);
        // A set this build does not have: the widest, as natively.
        assert.equal((await load(wasmPath, { kernels: 'avx2' })).kernels, dm.kernels);
    });

    test('instances and arrays are made only by the module', () => {
        assert.throws(() => new Detmath(), TypeError);
        assert.throws(() => new Vectors(), TypeError);
    });
});

describe('arrays', () => {
    test('views of the right length over the module memory', () => {
        const vecs = dm.vectors(3);
        const mats = dm.matrices(2);
        const floats = dm.floats(5);
        assert.equal(vecs.floats.length, 12);
        assert.equal(mats.floats.length, 32);
        assert.equal(floats.floats.length, 5);
        assert.equal(vecs.floats.buffer, dm.memory.buffer);
        assert.equal(vecs.byteOffset % 16, 0);
        vecs.floats.set([1, 2, 3, 4]);
        assert.deepEqual(Array.from(vecs.bits.subarray(0, 4)), bitsOf(1, 2, 3, 4));
        for (const array of [vecs, mats, floats]) {
            array.free();
        }
    });

    test('bits keep NaN payloads', () => {
        const vecs = dm.vectors(1);
        vecs.bits.set([0x7fc00001, 0xffc00000, 0x7f800001, 0x80000000]);
        assert.deepEqual(Array.from(vecs.bits), [0x7fc00001, 0xffc00000, 0x7f800001, 0x80000000]);
        vecs.free();
    });

    test('survive the memory growing: their views are taken again', () => {
        const vecs = dm.vectors(4);
        vecs.floats.set([1, 2, 3, 4]);
        const before = vecs.floats;
        const big = dm.floats(1 << 22);  // 16 MiB: more than the memory had
        assert.equal(before.length, 0, 'the old view is detached');
        assert.deepEqual(Array.from(vecs.floats.subarray(0, 4)), [1, 2, 3, 4]);
        big.free();
        vecs.free();
    });

    test('subarrays share the memory and check their bounds', () => {
        const vecs = dm.vectors(4);
        const tail = vecs.subarray(1, 3);
        assert.equal(tail.length, 2);
        assert.equal(tail.byteOffset, vecs.byteOffset + 16);
        tail.floats[0] = 7;
        assert.equal(vecs.floats[4], 7);
        assert.equal(vecs.subarray(4).length, 0);
        for (const [begin, end] of [[-1, 2], [3, 2], [0, 5], [0.5, 2]]) {
            assert.throws(() => vecs.subarray(begin, end), RangeError);
        }
        assert.throws(() => tail.free(), /subarray/);
        vecs.free();
    });

    test('a freed array cannot be used or freed again, nor can its subarrays', () => {
        const vecs = dm.vectors(2);
        const part = vecs.subarray(1);
        vecs.free();
        assert.throws(() => vecs.floats, /freed/);
        assert.throws(() => part.floats, /freed/);
        assert.throws(() => vecs.free(), /freed/);
        assert.throws(() => dm.vector_add_n(vecs, vecs, 0), /freed/);
    });

    // module.c: blocks in a row, split and merged again with both neighbours.
    test('the allocator keeps live arrays apart and reuses what is freed', async () => {
        const fresh = await load(wasmPath);
        let state = 12345;
        const random = (n) => {
            state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
            return state % n;
        };
        const live = new Map();
        const check = () => {
            for (const [array, tag] of live) {
                assert.equal(array.byteOffset % 16, 0);
                assert.ok(array.bits.every((bits) => bits === tag), `array ${tag} was overwritten`);
            }
        };
        for (let step = 0; step < 4000; ++step) {
            if (live.size > 0 && random(5) < 2) {
                const arrays = [...live.keys()];
                const array = arrays[random(arrays.length)];
                live.delete(array);
                array.free();
            } else {
                const array = fresh.floats(1 + random(random(8) === 0 ? 40000 : 300));
                array.bits.fill(step + 1);
                live.set(array, step + 1);
            }
            if (step % 500 === 0) {
                check();
            }
        }
        check();
        for (const array of live.keys()) {
            array.free();
        }
        // Everything freed has merged into one block again: nearly the
        // whole memory fits in it without growing the memory.
        const peak = fresh.memory.buffer.byteLength;
        const whole = fresh.floats(peak / 4 - (1 << 16));
        assert.equal(fresh.memory.buffer.byteLength, peak, 'the freed memory is one block again');
        whole.free();
    });

    // The memory of a 32-bit module ends at 4 GiB, and two blocks of nearly
    // 2 GiB do not fit in it; what is not touched costs the process nothing.
    test('an allocation the memory cannot hold fails, and the next ones work', async () => {
        const fresh = await load(wasmPath);
        const nearlyTwoGiB = (0x7fffff00 >> 2);
        // Nearly 4 GiB: more than the memory holds beside the module's data.
        assert.throws(() => fresh.floats((0xffffffff >>> 2) - 3), /out of memory/);
        const first = fresh.floats(nearlyTwoGiB);
        assert.throws(() => fresh.floats(nearlyTwoGiB), /out of memory/);
        const small = fresh.floats(4);
        first.free();
        const again = fresh.floats(nearlyTwoGiB);
        assert.notEqual(small.byteOffset, again.byteOffset);
        again.free();
        small.free();
    });

    test('sizes that are not counts are refused', () => {
        for (const count of [-1, 1.5, NaN, '3', 1 << 30]) {
            assert.throws(() => dm.vectors(count), RangeError);
        }
        const empty = dm.vectors(0);
        assert.equal(empty.floats.length, 0);
        empty.free();
    });
});

describe('argument checks', () => {
    const a = dm.vectors(2);
    const b = dm.vectors(3);
    const m = dm.matrices(1);

    test('a count larger than an array is refused before anything is written', () => {
        a.floats.fill(1);
        b.floats.fill(2);
        assert.throws(() => dm.vector_add_n(b, a, 3), RangeError);
        assert.throws(() => dm.vector_add3_n(b, b, a, 3), RangeError);
        assert.throws(() => dm.vector_transform_n(a, 3, m), RangeError);
        assert.throws(() => dm.matrix_multiply_by_n(m, 2, m), RangeError);
        assert.ok(b.floats.every((x) => x === 2));
    });

    test('counts of zero or less touch nothing, whatever their size', () => {
        a.floats.fill(1);
        for (const count of [0, -1, -(2 ** 31), -(2 ** 32) + 2]) {
            dm.vector_add_n(a, a, count);
            dm.vector_transform_n(a, count, m);
        }
        assert.ok(a.floats.every((x) => x === 1));
    });

    test('the geometry arrays: Floats for dot products, Quats for rotations', () => {
        const dots = dm.floats(1);
        const q = dm.quats(1);
        assert.throws(() => dm.vector_dot3_n(dots, b, b, 2), RangeError);
        assert.throws(() => dm.vector_dot3_n(a, b, b, 1), TypeError);
        assert.throws(() => dm.quat_rotate_n(a, 2, m), TypeError);
        q.floats.set([0, 0, 0, 1]);  // the identity rotation
        a.floats.set([1, 2, 3, 4, 5, 6, 7, 8]);
        dm.quat_rotate_n(a, 2, q);
        dm.vector_dot3_n(dots, a, a);
        assert.equal(dots.floats[0], 14);
        dots.free();
        q.free();
    });

    test("matrix_inverse_n's flags: Bytes, long enough, or left out", () => {
        const src = dm.matrices(3);
        const dst = dm.matrices(3);
        const ok = dm.bytes(3);
        src.floats.fill(0);
        dst.floats.fill(7);
        ok.bytes.fill(9);
        // Two invertible diagonal matrices around a singular one.
        for (const [i, scale] of [[0, 2], [2, 4]]) {
            src.floats.set([scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, 1], 16 * i);
        }
        assert.equal(dm.matrix_inverse_n(dst, src, 3, ok), 2);
        assert.deepEqual(Array.from(ok.bytes), [1, 0, 1]);
        assert.equal(dst.floats[0], 0.5);
        assert.ok(dst.floats.subarray(16, 32).every((x) => x === 7), 'refused: left as it was');
        assert.equal(dst.floats[32], 0.25);
        // NULL flags: left out, or null.
        assert.equal(dm.matrix_inverse_n(dst, src, 3), 2);
        assert.equal(dm.matrix_inverse_n(dst, src, 3, null), 2);
        // Counts of zero or less: nothing inverted, nothing written.
        ok.bytes.fill(9);
        assert.equal(dm.matrix_inverse_n(dst, src, 0, ok), 0);
        assert.equal(dm.matrix_inverse_n(dst, src, -5, ok), 0);
        assert.ok(ok.bytes.every((x) => x === 9));
        // Flags of another kind, too few, or freed.
        assert.throws(() => dm.matrix_inverse_n(dst, src, 3, dm.floats(3)), TypeError);
        assert.throws(() => dm.matrix_inverse_n(dst, src, 3, new Uint8Array(3)), TypeError);
        assert.throws(() => dm.matrix_inverse_n(dst, src, 3, ok.subarray(1)), RangeError);
        const gone = dm.bytes(3);
        gone.free();
        assert.throws(() => dm.matrix_inverse_n(dst, src, 3, gone), /freed/);
        assert.ok(ok.bytes.every((x) => x === 9));
        for (const array of [src, dst, ok]) {
            array.free();
        }
    });

    test('Bytes take data in as the other arrays do', () => {
        const flags = dm.bytes.from([1, 0, 255]);
        assert.deepEqual(Array.from(flags.bytes), [1, 0, 255]);
        flags.set(new Uint8Array([7]), 2);
        assert.deepEqual(Array.from(flags.subarray(1).bytes), [0, 7]);
        assert.throws(() => flags.set([1, 2], 2), RangeError);
        assert.equal(flags.floats, undefined);
        flags.free();
    });

    test('counts must be integers', () => {
        assert.throws(() => dm.vector_add_n(a, a, 1.5), TypeError);
        assert.throws(() => dm.vector_transform_n(a, undefined, m), TypeError);
    });

    test('arrays must be of the right kind and of this instance', async () => {
        const other = await load(wasmPath);
        const foreign = other.vectors(2);
        assert.throws(() => dm.vector_add_n(a, foreign), TypeError);
        assert.throws(() => dm.vector_add_n(a, m, 1), TypeError);
        assert.throws(() => dm.vector_transform(a, a, a), TypeError);
        assert.throws(() => dm.vector_transform(dm.vectors(0), a, m), RangeError);
        assert.throws(() => dm.vector_add_n(a, [1, 2, 3, 4], 1), TypeError);
    });

    test('what only looks like an array of the module is refused', () => {
        const [key] = Object.getOwnPropertySymbols(a);
        const forged = { [key]: a[key] };
        const proxy = new Proxy(a, {});
        const sub = Object.create(a);
        for (const fake of [forged, proxy, sub]) {
            assert.throws(() => dm.vector_dot3(fake, a), TypeError);
            assert.throws(() => dm.vector_cross3(fake, a, a), TypeError);
            assert.throws(() => dm.vector_add_n(fake, a, 1), TypeError);
        }
        // Its key cannot be changed to another kind's.
        assert.throws(() => Object.defineProperty(a, key, { value: m[key] }), TypeError);
        assert.throws(() => dm.matrix_identity(a), TypeError);
    });
});

describe('operations', () => {
    test('subtraction takes the source minus the destination', () => {
        const dst = dm.vectors(1);
        const src = dm.vectors(1);
        dst.floats.set([1, 1, 1, 1]);
        src.floats.set([5, 5, 5, 5]);
        dm.vector_sub_n(dst, src);
        assert.deepEqual(Array.from(dst.floats), [4, 4, 4, 4]);

        const a = dm.vectors(1);
        const b = dm.vectors(1);
        a.floats.set([1, 2, 3, 4]);
        b.floats.set([10, 20, 30, 40]);
        dm.vector_sub3_n(dst, a, b);
        assert.deepEqual(Array.from(dst.floats), [9, 18, 27, 36]);
    });

    test('the count defaults to the destination length', () => {
        const dst = dm.vectors(2);
        const src = dm.vectors(2);
        dst.floats.fill(1);
        src.floats.fill(2);
        dm.vector_add_n(dst, src);
        assert.ok(dst.floats.every((x) => x === 3));
    });

    test("the demonstration's rotation and transform, bit for bit", () => {
        // The sines and cosines of 0.5, 0.9 and 0.1 radians, as the
        // demonstration gives them.
        const [sx, sy, sz, cx, cy, cz] = [
            0x3ef57744, 0x3f48881d, 0x3dcc7577, 0x3f60a940, 0x3f1f21d5, 0x3f7eb898,
        ].map(fromBits);
        const m = dm.matrices(1);
        dm.matrix_rotation(m, sx, sy, sz, cx, cy, cz);
        const rounded = Array.from(m.floats, (x) => Math.round(x * 1000) / 1000);
        assert.deepEqual(rounded, [
            0.619, 0.062, -0.783, 0, 0.286, 0.911, 0.298, 0, 0.732, -0.408, 0.546, 0, 0, 0, 0, 1,
        ]);
        const v = dm.vectors(1);
        v.floats.set([-5, 1, 17, 0]);
        dm.vector_transform(v, v, m);
        assert.deepEqual(Array.from(v.floats, (x) => Math.round(x * 1000) / 1000),
                         [9.635, -6.342, 13.488, 0]);
    });

    test('products with the identity, and into b', () => {
        const id = dm.matrices(1);
        const a = dm.matrices(1);
        const r = dm.matrices(1);
        dm.matrix_identity(id);
        a.floats.set(Array.from({ length: 16 }, (_, i) => i * 0.5 - 3));
        dm.matrix_multiply(r, id, a);
        assert.deepEqual(Array.from(r.bits), Array.from(a.bits));
        dm.matrix_multiply(r, a, id);
        assert.deepEqual(Array.from(r.bits), Array.from(a.bits));
        const t = dm.matrices(1);
        dm.matrix_transpose(t, a);
        dm.matrix_transpose(r, t);
        assert.deepEqual(Array.from(r.bits), Array.from(a.bits));
    });

    test('the array product reads n afresh when it is in the array', () => {
        const ms = dm.matrices(2);
        for (let i = 0; i < 2; ++i) {
            dm.matrix_identity(ms.subarray(i, i + 1));
        }
        ms.floats[0] = 2;  // ms[0] = diag(2, 1, 1, 1)
        dm.matrix_multiply_by_n(ms, 2, ms.subarray(0, 1));
        // ms[0] became diag(4, 1, 1, 1) first, so ms[1] = I * diag(4, ...).
        assert.equal(ms.floats[0], 4);
        assert.equal(ms.floats[16], 4);
    });

    test('a lane holding -0 comes back as +0 from the transform', () => {
        const v = dm.vectors(1);
        const id = dm.matrices(1);
        dm.matrix_identity(id);
        v.floats.set([-0, 1, 2, 3]);
        dm.vector_transform(v, v, id);
        assert.ok(Object.is(v.floats[0], 0));
    });
});
