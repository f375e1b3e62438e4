// SPDX-License-Identifier: MIT
// Types of detmath.mjs (and detmath-node.mjs): bit-exact single-precision
// vectors, matrices, quaternions and trigonometry over the library's
// WebAssembly build. They need only the ES2022 library: the WebAssembly and
// fetch types are those of the environment where it declares them (the DOM
// library, or Node.js's types for Response).

type Global = typeof globalThis;
/** WebAssembly.Module where the environment declares it. */
type WasmModule = Global extends { WebAssembly: { Module: { prototype: infer M } } } ? M : object;
/** WebAssembly.Memory where the environment declares it. */
type WasmMemory = Global extends { WebAssembly: { Memory: { prototype: infer M } } }
    ? M : { readonly buffer: ArrayBuffer; grow(delta: number): number };
/** A fetch Response where the environment declares it. */
type FetchResponse = Global extends { Response: { prototype: infer R } } ? R : never;

/** What load() takes: a URL, the module's bytes, a fetch Response, a compiled module, or (Node.js) a file path. */
export type ModuleSource = string | URL | ArrayBuffer | ArrayBufferView | FetchResponse | WasmModule;

export interface LoadOptions {
    /** The kernel set to use, as DETMATH_KERNELS names it natively: "scalar" or "wasm-simd128". */
    kernels?: string;
}

/** Loads the module (by default the detmath.wasm beside detmath.mjs) into a new instance with its own memory. */
export function load(source?: ModuleSource, options?: LoadOptions): Promise<Detmath>;

/** Each function's C name and its signature in the notation of js/README.md. */
export const signatures: Readonly<Record<string, string>>;

declare abstract class WasmArray<Self> {
    /** The number of items. */
    readonly length: number;
    /** Where the first item starts in the module's memory, in bytes. Throws once freed. */
    readonly byteOffset: number;
    /** The instance whose memory holds the array. */
    readonly detmath: Detmath;
    /**
     * Copies source in from item `offset` on with one TypedArray set: a
     * Float32Array's bits as they are, other arrays' numbers converted.
     */
    set(source: ArrayLike<number>, offset?: number): void;
    /** Items begin to end (exclusive), sharing this array's memory; cannot be freed itself. */
    subarray(begin?: number, end?: number): Self;
    /** Releases the memory of an array made by vectors(), matrices(), quats(), floats() or bytes(). */
    free(): void;
}

declare abstract class FloatArray<Self> extends WasmArray<Self> {
    /** Floats per item: 4 for Vectors and Quats, 16 for Matrices, 1 for Floats. */
    static readonly floatsPerItem: number;
    /** The items' floats as a view of the module's memory; take it again after any allocation. */
    readonly floats: Float32Array;
    /** The same floats as bit patterns, for exact bits (NaN payloads included). */
    readonly bits: Uint32Array;
}

/** Vectors of four floats x, y, z, w (0 for a direction, 1 for a point). */
export class Vectors extends FloatArray<Vectors> {
    #private;
    private constructor();
}

/** 4x4 matrices of sixteen floats, column-major: floats 4i to 4i+3 are column i. */
export class Matrices extends FloatArray<Matrices> {
    #private;
    private constructor();
}

/** Quaternions of four floats x, y, z, w (w the real part). */
export class Quats extends FloatArray<Quats> {
    #private;
    private constructor();
}

/** Single floats. */
export class Floats extends FloatArray<Floats> {
    #private;
    private constructor();
}

/** Bytes (C's unsigned char), as the flags of matrix_inverse_n. */
export class Bytes extends WasmArray<Bytes> {
    #private;
    private constructor();
    /** The bytes as a view of the module's memory; take it again after any allocation. */
    readonly bytes: Uint8Array;
}

/** Makes arrays of one kind: maker(count), or maker.from(source) holding a copy of source. */
export interface ArrayMaker<A> {
    /** count items, contents unspecified. */
    (count: number): A;
    /** As many items as source holds elements for, copied in with one set (bits kept for a Float32Array). */
    from(source: ArrayLike<number>): A;
}

/**
 * One item of a single-item operation: the first item of the module's
 * array, or a plain Float32Array (its first 4, 16 or 1 floats), which is
 * copied into the module and, when written, back.
 */
export type Vector = Vectors | Float32Array;
export type Matrix = Matrices | Float32Array;
export type Quat = Quats | Float32Array;
export type Float = Floats | Float32Array;

