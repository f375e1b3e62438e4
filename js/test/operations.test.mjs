// SPDX-License-Identifier: MIT
// The single-item operations of the whole C API: plain Float32Arrays and
// the module's arrays give the same bits (NaN payloads included), results
// that are numbers come back as numbers, and the arrays take data in with
// from() and set(). The digest tests check every operation's bits on many
// inputs; the operations without a digest line are checked here.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { load } from '../detmath-node.mjs';

const dm = await load(process.env.DETMATH_WASM);

const bitsOf = (floats) => Array.from(new Uint32Array(floats.buffer, floats.byteOffset, floats.length));
const fromBits = (...bits) => new Float32Array(new Uint32Array(bits).buffer);

describe('plain Float32Arrays and the module arrays', () => {
    // Operands with a signalling NaN, a NaN with a payload, -0 and a
    // subnormal: copied in and out bit for bit.
    const odd = () => fromBits(0x7f800001, 0xffc12345, 0x80000000, 0x00000001);
    const ordinary = () => new Float32Array([0.5, -2, 3.25, 1]);
    const cases = [
        ['quat_conjugate', (r, a) => dm.quat_conjugate(r, a)],
        ['vector_normalize3', (r, a) => dm.vector_normalize3(r, a)],
        ['vector_cross3', (r, a, b) => dm.vector_cross3(r, a, b)],
        ['quat_multiply', (r, a, b) => dm.quat_multiply(r, a, b)],
        ['quat_rotate', (r, a, b) => dm.quat_rotate(r, a, b)],
        ['vector_lerp', (r, a, b) => dm.vector_lerp(r, a, b, 0.25)],
    ];
    for (const [name, call] of cases) {
        test(`${name}: the same bits either way`, () => {
            for (const inputs of [[odd(), ordinary()], [ordinary(), odd()], [ordinary(), ordinary()]]) {
                const plainResult = new Float32Array([9, 9, 9, 9]);
                call(plainResult, ...inputs);
                const kind = name.startsWith('quat') ? 'quats' : 'vectors';
                const arrays = inputs.map((input) => dm[name === 'quat_rotate' && input === inputs[1]
                    ? 'vectors' : kind].from(input));
                const result = dm[name === 'quat_rotate' ? 'vectors' : kind].from([9, 9, 9, 9]);
                call(result, ...arrays);
                assert.deepEqual(bitsOf(plainResult), Array.from(result.bits));
            }
        });
    }

    test('quat_conjugate keeps a NaN payload through a plain array', () => {
        const r = new Float32Array(4);
        dm.quat_conjugate(r, fromBits(0x7fa00001, 0, 0, 0x7fa00002));
        assert.deepEqual(bitsOf(r), [0xffa00001, 0x80000000, 0x80000000, 0x7fa00002]);
    });

    test('longer plain arrays: the first item only', () => {
        const m = new Float32Array(32).fill(7);
        dm.matrix_identity(m);
        assert.deepEqual(Array.from(m.subarray(0, 16)), [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]);
        assert.ok(m.subarray(16).every((x) => x === 7));
        assert.throws(() => dm.matrix_identity(new Float32Array(15)), RangeError);
        assert.throws(() => dm.vector_dot3([1, 2, 3, 4], [1, 2, 3, 4]), TypeError);
        assert.throws(() => dm.vector_dot3(new Float64Array(4), new Float32Array(4)), TypeError);
    });

    test('a view of the module memory is an operand too', () => {
        const vecs = dm.vectors.from([1, 2, 3, 0, 4, 5, 6, 0]);
        assert.equal(dm.vector_dot3(vecs.floats.subarray(0, 4), vecs.floats.subarray(4)), 32);
    });

    test('refused operations leave a plain destination as it was', () => {
        const r = new Float32Array([1, 2, 3, 4]);
        assert.equal(dm.vector_normalize3(r, new Float32Array(4)), 0);
        assert.deepEqual(Array.from(r), [1, 2, 3, 4]);
        const m = new Float32Array(16).fill(5);
        assert.equal(dm.matrix_inverse(m, new Float32Array(16)), 0);
        assert.ok(m.every((x) => x === 5));
        assert.equal(dm.matrix_look_at(m, new Float32Array(4), new Float32Array(4),
                                       new Float32Array([0, 1, 0, 0])), 0);
        assert.ok(m.every((x) => x === 5));
    });
});

