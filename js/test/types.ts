// SPDX-License-Identifier: MIT
// Compiled by tsc (tsconfig.json: Node.js's types without the DOM library;
// tsconfig.dom.json: the DOM library without Node.js's), never run: the
// types in detmath.d.ts accept what the module accepts and refuse what it
// refuses.
import { load, Bytes, Detmath, Floats, Matrices, Quats, Vectors } from 'detmath';

const dm: Detmath = await load();
await load(new URL('file:///detmath.wasm'));
await load(new Uint8Array(8));

const v: Vectors = dm.vectors(4);
const m: Matrices = dm.matrices(1);
const q: Quats = dm.quats.from([0, 0, 0, 1]);
const f: Floats = dm.floats(3);
const view: Float32Array = v.floats;
const bits: Uint32Array = m.bits;
const part: Vectors = v.subarray(1, 2);
const offset: number = part.byteOffset + part.length + view.length + bits.length;
const version: string = dm.version() + dm.kernels;
v.set(new Float32Array(4), 1);
m.set([1, 0, 0, 0]);

dm.matrix_identity(m);
dm.matrix_rotation(m, 0, 0, 0, 1, 1, offset);
dm.vector_add_n(v, part);
dm.vector_add3_n(v, v, v, 4);
dm.vector_transform_n(v, 4, m);
dm.matrix_multiply_by_n(m, 1, m);
const plain = new Float32Array(4);
const dot: number = dm.vector_dot3(plain, v);
dm.quat_multiply(q, q, new Float32Array([0, 0, 0, 1]));
dm.vector_transform(plain, plain, new Float32Array(16));
const normalized: number = dm.vector_normalize3(plain, plain) + dot;
dm.trig_sincos(0.5, f, new Float32Array(1));
dm.vector_dot3_n(f, v, v, normalized);
const ok: Bytes = dm.bytes(1);
const flags: Uint8Array = ok.bytes;
const inverted: number = dm.matrix_inverse_n(m, m, 1, ok) + dm.matrix_inverse_n(m, m, 1, null) +
    dm.matrix_inverse_n(m, m, 1) + flags[0];
dm.vector_madd_n(v, v, inverted);
dm.vector_clamp_n(v, 4, plain, part);
const fromMatrix: number = dm.quat_from_matrix(q, new Float32Array(16)) + dm.quat_dot(q, q);
dm.matrix_compose(m, plain, q, v);
dm.mathf_pow_n(f, f, f, dm.mathf_pow(2, 0.5) + dm.mathf_exp(1));
// @ts-expect-error: the flags are Bytes, not Floats
dm.matrix_inverse_n(m, m, 1, f);
// @ts-expect-error: Bytes have no floats
ok.floats.fill(fromMatrix);
f.free();
const memory: ArrayBuffer = dm.memory.buffer;
console.log(memory.byteLength, version);

// @ts-expect-error: a matrix where a vector array belongs
dm.vector_transform_n(m, 1, m);
// @ts-expect-error: the count comes before the matrix
dm.vector_transform_n(v, m, 4);
// @ts-expect-error: an array form takes the module's arrays only
dm.vector_add_n(plain, v);
// @ts-expect-error: arrays are made by the instance
new Vectors();
// @ts-expect-error: so are instances
new Detmath();