/**
 * One instance of the library. Every operation's result is the same bits as the
 * native library gives; counts larger than an array throw RangeError, counts of
 * zero or less touch nothing, single-item operations use each array's first item,
 * and aliasings that the C headers forbid throw RangeError before anything is
 * written. Float arguments are numbers, rounded to single precision first.
 */
export class Detmath {
    private constructor();
    readonly memory: WasmMemory;
    /** The name of the kernel set in use: "wasm-simd128" or "scalar". */
    readonly kernels: string;
    /** The library's version, "major.minor.patch". */
    version(): string;

    readonly vectors: ArrayMaker<Vectors>;
    readonly matrices: ArrayMaker<Matrices>;
    readonly quats: ArrayMaker<Quats>;
    readonly floats: ArrayMaker<Floats>;
    readonly bytes: ArrayMaker<Bytes>;

    // <detmath/linalg.h>
    /** dst[i] = src[i] + dst[i]. */
    vector_add_n(dst: Vectors, src: Vectors, count?: number): void;
    /** dst[i] = b[i] + a[i]; dst may be a or b. */
    vector_add3_n(dst: Vectors, a: Vectors, b: Vectors, count?: number): void;
    /** dst[i] = src[i] - dst[i]: the source minus the destination. */
    vector_sub_n(dst: Vectors, src: Vectors, count?: number): void;
    /** dst[i] = b[i] - a[i]: the third argument minus the second. */
    vector_sub3_n(dst: Vectors, a: Vectors, b: Vectors, count?: number): void;
    /** dst = M * src; dst may be src. */
    vector_transform(dst: Vector, src: Vector, m: Matrix): void;
    /** vecs[i] = M * vecs[i] in place, M as it was on entry. */
    vector_transform_n(vecs: Vectors, count: number, m: Matrix): void;
    /** m = identity. */
    matrix_identity(m: Matrix): void;
    /** dst = transpose(src); dst must not overlap src. */
    matrix_transpose(dst: Matrix, src: Matrix): void;
    /** dst = a * b; dst may be b but not a. */
    matrix_multiply(dst: Matrix, a: Matrix, b: Matrix): void;
    /** m = m * n; n may be m. */
    matrix_multiply_by(m: Matrix, n: Matrix): void;
    /** ms[i] = ms[i] * n for each i in turn, reading n afresh each time. */
    matrix_multiply_by_n(ms: Matrices, count: number, n: Matrix): void;
    /** m = Rz * Ry * Rx from three sines and three cosines. */
    matrix_rotation(m: Matrix, sx: number, sy: number, sz: number, cx: number, cy: number, cz: number): void;
    /** (a.x*b.x + a.y*b.y) + a.z*b.z. */
    vector_dot3(a: Vector, b: Vector): number;
    /** ((a.x*b.x + a.y*b.y) + a.z*b.z) + a.w*b.w. */
    vector_dot4(a: Vector, b: Vector): number;
    /** dst = a x b, w = +0; dst may be a or b. */
    vector_cross3(dst: Vector, a: Vector, b: Vector): void;
    /** sqrt(dot3(v, v)). */
    vector_length3(v: Vector): number;
    /** dst = v / length3(v), w kept: 1; or 0 with dst as it was. dst may be v. */
    vector_normalize3(dst: Vector, v: Vector): number;
    /** dst = a + t * (b - a), every lane; dst may be a or b. */
    vector_lerp(dst: Vector, a: Vector, b: Vector, t: number): void;
    /** vecs[i] = vecs[i] * s, every lane. */
    vector_scale_n(vecs: Vectors, count: number, s: number): void;
    /** dst[i] = dot3(a[i], b[i]). */
    vector_dot3_n(dst: Floats, a: Vectors, b: Vectors, count?: number): void;
    /** dst[i] = a[i] x b[i]; dst may be a or b. */
    vector_cross3_n(dst: Vectors, a: Vectors, b: Vectors, count?: number): void;
    /** vecs[i] = normalize3(vecs[i]) where it can be. */
    vector_normalize3_n(vecs: Vectors, count: number): void;
    /** det(m). */
    matrix_determinant(m: Matrix): number;
    /** dst = inverse(m): 1; or 0 with dst as it was. dst may be m. */
    matrix_inverse(dst: Matrix, m: Matrix): number;
    /** dst = the inverse of a rotation and translation; dst may be m. */
    matrix_inverse_rigid(dst: Matrix, m: Matrix): void;
    /** m = translation by (x, y, z). */
    matrix_translation(m: Matrix, x: number, y: number, z: number): void;
    /** m = scaling by (x, y, z). */
    matrix_scaling(m: Matrix, x: number, y: number, z: number): void;
    /** m = the view matrix of a camera at eye looking at target: 1; or 0 with m as it was. */
    matrix_look_at(m: Matrix, eye: Vector, target: Vector, up: Vector): number;
    /** m = the perspective projection. */
    matrix_perspective(m: Matrix, fovy: number, aspect: number, z_near: number, z_far: number): void;
    /** m = the orthographic projection. */
    matrix_orthographic(m: Matrix, left: number, right: number, bottom: number, top: number,
                        z_near: number, z_far: number): void;
    /** dst = a + b. */
    vector_add(dst: Vector, a: Vector, b: Vector): void;
    /** dst = a - b. */
    vector_sub(dst: Vector, a: Vector, b: Vector): void;
    /** dst = a * s, every lane; dst may be a. */
    vector_scale(dst: Vector, a: Vector, s: number): void;
    /** dst = a + (b * s), never fused; dst may be a or b. */
    vector_madd(dst: Vector, a: Vector, b: Vector, s: number): void;
    /** dst = the lane by lane minimum (-0 below +0, a NaN lane gives NaN); dst may be a or b. */
    vector_min(dst: Vector, a: Vector, b: Vector): void;
    /** dst = the lane by lane maximum (-0 below +0, a NaN lane gives NaN); dst may be a or b. */
    vector_max(dst: Vector, a: Vector, b: Vector): void;
    /** length3(a - b). */
    vector_distance3(a: Vector, b: Vector): number;
    /** dst[i] = dst[i] + (b[i] * s). */
    vector_madd_n(dst: Vectors, b: Vectors, s: number, count?: number): void;
    /** vecs[i] = vecs[i] + d, d as it was on entry. */
    vector_offset_n(vecs: Vectors, count: number, d: Vector): void;
    /** dst[i] = vector_min of a[i] and b[i]; dst may be a or b. */
    vector_min_n(dst: Vectors, a: Vectors, b: Vectors, count?: number): void;
    /** dst[i] = vector_max of a[i] and b[i]; dst may be a or b. */
    vector_max_n(dst: Vectors, a: Vectors, b: Vectors, count?: number): void;
    /** vecs[i] = min(max(vecs[i], lo), hi), lo and hi as they were on entry. */
    vector_clamp_n(vecs: Vectors, count: number, lo: Vector, hi: Vector): void;
    /**
     * dst[i] = inverse(src[i]) where it can be, dst[i] as it was elsewhere:
     * the number inverted. ok[i] (when given) is 1 or 0; it must not overlap
     * dst or src. dst may be src.
     */
    matrix_inverse_n(dst: Matrices, src: Matrices, count: number, ok?: Bytes | null): number;
    /** The kernel set in use, as kernels. */
    linalg_kernels(): string;

