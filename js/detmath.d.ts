// SPDX-License-Identifier: MIT
// Types of detmath.mjs: bit-exact single-precision vectors and matrices over
// the library's WebAssembly build.

/** What load() takes: a file path (Node.js), a URL, the module's bytes, a fetch Response, or a compiled module. */
export type ModuleSource = string | URL | ArrayBuffer | ArrayBufferView | Response | WebAssembly.Module;

export interface LoadOptions {
    /** The kernel set to use, as DETMATH_KERNELS names it natively: "scalar" or "wasm-simd128". */
    kernels?: string;
}

/** Loads the module (by default the detmath.wasm beside detmath.mjs) into a new instance with its own memory. */
export function load(source?: ModuleSource, options?: LoadOptions): Promise<Detmath>;

declare abstract class WasmArray<Self> {
    /** Floats per item: 4 for Vectors, 16 for Matrices, 1 for Floats. */
    static readonly floatsPerItem: number;
    /** The number of items. */
    readonly length: number;
    /** Where the first item starts in the module's memory, in bytes. Throws once freed. */
    readonly byteOffset: number;
    /** The instance whose memory holds the array. */
    readonly detmath: Detmath;
    /** The items' floats as a view of the module's memory; take it again after any allocation. */
    readonly floats: Float32Array;
    /** The same floats as bit patterns, for exact bits (NaN payloads included). */
    readonly bits: Uint32Array;
    /** Items begin to end (exclusive), sharing this array's memory; cannot be freed itself. */
    subarray(begin?: number, end?: number): Self;
    /** Releases the memory of an array made by vectors(), matrices() or floats(). */
    free(): void;
}

/** Vectors of four floats x, y, z, w (0 for a direction, 1 for a point). */
export class Vectors extends WasmArray<Vectors> {
    #private;
    private constructor();
}

/** 4x4 matrices of sixteen floats, column-major: floats 4i to 4i+3 are column i. */
export class Matrices extends WasmArray<Matrices> {
    #private;
    private constructor();
}

/** Single floats. */
export class Floats extends WasmArray<Floats> {
    #private;
    private constructor();
}

/** Quaternions of four floats x, y, z, w (w the real part). */
export class Quats extends WasmArray<Quats> {
    #private;
    private constructor();
}

/**
 * One instance of the library. Every operation's result is the same bits as the
 * native library gives; counts larger than an array throw RangeError, counts of
 * zero or less touch nothing, single-item operations use each array's first item.
 */
export class Detmath {
    private constructor();
    readonly memory: WebAssembly.Memory;
    /** The name of the kernel set in use: "wasm-simd128" or "scalar". */
    readonly kernels: string;

    vectors(count: number): Vectors;
    matrices(count: number): Matrices;
    floats(count: number): Floats;
    quats(count: number): Quats;

    /** dst[i] = src[i] + dst[i]. */
    vector_add_n(dst: Vectors, src: Vectors, count?: number): void;
    /** dst[i] = b[i] + a[i]; dst may be a or b. */
    vector_add3_n(dst: Vectors, a: Vectors, b: Vectors, count?: number): void;
    /** dst[i] = src[i] - dst[i]: the source minus the destination. */
    vector_sub_n(dst: Vectors, src: Vectors, count?: number): void;
    /** dst[i] = b[i] - a[i]: the third argument minus the second. */
    vector_sub3_n(dst: Vectors, a: Vectors, b: Vectors, count?: number): void;
    /** dst[0] = M * src[0] with M = m[0]; dst may be src. */
    vector_transform(dst: Vectors, src: Vectors, m: Matrices): void;
    /** vecs[i] = M * vecs[i] in place, M = m[0] as it was on entry. */
    vector_transform_n(vecs: Vectors, count: number, m: Matrices): void;
    /** m[0] = identity. */
    matrix_identity(m: Matrices): void;
    /** dst[0] = transpose(src[0]); dst must not overlap src. */
    matrix_transpose(dst: Matrices, src: Matrices): void;
    /** dst[0] = a[0] * b[0]; dst may be b but not a. */
    matrix_multiply(dst: Matrices, a: Matrices, b: Matrices): void;
    /** m[0] = m[0] * n[0]; n may be m. */
    matrix_multiply_by(m: Matrices, n: Matrices): void;
    /** ms[i] = ms[i] * n[0] for each i in turn, reading n afresh each time. */
    matrix_multiply_by_n(ms: Matrices, count: number, n: Matrices): void;
    /** m[0] = Rz * Ry * Rx from three sines and three cosines (each rounded to single precision). */
    matrix_rotation(m: Matrices, sx: number, sy: number, sz: number, cx: number, cy: number, cz: number): void;
    /** vecs[i] = s * vecs[i], every lane. */
    vector_scale_n(vecs: Vectors, count: number, s: number): void;
    /** dst[i] = (a.x*b.x + a.y*b.y) + a.z*b.z of a[i] and b[i]. */
    vector_dot3_n(dst: Floats, a: Vectors, b: Vectors, count?: number): void;
    /** dst[i] = the cross product of a[i] and b[i] (vector_cross3); dst may be a or b. */
    vector_cross3_n(dst: Vectors, a: Vectors, b: Vectors, count?: number): void;
    /** vecs[i] = normalize3(vecs[i]) where it can be (see the C header). */
    vector_normalize3_n(vecs: Vectors, count: number): void;
    /** vecs[i] = q[0] rotating vecs[i], in place. */
    quat_rotate_n(vecs: Vectors, count: number, q: Quats): void;

    /** sin x, x in radians (rounded to single precision first), correctly rounded; likewise below. */
    trig_sin(x: number): number;
    /** cos x, x in radians. */
    trig_cos(x: number): number;
    /** tan x, x in radians. */
    trig_tan(x: number): number;
    /** s[0] = trig_sin(x), c[0] = trig_cos(x). */
    trig_sincos(x: number, s: Floats, c: Floats): void;
    /** asin x in [-pi/2, pi/2] for x in [-1, 1]; NaN outside. */
    trig_asin(x: number): number;
    /** acos x in [0, pi] for x in [-1, 1]; NaN outside. */
    trig_acos(x: number): number;
    /** atan x in [-pi/2, pi/2]. */
    trig_atan(x: number): number;
    /** The angle of the point (x, y) from the positive x axis, in [-pi, pi]. */
    trig_atan2(y: number, x: number): number;
    /** dst[i] = trig_sin(src[i]); dst may be src. */
    trig_sin_n(dst: Floats, src: Floats, count?: number): void;
    /** dst[i] = trig_cos(src[i]); dst may be src. */
    trig_cos_n(dst: Floats, src: Floats, count?: number): void;
    /** s[i] = trig_sin(src[i]), c[i] = trig_cos(src[i]); s or c may be src. */
    trig_sincos_n(s: Floats, c: Floats, src: Floats, count?: number): void;
    /** m[0] = matrix_rotation from the angles ax, ay, az (sines and cosines by trig_sincos). */
    matrix_rotation_angles(m: Matrices, ax: number, ay: number, az: number): void;
}
