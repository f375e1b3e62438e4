// SPDX-License-Identifier: MIT
// Each operation of the module on the inputs of tests/linalg/digest_test.cpp,
// drawn and hashed the same way: the digest of one operation through one
// instance of the module. Node.js (digest.test.mjs) and a browser
// (browser.html) both run it.
import { Angles, Hash, Inputs, floatBits, seedOf, sizes } from './digest.mjs';

// The instance that the cases below call; digestOf sets it.
let dm = null;

function fillVectors(inputs, count) {
    const array = dm.vectors(count);
    inputs.fill(array.bits, 0, count * 4);
    return array;
}

function fillMatrices(inputs, count) {
    const array = dm.matrices(count);
    inputs.fill(array.bits, 0, count * 16);
    return array;
}

// Frees the arrays after hashing the results.
function hashOf(hash, result, ...arrays) {
    hash.add(result.bits);
    for (const array of new Set([result, ...arrays])) {
        array.free();
    }
}

function twoOperand(operation) {
    return (inputs, hash) => {
        const src = fillVectors(inputs, sizes.array);
        const dst = fillVectors(inputs, sizes.array);
        dm[operation](dst, src, sizes.array);
        hashOf(hash, dst, src);
    };
}

function threeOperand(operation) {
    return (inputs, hash) => {
        const a = fillVectors(inputs, sizes.array);
        const b = fillVectors(inputs, sizes.array);
        const dst = dm.vectors(sizes.array);
        dm[operation](dst, a, b, sizes.array);
        hashOf(hash, dst, a, b);
    };
}

// `times` calls of operate(inputs), which draws its operands, calls the
// operation and returns its result array first, then the others to free.
function calls(times, operate) {
    return (inputs, hash) => {
        for (let i = 0; i < times; ++i) {
            hashOf(hash, ...operate(inputs));
        }
    };
}

// array_count calls of a trig function of one argument, whose result
// comes back as a JavaScript number.
function trigCalls(operation) {
    return (inputs, hash) => {
        const angles = new Angles(inputs);
        for (let i = 0; i < sizes.array; ++i) {
            hash.add([floatBits(dm[operation](angles.next()))]);
        }
    };
}

// The same for a function of two arguments, drawn first, then second.
function trigCalls2(operation) {
    return (inputs, hash) => {
        const angles = new Angles(inputs);
        for (let i = 0; i < sizes.array; ++i) {
            const first = angles.next();
            const second = angles.next();
            hash.add([floatBits(dm[operation](first, second))]);
        }
    };
}

// dst = f(src) over one array of array_count arguments.
function trigArray(operation) {
    return (inputs, hash) => {
        const src = dm.floats(sizes.array);
        new Angles(inputs).fill(src.bits, 0, sizes.array);
        const dst = dm.floats(sizes.array);
        dm[operation](dst, src);
        hashOf(hash, dst, src);
    };
}

// One draw of a vector, a matrix, a quaternion or a float, as the native
// test draws them: bit patterns, into a Float32Array (a plain operand that
// the module copies in, bits and all).
function nextItem(inputs, floats) {
    const item = new Float32Array(floats);
    inputs.fill(new Uint32Array(item.buffer), 0, floats);
    return item;
}

const nextVector = (inputs) => nextItem(inputs, 4);
const nextMatrix = (inputs) => nextItem(inputs, 16);
const nextFloat = (inputs) => nextItem(inputs, 1)[0];

// A result that is a Float32Array or a number, into the hash.
function hashItem(hash, item) {
    hash.add(typeof item === 'number' ? [floatBits(item)] : new Uint32Array(item.buffer));
}

// An operation's int result (whether it could be done), as its bits.
function hashResult(hash, result) {
    hash.add([result >>> 0]);
}

// call_count calls of one(inputs, hash), each drawing its own operands.
function perCall(one) {
    return (inputs, hash) => {
        for (let i = 0; i < sizes.calls; ++i) {
            one(inputs, hash);
        }
    };
}

// Per call: vectors a, then b, and dst = operation(a, b), through plain
// Float32Arrays or through the module's arrays.
function pairPlain(operation) {
    return perCall((inputs, hash) => {
        const a = nextVector(inputs);
        const b = nextVector(inputs);
        const r = new Float32Array(4);
        dm[operation](r, a, b);
        hashItem(hash, r);
    });
}

