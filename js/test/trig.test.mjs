// SPDX-License-Identifier: MIT
// The trigonometry of <detmath/trig.h> through the module: known correctly
// rounded values bit for bit, the array forms against the scalar ones, and
// the argument checks they share with the other array operations.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { load } from '../detmath-node.mjs';

const dm = await load(process.env.DETMATH_WASM);

function bitsOf(value) {
    return new Uint32Array(new Float32Array([value]).buffer)[0];
}


// Inputs that span the reductions: zeros, tiny, ordinary, near pi/2, large,
// and the special values.
const inputs = [0, -0, 1e-30, 0.1, 0.5, 0.9, 1, -1, 1.5707964, 3.1415927, 100, -12345.678,
                3.4e38, Infinity, -Infinity, NaN];

function floatsOf(values) {
    const array = dm.floats(values.length);
    array.floats.set(values);
    return array;
}

describe('trig', () => {
    test('known values, bit for bit', () => {
        const cases = [
            [dm.trig_sin(0.5), 0x3ef57744],
            [dm.trig_cos(0.5), 0x3f60a940],
            [dm.trig_sin(Math.fround(0.1)), 0x3dcc7577],
            [dm.trig_cos(Math.fround(0.9)), 0x3f1f21d5],
            [dm.trig_sin(-0), 0x80000000],
            [dm.trig_cos(0), 0x3f800000],
            [dm.trig_atan2(0, -1), bitsOf(Math.PI)],
            [dm.trig_atan2(-0, -1), bitsOf(-Math.PI)],
            [dm.trig_acos(-1), bitsOf(Math.PI)],
            [dm.trig_asin(1), bitsOf(Math.PI / 2)],
            [dm.trig_atan(Infinity), bitsOf(Math.PI / 2)],
            [dm.trig_tan(0), 0],
        ];
        cases.forEach(([value, expected], i) => assert.equal(bitsOf(value), expected, `case ${i}`));
    });

    test('NaN for inputs outside the domain', () => {
        for (const value of [dm.trig_sin(Infinity), dm.trig_cos(NaN), dm.trig_asin(2),
                             dm.trig_acos(-1.5), dm.trig_tan(-Infinity)]) {
            assert.ok(Number.isNaN(value));
        }
    });

    test('sincos gives the bits of sin and cos', () => {
        const s = dm.floats(1);
        const c = dm.floats(1);
        for (const x of inputs) {
            dm.trig_sincos(x, s, c);
            assert.equal(s.bits[0], bitsOf(dm.trig_sin(x)), `sin ${x}`);
            assert.equal(c.bits[0], bitsOf(dm.trig_cos(x)), `cos ${x}`);
        }
        s.free();
        c.free();
    });

    test('the array forms equal the scalar ones, also in place', () => {
        const src = floatsOf(inputs);
        const sin = dm.floats(inputs.length);
        const cos = dm.floats(inputs.length);
        const expectedSin = inputs.map((x) => bitsOf(dm.trig_sin(x)));
        const expectedCos = inputs.map((x) => bitsOf(dm.trig_cos(x)));

        dm.trig_sin_n(sin, src);
        dm.trig_cos_n(cos, src);
        assert.deepEqual(Array.from(sin.bits), expectedSin);
        assert.deepEqual(Array.from(cos.bits), expectedCos);

        sin.bits.fill(0);
        cos.bits.fill(0);
        dm.trig_sincos_n(sin, cos, src);
        assert.deepEqual(Array.from(sin.bits), expectedSin);
        assert.deepEqual(Array.from(cos.bits), expectedCos);

        dm.trig_sin_n(src, src);
        assert.deepEqual(Array.from(src.bits), expectedSin);
        src.floats.set(inputs);
        dm.trig_sincos_n(sin, src, src);
        assert.deepEqual(Array.from(sin.bits), expectedSin);
        assert.deepEqual(Array.from(src.bits), expectedCos);
        [src, sin, cos].forEach((array) => array.free());
    });

    test('array forms check their arguments like the other operations', () => {
        const a = floatsOf([1, 2, 3]);
        const b = dm.floats(2);
        const v = dm.vectors(3);
        assert.throws(() => dm.trig_sin_n(a, b), RangeError);
        assert.throws(() => dm.trig_cos_n(a, a, 4), RangeError);
        assert.throws(() => dm.trig_sincos_n(a, a, b, 3), RangeError);
        assert.throws(() => dm.trig_sin_n(a, a, 1.5), TypeError);
        assert.throws(() => dm.trig_cos_n(v, v, 1), TypeError);
        assert.throws(() => dm.trig_sincos(1, v, v), TypeError);
        assert.throws(() => dm.trig_sincos(1, dm.floats(0), a), RangeError);
        dm.trig_sin_n(a, a, 0);
        dm.trig_sincos_n(a, a, a, -1);
        assert.deepEqual(Array.from(a.floats), [1, 2, 3]);
        [a, b, v].forEach((array) => array.free());
    });

    test('matrix_rotation_angles is matrix_rotation from sincos', () => {
        const angles = [0.5, -1.25, 3];
        const fromAngles = dm.matrices(1);
        const fromSines = dm.matrices(1);
        dm.matrix_rotation_angles(fromAngles, ...angles);
        const [sx, sy, sz] = angles.map((a) => dm.trig_sin(a));
        const [cx, cy, cz] = angles.map((a) => dm.trig_cos(a));
        dm.matrix_rotation(fromSines, sx, sy, sz, cx, cy, cz);
        assert.deepEqual(Array.from(fromAngles.bits), Array.from(fromSines.bits));
        assert.throws(() => dm.matrix_rotation_angles(dm.vectors(1), 0, 0, 0), TypeError);
        fromAngles.free();
        fromSines.free();
    });
});