    // <detmath/quat.h>
    /** q = (0, 0, 0, 1). */
    quat_identity(q: Quat): void;
    /** q = the rotation by angle (radians) about a unit axis. */
    quat_from_axis_angle(q: Quat, axis: Vector, angle: number): void;
    /** dst = a * b, the rotation b and then a; dst may be a or b. */
    quat_multiply(dst: Quat, a: Quat, b: Quat): void;
    /** dst = (-x, -y, -z, w); dst may be q. */
    quat_conjugate(dst: Quat, q: Quat): void;
    /** dst = q / |q|: 1; or 0 with dst as it was. dst may be q. */
    quat_normalize(dst: Quat, q: Quat): number;
    /** dst = v rotated by q; dst may be v. */
    quat_rotate(dst: Vector, q: Quat, v: Vector): void;
    /** vecs[i] = vecs[i] rotated by q, in place. */
    quat_rotate_n(vecs: Vectors, count: number, q: Quat): void;
    /** m = the rotation matrix of q. */
    quat_to_matrix(m: Matrix, q: Quat): void;
    /** dst = normalised lerp from a to b along the shorter arc; dst may be a or b. */
    quat_nlerp(dst: Quat, a: Quat, b: Quat, t: number): void;
    /** dst = spherical interpolation from a to b along the shorter arc; dst may be a or b. */
    quat_slerp(dst: Quat, a: Quat, b: Quat, t: number): void;
    /** q = the rotation of matrix_rotation_angles(ax, ay, az). */
    quat_from_angles(q: Quat, ax: number, ay: number, az: number): void;
    /** q = the rotation that m holds: 1; or 0 with q as it was when m is no rotation. q may lie in m. */
    quat_from_matrix(q: Quat, m: Matrix): number;
    /** dst = q* / |q|^2: 1; or 0 with dst as it was. dst may be q. */
    quat_inverse(dst: Quat, q: Quat): number;
    /** ((a.x*b.x + a.y*b.y) + a.z*b.z) + a.w*b.w. */
    quat_dot(a: Quat, b: Quat): number;
    /** m = T * R * S: scaled by s, rotated by r, moved by t; m may overlap t, r or s. */
    matrix_compose(m: Matrix, t: Vector, r: Quat, s: Vector): void;