function pairArrays(operation) {
    return perCall((inputs, hash) => {
        const a = fillVectors(inputs, 1);
        const b = fillVectors(inputs, 1);
        const r = dm.vectors(1);
        dm[operation](r, a, b);
        hashOf(hash, r, a, b);
    });
}

// Per call: vectors a, b, then a float t: dst = operation(a, b, t).
function pairAndFloat(operation) {
    return perCall((inputs, hash) => {
        const a = nextVector(inputs);
        const b = nextVector(inputs);
        const t = nextFloat(inputs);
        const r = new Float32Array(4);
        dm[operation](r, a, b, t);
        hashItem(hash, r);
    });
}

// The same order of draws as in tests/linalg/digest_test.cpp.
export const cases = {
    vector_add_n: twoOperand('vector_add_n'),
    vector_add3_n: threeOperand('vector_add3_n'),
    vector_sub_n: twoOperand('vector_sub_n'),
    vector_sub3_n: threeOperand('vector_sub3_n'),
    vector_transform: calls(sizes.calls, (inputs) => {
        const m = fillMatrices(inputs, 1);
        const v = fillVectors(inputs, 1);
        const r = dm.vectors(1);
        dm.vector_transform(r, v, m);
        return [r, m, v];
    }),
    vector_transform_n: calls(sizes.blocks, (inputs) => {
        const m = fillMatrices(inputs, 1);
        const vecs = fillVectors(inputs, sizes.vectorsPerBlock);
        dm.vector_transform_n(vecs, sizes.vectorsPerBlock, m);
        return [vecs, m];
    }),
    matrix_identity: calls(1, () => {
        const m = dm.matrices(1);
        dm.matrix_identity(m);
        return [m];
    }),
    matrix_transpose: calls(sizes.calls, (inputs) => {
        const m = fillMatrices(inputs, 1);
        const t = dm.matrices(1);
        dm.matrix_transpose(t, m);
        return [t, m];
    }),
    matrix_multiply: calls(sizes.calls, (inputs) => {
        const a = fillMatrices(inputs, 1);
        const b = fillMatrices(inputs, 1);
        const r = dm.matrices(1);
        dm.matrix_multiply(r, a, b);
        return [r, a, b];
    }),
    matrix_multiply_by: calls(sizes.calls, (inputs) => {
        const m = fillMatrices(inputs, 1);
        const n = fillMatrices(inputs, 1);
        dm.matrix_multiply_by(m, n);
        return [m, n];
    }),
    matrix_multiply_by_n: calls(sizes.blocks, (inputs) => {
        const n = fillMatrices(inputs, 1);
        const ms = fillMatrices(inputs, sizes.matricesPerBlock);
        dm.matrix_multiply_by_n(ms, sizes.matricesPerBlock, n);
        return [ms, n];
    }),
    // The sines and cosines go in as JavaScript numbers, which promise no
    // NaN bits; only sy's reach a result unchanged (negated). The draws give
    // sy a NaN twice, each the plain quiet pattern, whose bits V8 keeps.
    vector_scale_n: calls(1, (inputs) => {
        const vecs = fillVectors(inputs, sizes.array);
        const s = new Float32Array(1);
        inputs.fill(new Uint32Array(s.buffer), 0, 1);
        dm.vector_scale_n(vecs, sizes.array, s[0]);
        return [vecs];
    }),
    vector_dot3_n: calls(1, (inputs) => {
        const a = fillVectors(inputs, sizes.array);
        const b = fillVectors(inputs, sizes.array);
        const dots = dm.floats(sizes.array);
        dm.vector_dot3_n(dots, a, b);
        return [dots, a, b];
    }),
    vector_cross3_n: threeOperand('vector_cross3_n'),
    vector_normalize3_n: calls(1, (inputs) => {
        const vecs = fillVectors(inputs, sizes.array);
        dm.vector_normalize3_n(vecs, sizes.array);
        return [vecs];
    }),
    quat_rotate_n: calls(sizes.blocks, (inputs) => {
        const q = dm.quats(1);
        inputs.fill(q.bits, 0, 4);
        const vecs = fillVectors(inputs, sizes.vectorsPerBlock);
        dm.quat_rotate_n(vecs, sizes.vectorsPerBlock, q);
        return [vecs, q];
    }),
    matrix_rotation: calls(sizes.calls, (inputs) => {
        const args = new Float32Array(6);
        inputs.fill(new Uint32Array(args.buffer), 0, 6);
        const m = dm.matrices(1);
        dm.matrix_rotation(m, ...args);
        return [m];
    }),
    // The single-item operations, on plain Float32Arrays (copied through
    // the module's scratch area) and, for some, the module's own arrays.
    vector_dot3: perCall((inputs, hash) => {
        const a = nextVector(inputs);
        const b = nextVector(inputs);
        hashItem(hash, dm.vector_dot3(a, b));
    }),
    vector_dot4: perCall((inputs, hash) => {
        const a = nextVector(inputs);
        const b = nextVector(inputs);
        hashItem(hash, dm.vector_dot4(a, b));
    }),
    vector_cross3: perCall((inputs, hash) => {
        const a = fillVectors(inputs, 1);
        const b = fillVectors(inputs, 1);
        const r = dm.vectors(1);
        dm.vector_cross3(r, a, b);
        hashOf(hash, r, a, b);
    }),
    vector_length3: perCall((inputs, hash) => {
        hashItem(hash, dm.vector_length3(nextVector(inputs)));
    }),
    vector_normalize3: perCall((inputs, hash) => {
        const v = nextVector(inputs);
        const r = new Float32Array(4);
        hashResult(hash, dm.vector_normalize3(r, v));
        hashItem(hash, r);
    }),
    vector_lerp: pairAndFloat('vector_lerp'),
    matrix_determinant: perCall((inputs, hash) => {
        hashItem(hash, dm.matrix_determinant(nextMatrix(inputs)));
    }),
    matrix_inverse: perCall((inputs, hash) => {
        const m = fillMatrices(inputs, 1);
        const r = dm.matrices(1);
        r.bits.fill(0);
        hashResult(hash, dm.matrix_inverse(r, m));
        hashOf(hash, r, m);
    }),
    matrix_inverse_rigid: perCall((inputs, hash) => {
        const m = nextMatrix(inputs);
        const r = new Float32Array(16);
        dm.matrix_inverse_rigid(r, m);
        hashItem(hash, r);
    }),
    matrix_translation: perCall((inputs, hash) => {
        const v = nextVector(inputs);
        const r = new Float32Array(16);
        dm.matrix_translation(r, v[0], v[1], v[2]);
        hashItem(hash, r);
    }),
    matrix_scaling: perCall((inputs, hash) => {
        const v = nextVector(inputs);
        const r = new Float32Array(16);
        dm.matrix_scaling(r, v[0], v[1], v[2]);
        hashItem(hash, r);
    }),
    matrix_look_at: perCall((inputs, hash) => {
        const eye = nextVector(inputs);
        const target = nextVector(inputs);
        const up = nextVector(inputs);
        const r = new Float32Array(16);
        hashResult(hash, dm.matrix_look_at(r, eye, target, up));
        hashItem(hash, r);
    }),
    matrix_orthographic: perCall((inputs, hash) => {
        const args = nextItem(inputs, 6);
        const r = new Float32Array(16);
        dm.matrix_orthographic(r, ...args);
        hashItem(hash, r);
    }),
    quat_identity: calls(1, () => {
        const q = dm.quats(1);
        dm.quat_identity(q);
        return [q];
    }),
    quat_multiply: perCall((inputs, hash) => {
        const a = nextVector(inputs);
        const b = nextVector(inputs);
        const r = new Float32Array(4);
        dm.quat_multiply(r, a, b);
        hashItem(hash, r);
    }),
    quat_conjugate: perCall((inputs, hash) => {
        const q = nextVector(inputs);
        const r = new Float32Array(4);
        dm.quat_conjugate(r, q);
        hashItem(hash, r);
    }),
    quat_normalize: perCall((inputs, hash) => {
        const q = dm.quats(1);
        inputs.fill(q.bits, 0, 4);
        const r = new Float32Array(4);
        hashResult(hash, dm.quat_normalize(r, q));
        hashItem(hash, r);
        q.free();
    }),
    quat_rotate: perCall((inputs, hash) => {
        const q = nextVector(inputs);
        const v = nextVector(inputs);
        const r = new Float32Array(4);
        dm.quat_rotate(r, q, v);
        hashItem(hash, r);
    }),
    quat_to_matrix: perCall((inputs, hash) => {
        const q = nextVector(inputs);
        const r = dm.matrices(1);
        dm.quat_to_matrix(r, q);
        hashOf(hash, r);
    }),
    quat_nlerp: pairAndFloat('quat_nlerp'),
    trig_sin: trigCalls('trig_sin'),
    trig_cos: trigCalls('trig_cos'),
    trig_sincos: (inputs, hash) => {
        const angles = new Angles(inputs);
        const s = dm.floats(1);
        const c = dm.floats(1);
        for (let i = 0; i < sizes.array; ++i) {
            dm.trig_sincos(angles.next(), s, c);
            hash.add(s.bits);
            hash.add(c.bits);
        }
        s.free();
        c.free();
    },
    trig_tan: trigCalls('trig_tan'),
    trig_asin: trigCalls('trig_asin'),
    trig_acos: trigCalls('trig_acos'),
    trig_atan: trigCalls('trig_atan'),
    trig_atan2: trigCalls2('trig_atan2'),
    trig_sin_n: trigArray('trig_sin_n'),
    trig_cos_n: trigArray('trig_cos_n'),
    trig_sincos_n: (inputs, hash) => {
        const src = dm.floats(sizes.array);
        new Angles(inputs).fill(src.bits, 0, sizes.array);
        const s = dm.floats(sizes.array);
        const c = dm.floats(sizes.array);
        dm.trig_sincos_n(s, c, src);
        hash.add(s.bits);
        hashOf(hash, c, s, src);
    },
    // The exponentials, logarithms and powers, on the trigonometry's
    // arguments.
    mathf_exp: trigCalls('mathf_exp'),
    mathf_exp2: trigCalls('mathf_exp2'),
    mathf_exp10: trigCalls('mathf_exp10'),
    mathf_log: trigCalls('mathf_log'),
    mathf_log2: trigCalls('mathf_log2'),
    mathf_log10: trigCalls('mathf_log10'),
    mathf_cbrt: trigCalls('mathf_cbrt'),
    mathf_expm1: trigCalls('mathf_expm1'),
    mathf_tanh: trigCalls('mathf_tanh'),
    mathf_pow: trigCalls2('mathf_pow'),
    mathf_hypot: trigCalls2('mathf_hypot'),
    mathf_exp_n: trigArray('mathf_exp_n'),
    mathf_exp2_n: trigArray('mathf_exp2_n'),
    mathf_log_n: trigArray('mathf_log_n'),
    mathf_log2_n: trigArray('mathf_log2_n'),
    mathf_tanh_n: trigArray('mathf_tanh_n'),
    mathf_pow_n: (inputs, hash) => {
        const angles = new Angles(inputs);
        const x = dm.floats(sizes.array);
        const y = dm.floats(sizes.array);
        angles.fill(x.bits, 0, sizes.array);
        angles.fill(y.bits, 0, sizes.array);
        const dst = dm.floats(sizes.array);
        dm.mathf_pow_n(dst, x, y);
        hashOf(hash, dst, x, y);
    },
    matrix_rotation_angles: (inputs, hash) => {
        const angles = new Angles(inputs);
        const m = dm.matrices(1);
        for (let i = 0; i < sizes.calls; ++i) {
            const ax = angles.next();
            const ay = angles.next();
            const az = angles.next();
            dm.matrix_rotation_angles(m, ax, ay, az);
            hash.add(m.bits);
        }
        m.free();
    },
    // The conventional arithmetic, minimum and maximum: per call, the
    // operands in argument order.
    vector_add: pairPlain('vector_add'),
    vector_sub: pairArrays('vector_sub'),
    vector_scale: perCall((inputs, hash) => {
        const a = nextVector(inputs);
        const s = nextFloat(inputs);
        const r = new Float32Array(4);
        dm.vector_scale(r, a, s);
        hashItem(hash, r);
    }),
    vector_madd: pairAndFloat('vector_madd'),
    vector_min: pairPlain('vector_min'),
    vector_max: pairArrays('vector_max'),
    vector_distance3: perCall((inputs, hash) => {
        const a = nextVector(inputs);
        const b = nextVector(inputs);
        hashItem(hash, dm.vector_distance3(a, b));
    }),
    vector_madd_n: calls(1, (inputs) => {
        const dst = fillVectors(inputs, sizes.array);
        const b = fillVectors(inputs, sizes.array);
        dm.vector_madd_n(dst, b, nextFloat(inputs));
        return [dst, b];
    }),
    vector_offset_n: calls(1, (inputs) => {
        const vecs = fillVectors(inputs, sizes.array);
        const d = fillVectors(inputs, 1);
        dm.vector_offset_n(vecs, sizes.array, d);
        return [vecs, d];
    }),
    vector_min_n: threeOperand('vector_min_n'),
    vector_max_n: threeOperand('vector_max_n'),
    vector_clamp_n: calls(1, (inputs) => {
        const vecs = fillVectors(inputs, sizes.array);
        const lo = nextVector(inputs);
        const hi = nextVector(inputs);
        dm.vector_clamp_n(vecs, sizes.array, lo, hi);
        return [vecs];
    }),
    // call_count matrices into zeros: the count inverted, each flag as an
    // int result, then dst.
    matrix_inverse_n: (inputs, hash) => {
        const src = fillMatrices(inputs, sizes.calls);
        const dst = dm.matrices(sizes.calls);
        dst.bits.fill(0);
        const ok = dm.bytes(sizes.calls);
        hashResult(hash, dm.matrix_inverse_n(dst, src, sizes.calls, ok));
        for (const flag of ok.bytes) {
            hashResult(hash, flag);
        }
        ok.free();
        hashOf(hash, dst, src);
    },
    quat_from_angles: (inputs, hash) => {
        const angles = new Angles(inputs);
        const q = new Float32Array(4);
        for (let i = 0; i < sizes.calls; ++i) {
            const ax = angles.next();
            const ay = angles.next();
            const az = angles.next();
            dm.quat_from_angles(q, ax, ay, az);
            hashItem(hash, q);
        }
    },
    // Per call: q, normalised (left as (0, 0, 0, 1) where it cannot be) and
    // made a matrix by quat_to_matrix, then a matrix drawn whole; for each
    // the result, then the quaternion (zeros where refused).
    quat_from_matrix: perCall((inputs, hash) => {
        const q = nextVector(inputs);
        const unit = new Float32Array([0, 0, 0, 1]);
        dm.quat_normalize(unit, q);
        const rotation = new Float32Array(16);
        dm.quat_to_matrix(rotation, unit);
        const any = nextMatrix(inputs);
        for (const m of [rotation, any]) {
            const r = new Float32Array(4);
            hashResult(hash, dm.quat_from_matrix(r, m));
            hashItem(hash, r);
        }
    }),
    quat_inverse: perCall((inputs, hash) => {
        const q = nextVector(inputs);
        const r = new Float32Array(4);
        hashResult(hash, dm.quat_inverse(r, q));
        hashItem(hash, r);
    }),
    quat_dot: perCall((inputs, hash) => {
        const a = nextVector(inputs);
        const b = nextVector(inputs);
        hashItem(hash, dm.quat_dot(a, b));
    }),
    matrix_compose: perCall((inputs, hash) => {
        const t = nextVector(inputs);
        const r = nextVector(inputs);
        const s = nextVector(inputs);
        const m = new Float32Array(16);
        dm.matrix_compose(m, t, r, s);
        hashItem(hash, m);
    }),
};

// Where a JavaScript digest cannot be the checked-in one, and what it is
// instead. matrix_translation copies its float arguments' bits into the
// matrix, and its draws include the signalling NaN 0xFF88E2E3 as one x: a
// JavaScript number cannot carry a signalling NaN (the engine quiets it
// to 0xFFC8E2E3 on the way in), so that one result differs in one bit.
// Every other NaN the draws pass as a number is a quiet one, whose bits
// the engines tested keep.
export const throughNumbers = {
    matrix_translation: 'ac0c69fe07b4e38c',
};

// The digest of operation `name` through instance, as 16 hex digits.
export function digestOf(instance, name) {
    dm = instance;
    const hash = new Hash();
    cases[name](new Inputs(seedOf(name)), hash);
    return hash.hex();
}
