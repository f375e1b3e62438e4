// SPDX-License-Identifier: MIT
// The aliasings the headers forbid are refused with RangeError before
// anything is written; those they allow give the results they promise.
// Module arrays overlap only as whole items. A plain Float32Array is a
// copy: passed twice it is one item, under the header's rules; two that
// share memory are two items, each read before anything is written.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { load } from '../detmath-node.mjs';

const dm = await load(process.env.DETMATH_WASM);

function filled(array, first = 1) {
    const floats = array.floats ?? array;
    floats.forEach((_, i) => {
        floats[i] = first + i;
    });
    return array;
}

const snapshot = (array) => Array.from(array.bits ?? new Uint32Array(array.buffer, array.byteOffset, array.length));

describe('forbidden aliasings throw RangeError and write nothing', () => {
    const m = filled(dm.matrices(2));
    const plainM = filled(new Float32Array(16));
    const b = filled(dm.matrices(1), 5);
    const f = filled(dm.floats(8));
    const s = filled(dm.floats(8), 20);
    const v = filled(dm.vectors(1));
    // Each case: the call, and what it must leave as it is.
    const cases = {
        // linalg.h: "dst must not overlap src".
        'matrix_transpose(m, m)': [() => dm.matrix_transpose(m, m), m],
        'matrix_transpose(plain, the same plain)': [() => dm.matrix_transpose(plainM, plainM), plainM],
        // linalg.h: matrix_multiply's dst "must not be a".
        'matrix_multiply(m, m, b)': [() => dm.matrix_multiply(m, m, b), m],
        // trig.h: "dst may be src but must not otherwise overlap it".
        'trig_sin_n(f[1..], f)': [() => dm.trig_sin_n(f.subarray(1), f, 7), f],
        'trig_cos_n(f, f[1..])': [() => dm.trig_cos_n(f, f.subarray(1), 7), f],
        // trig.h: "s or c may be src, and the arrays must not otherwise overlap".
        'trig_sincos_n(s, s, f)': [() => dm.trig_sincos_n(s, s, f), s],
        'trig_sincos_n(s, c, s) with c a part of s':
            [() => dm.trig_sincos_n(s.subarray(0, 4), s.subarray(2, 6), f, 4), s],
        'trig_sincos_n(f[1..], s, f)': [() => dm.trig_sincos_n(f.subarray(1), s, f, 7), f],
        // mathf.h: "dst may be src but must not otherwise overlap it", and
        // mathf_pow_n's "dst may be x or y but must not otherwise overlap them".
        'mathf_exp_n(f[1..], f)': [() => dm.mathf_exp_n(f.subarray(1), f, 7), f],
        'mathf_tanh_n(f, f[1..])': [() => dm.mathf_tanh_n(f, f.subarray(1), 7), f],
        'mathf_pow_n(f, s, f[1..])': [() => dm.mathf_pow_n(f, s, f.subarray(1), 7), f],
        'mathf_pow_n(f[1..], f, s)': [() => dm.mathf_pow_n(f.subarray(1), f, s, 7), f],
        // A written item may be another only where the header says so.
        'quat_rotate(q, q, v): dst may be v, not q': [() => {
            const q = filled(new Float32Array(4));
            dm.quat_rotate(q, q, v);
        }, v],
        'trig_sincos(x, s, s)': [() => dm.trig_sincos(1, s, s), s],
        'trig_sincos(x, p, p) with a plain p': [() => dm.trig_sincos(1, plainM, plainM), plainM],
        'matrix_look_at(m, m, ...) with a plain m': [() => dm.matrix_look_at(plainM, plainM, v, v),
                                                     plainM],
    };
    for (const [name, [call, untouched]] of Object.entries(cases)) {
        test(name, () => {
            const before = snapshot(untouched);
            assert.throws(call, RangeError);
            assert.deepEqual(snapshot(untouched), before);
        });
    }
});