    // <detmath/trig.h>
    /** sin x, x in radians, correctly rounded; likewise below. */
    trig_sin(x: number): number;
    /** cos x, x in radians. */
    trig_cos(x: number): number;
    /** tan x, x in radians. */
    trig_tan(x: number): number;
    /** s = trig_sin(x), c = trig_cos(x). */
    trig_sincos(x: number, s: Float, c: Float): void;
    /** asin x in [-pi/2, pi/2] for x in [-1, 1]; NaN outside. */
    trig_asin(x: number): number;
    /** acos x in [0, pi] for x in [-1, 1]; NaN outside. */
    trig_acos(x: number): number;
    /** atan x in [-pi/2, pi/2]. */
    trig_atan(x: number): number;
    /** The angle of the point (x, y) from the positive x axis, in [-pi, pi]. */
    trig_atan2(y: number, x: number): number;
    /** dst[i] = trig_sin(src[i]); dst may be src, not otherwise overlap it. */
    trig_sin_n(dst: Floats, src: Floats, count?: number): void;
    /** dst[i] = trig_cos(src[i]); dst may be src, not otherwise overlap it. */
    trig_cos_n(dst: Floats, src: Floats, count?: number): void;
    /** s[i] = trig_sin(src[i]), c[i] = trig_cos(src[i]); s or c may be src. */
    trig_sincos_n(s: Floats, c: Floats, src: Floats, count?: number): void;
    /** m = matrix_rotation from the angles ax, ay, az (sines and cosines by trig_sincos). */
    matrix_rotation_angles(m: Matrix, ax: number, ay: number, az: number): void;

    // <detmath/mathf.h>
    /** E^x, correctly rounded. */
    mathf_exp(x: number): number;
    /** 2^x, correctly rounded. */
    mathf_exp2(x: number): number;
    /** 10^x, correctly rounded. */
    mathf_exp10(x: number): number;
    /** Ln x: -inf at +-0, NaN below 0, correctly rounded. */
    mathf_log(x: number): number;
    /** Log2 x: -inf at +-0, NaN below 0, correctly rounded. */
    mathf_log2(x: number): number;
    /** Log10 x: -inf at +-0, NaN below 0, correctly rounded. */
    mathf_log10(x: number): number;
    /** The real cube root, of either sign, correctly rounded. */
    mathf_cbrt(x: number): number;
    /** E^x - 1, accurate near 0, correctly rounded. */
    mathf_expm1(x: number): number;
    /** Tanh x, in [-1, 1], correctly rounded. */
    mathf_tanh(x: number): number;
    /** x^y, correctly rounded; pow(x, +-0) = 1 and pow(1, y) = 1, NaN too. */
    mathf_pow(x: number, y: number): number;
    /** sqrt(x^2 + y^2), correctly rounded, without overflow or underflow on the way. */
    mathf_hypot(x: number, y: number): number;
    /** dst[i] = mathf_exp(src[i]); dst may be src, not otherwise overlap it. */
    mathf_exp_n(dst: Floats, src: Floats, count?: number): void;
    /** dst[i] = mathf_exp2(src[i]); dst may be src, not otherwise overlap it. */
    mathf_exp2_n(dst: Floats, src: Floats, count?: number): void;
    /** dst[i] = mathf_log(src[i]); dst may be src, not otherwise overlap it. */
    mathf_log_n(dst: Floats, src: Floats, count?: number): void;
    /** dst[i] = mathf_log2(src[i]); dst may be src, not otherwise overlap it. */
    mathf_log2_n(dst: Floats, src: Floats, count?: number): void;
    /** dst[i] = mathf_tanh(src[i]); dst may be src, not otherwise overlap it. */
    mathf_tanh_n(dst: Floats, src: Floats, count?: number): void;
    /** dst[i] = mathf_pow(x[i], y[i]); dst may be x or y, not otherwise overlap them. */
    mathf_pow_n(dst: Floats, x: Floats, y: Floats, count?: number): void;

    // <detmath/version.h>
    /** The library's version, as version(). */
    detmath_version(): string;
}