describe('results that are numbers', () => {
    test('dot products, lengths, determinants and the refusals', () => {
        const a = new Float32Array([1, 2, 3, 4]);
        assert.equal(dm.vector_dot3(a, a), 14);
        assert.equal(dm.vector_dot4(a, a), 30);
        assert.equal(dm.vector_length3(new Float32Array([3, 4, 0, 9])), 5);
        const m = new Float32Array(16);
        dm.matrix_scaling(m, 2, 3, 4);
        assert.equal(dm.matrix_determinant(m), 24);
        assert.equal(dm.matrix_inverse(m, m), 1);
        assert.equal(m[0], 0.5);
    });

    test('the version and the kernel set as text', () => {
        assert.match(dm.version(), /^\d+\.\d+\.\d+$/);
        assert.equal(dm.detmath_version(), dm.version());
        if (process.env.DETMATH_VERSION !== undefined) {
            assert.equal(dm.version(), process.env.DETMATH_VERSION);
        }
        assert.equal(dm.linalg_kernels(), dm.kernels);
    });
});

describe('the operations without a digest line', () => {
    test('quat_from_axis_angle, quat_slerp and quat_to_matrix agree', () => {
        const q = new Float32Array(4);
        dm.quat_from_axis_angle(q, new Float32Array([0, 0, 1, 0]), Math.PI / 2);
        const s = dm.trig_sin(Math.fround(Math.PI / 2) * 0.5);
        const c = dm.trig_cos(Math.fround(Math.PI / 2) * 0.5);
        assert.deepEqual(Array.from(q), [0, 0, s, c]);
        // slerp halfway from the identity: a quarter turn's half.
        const half = new Float32Array(4);
        dm.quat_slerp(half, new Float32Array([0, 0, 0, 1]), q, 0.5);
        const expected = new Float32Array(4);
        dm.quat_from_axis_angle(expected, new Float32Array([0, 0, 1, 0]), Math.PI / 4);
        half.forEach((x, i) => assert.ok(Math.abs(x - expected[i]) < 1e-6, `${half} ${expected}`));
        // Its rotation turns x into y.
        const v = new Float32Array([1, 0, 0, 0]);
        dm.quat_rotate(v, q, v);
        assert.ok(Math.abs(v[0]) < 1e-6 && Math.abs(v[1] - 1) < 1e-6);
    });

    test('matrix_perspective as its header writes it', () => {
        const m = new Float32Array(16).fill(9);
        dm.matrix_perspective(m, Math.PI / 2, 2, 1, 3);
        const f = Math.fround(1 / dm.trig_tan(Math.fround(0.5 * Math.fround(Math.PI / 2))));
        assert.deepEqual(Array.from(m), [Math.fround(f / 2), 0, 0, 0, 0, f, 0, 0, 0, 0, -2, -1,
                                         0, 0, -3, 0]);
    });
});

describe('bringing data in: from() and set()', () => {
    test('from copies a Float32Array bit for bit, other arrays as numbers', () => {
        const source = fromBits(0x7f800001, 0x3f800000, 0x80000000, 0xffc00001);
        const vecs = dm.vectors.from(source);
        assert.equal(vecs.length, 1);
        assert.deepEqual(Array.from(vecs.bits), bitsOf(source));
        const ms = dm.matrices.from(Array.from({ length: 32 }, (_, i) => i));
        assert.equal(ms.length, 2);
        assert.equal(ms.floats[31], 31);
        assert.equal(dm.quats.from([0, 0, 0, 1]).floats[3], 1);
        assert.equal(dm.floats.from(new Float64Array([0.1])).floats[0], Math.fround(0.1));
        assert.throws(() => dm.vectors.from([1, 2, 3]), RangeError);
        assert.throws(() => dm.vectors.from(42), TypeError);
    });

    test('set copies in at an item offset, and refuses what does not fit', () => {
        const vecs = dm.vectors(3);
        vecs.floats.fill(0);
        vecs.set(new Float32Array([1, 2, 3, 4, 5, 6, 7, 8]), 1);
        assert.deepEqual(Array.from(vecs.floats), [0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8]);
        vecs.set([9, 9]);
        assert.deepEqual(Array.from(vecs.floats.subarray(0, 4)), [9, 9, 0, 0]);
        assert.throws(() => vecs.set(new Float32Array(12), 1), RangeError);
        assert.throws(() => vecs.set([1], 4), RangeError);
    });

    test('numbers are converted before anything is written', () => {
        const vecs = dm.vectors(1);
        vecs.floats.fill(1);
        const hostile = { valueOf: () => { vecs.free(); return 2; } };
        assert.throws(() => vecs.set([hostile, 2, 3, 4]), /freed/);
    });
});

test('from() copies a view of the module memory, also when the memory grows', async () => {
    const fresh = await load(process.env.DETMATH_WASM);
    const big = fresh.vectors(1 << 20);  // 16 MiB: a copy needs more memory
    big.floats.fill(3);
    big.floats[5] = 7;
    const before = fresh.memory.buffer.byteLength;
    const copy = fresh.vectors.from(big.floats);
    assert.ok(fresh.memory.buffer.byteLength > before, 'the memory grew');
    assert.equal(copy.length, big.length);
    assert.equal(copy.floats[5], 7);
    assert.equal(copy.floats[copy.floats.length - 1], 3);
    copy.free();
    big.free();
});