describe('allowed aliasings', () => {
    test('plain arrays are copies: views that overlap are separate items', () => {
        const buffer = filled(new Float32Array(24));
        const original = buffer.slice(0, 16);
        const expected = new Float32Array(16);
        dm.matrix_transpose(expected, original);
        dm.matrix_transpose(buffer.subarray(4, 20), buffer.subarray(0, 16));
        assert.deepEqual(buffer.subarray(4, 20), expected);

        const m = filled(dm.matrices(1));
        const b = filled(dm.matrices(1), 3);
        const copy = dm.matrices.from(m.floats);
        const product = dm.matrices(1);
        dm.matrix_multiply(product, copy, b);
        dm.matrix_multiply(m, m.floats.subarray(0, 16), b);
        assert.deepEqual(Array.from(m.bits), Array.from(product.bits));

        const v = filled(new Float32Array(8));
        const cross = new Float32Array(4);
        dm.vector_cross3(cross, v.slice(0, 4), v.slice(4));
        dm.vector_cross3(v.subarray(2, 6), v.subarray(0, 4), v.subarray(4));
        assert.deepEqual(v.subarray(2, 6), cross);
    });

    test('matrix_multiply into b, matrix_multiply_by(m, m), as into a distinct matrix', () => {
        const a = filled(dm.matrices(1), 0.5);
        const b = filled(dm.matrices(1), -3);
        const apart = dm.matrices(1);
        dm.matrix_multiply(apart, a, b);
        dm.matrix_multiply(b, a, b);
        assert.deepEqual(Array.from(b.bits), Array.from(apart.bits));
        dm.matrix_multiply(apart, a, a);
        dm.matrix_multiply_by(a, a);
        assert.deepEqual(Array.from(a.bits), Array.from(apart.bits));
    });

    test('dst the same as an operand, module arrays or plain ones', () => {
        const a = filled(new Float32Array(4));
        const b = filled(new Float32Array(4), 7);
        const expected = new Float32Array(4);
        dm.vector_cross3(expected, a, b);
        dm.vector_cross3(a, a, b);
        assert.deepEqual(a, expected);
        const q = filled(dm.quats(1));
        const r = dm.quats(1);
        dm.quat_multiply(r, q, q);
        dm.quat_multiply(q, q, q);
        assert.deepEqual(Array.from(q.bits), Array.from(r.bits));
    });

    test('a destination that is an operand gives what a distinct one does', () => {
        const v = (first) => filled(new Float32Array(4), first);
        const cases = {
            vector_add: [(d, a, b) => dm.vector_add(d, a, b), [v(1), v(-3)], [0, 1]],
            vector_sub: [(d, a, b) => dm.vector_sub(d, a, b), [v(1), v(-3)], [0, 1]],
            vector_scale: [(d, a) => dm.vector_scale(d, a, 0.375), [v(1)], [0]],
            vector_madd: [(d, a, b) => dm.vector_madd(d, a, b, -1.5), [v(1), v(0.5)], [0, 1]],
            vector_min: [(d, a, b) => dm.vector_min(d, a, b), [v(1), v(-3)], [0, 1]],
            vector_max: [(d, a, b) => dm.vector_max(d, a, b), [v(1), v(-3)], [0, 1]],
            quat_inverse: [(d, q) => dm.quat_inverse(d, q), [v(1)], [0]],
        };
        for (const [name, [call, operands, aliased]] of Object.entries(cases)) {
            const apart = new Float32Array(4);
            call(apart, ...operands.map((x) => x.slice()));
            for (const k of aliased) {
                const copies = operands.map((x) => x.slice());
                call(copies[k], ...copies);
                assert.deepEqual(copies[k], apart, `${name} into operand ${k}`);
            }
        }
    });

    test('quat_from_matrix into its matrix, matrix_compose over its operands', () => {
        const rotation = new Float32Array(16);
        dm.quat_to_matrix(rotation, new Float32Array([0, 0.6, 0, 0.8]));
        const q = new Float32Array(4);
        assert.equal(dm.quat_from_matrix(q, rotation), 1);
        const inPlace = rotation.slice();
        assert.equal(dm.quat_from_matrix(inPlace, inPlace), 1);
        assert.deepEqual(inPlace.subarray(0, 4), q);
        // m over t, r and s at once: all read before m is written.
        const all = filled(new Float32Array(16), 0.25);
        const expected = new Float32Array(16);
        dm.matrix_compose(expected, all.slice(0, 4), all.slice(0, 4), all.slice(0, 4));
        dm.matrix_compose(all, all, all, all);
        assert.deepEqual(all, expected);
        const ms = dm.matrices.from(all);
        const t = dm.vectors.from(all.subarray(12));
        dm.matrix_compose(expected, t, new Float32Array([0, 0, 0, 1]), t);
        dm.matrix_compose(ms, t, new Float32Array([0, 0, 0, 1]), t);
        assert.deepEqual(ms.floats, expected);
    });

    test('the new array forms in place, and their items read as they were', () => {
        // vector_offset_n and vector_clamp_n with their vectors inside the array.
        const vecs = filled(dm.vectors(3));
        const copy = dm.vectors.from(vecs.floats);
        const d = dm.vectors.from(vecs.floats.subarray(4, 8));
        dm.vector_offset_n(copy, 3, d);
        dm.vector_offset_n(vecs, 3, vecs.subarray(1));
        assert.deepEqual(Array.from(vecs.bits), Array.from(copy.bits));
        const lo = dm.vectors.from(vecs.floats.subarray(0, 4));
        const hi = dm.vectors.from(vecs.floats.subarray(8, 12));
        dm.vector_clamp_n(copy, 3, lo, hi);
        dm.vector_clamp_n(vecs, 3, vecs, vecs.subarray(2));
        assert.deepEqual(Array.from(vecs.bits), Array.from(copy.bits));
        // vector_min_n into a, matrix_inverse_n in place.
        const a = filled(dm.vectors(2));
        const b = filled(dm.vectors(2), -2);
        const into = dm.vectors(2);
        dm.vector_min_n(into, a, b);
        dm.vector_min_n(a, a, b);
        assert.deepEqual(Array.from(a.bits), Array.from(into.bits));
        const ms = dm.matrices(2);
        for (let i = 0; i < 2; ++i) {
            dm.quat_to_matrix(ms.subarray(i), new Float32Array([0, 0.6 * i, 0, 1 - 0.2 * i]));
        }
        const inverses = dm.matrices(2);
        assert.equal(dm.matrix_inverse_n(inverses, ms, 2), 2);
        assert.equal(dm.matrix_inverse_n(ms, ms, 2), 2);
        assert.deepEqual(Array.from(ms.bits), Array.from(inverses.bits));
    });

    test('the array forms in place, and overlapping at an offset', () => {
        const f = filled(dm.floats(8));
        const expected = Array.from(f.floats, (x) => dm.trig_sin(x));
        dm.trig_sin_n(f, f);
        assert.deepEqual(Array.from(f.floats), expected);
        // vector_add_n with dst one item past src: element by element in turn.
        const vecs = filled(dm.vectors(4));
        dm.vector_add_n(vecs.subarray(1), vecs.subarray(0, 3));
        const lanes = [1, 2, 3, 4];
        const want = [...lanes, ...lanes.map((x) => 2 * x + 4), ...lanes.map((x) => 3 * x + 12),
                      ...lanes.map((x) => 4 * x + 24)];
        assert.deepEqual(Array.from(vecs.floats), want);
    });
});
