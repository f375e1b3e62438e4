// SPDX-License-Identifier: MIT
// Bit-exact single-precision vectors and 4x4 matrices for JavaScript: the
// detmath linalg library compiled to WebAssembly (detmath.wasm), called over
// Float32Array views of the module's own memory. Every result is the same
// bits as the library's native builds give on every CPU.

const VECTOR_FLOATS = 4;
const MATRIX_FLOATS = 16;
const FLOAT_BYTES = 4;

// Only this module creates arrays and instances.
const internal = Symbol('detmath internal');

const isNode = typeof globalThis.process === 'object' && globalThis.process?.versions?.node;

// WebAssembly memory is little-endian; a Float32Array uses the host's byte
// order, so the views are only right on a little-endian host.
const hostIsLittleEndian = new Uint8Array(new Uint32Array([1]).buffer)[0] === 1;

async function compile(source) {
    if (source instanceof WebAssembly.Module) {
        return source;
    }
    if (source instanceof ArrayBuffer || ArrayBuffer.isView(source)) {
        return WebAssembly.compile(source);
    }
    if (typeof Response === 'function' && source instanceof Response) {
        return WebAssembly.compile(await source.arrayBuffer());
    }
    if (typeof source === 'string' || source instanceof URL) {
        if (isNode && (typeof source === 'string' || source.protocol === 'file:')) {
            const { readFile } = await import('node:fs/promises');
            return WebAssembly.compile(await readFile(source));
        }
        const response = await fetch(source);
        if (!response.ok) {
            throw new Error(`cannot fetch ${source}: ${response.status} ${response.statusText}`);
        }
        return WebAssembly.compile(await response.arrayBuffer());
    }
    throw new TypeError('source must be a path, a URL, bytes, a Response or a WebAssembly.Module');
}

// The three WASI functions the library's C runtime imports: it reads its
// environment once, when it chooses the kernel set (DETMATH_KERNELS), and
// would exit if it could not. The environment given here holds only what
// `variables` names.
function wasiImports(variables, memory) {
    const encoded = Object.entries(variables).map(
        ([name, value]) => new TextEncoder().encode(`${name}=${value}\0`));
    const SUCCESS = 0;
    return {
        environ_sizes_get(countAddress, bytesAddress) {
            const view = new DataView(memory().buffer);
            view.setUint32(countAddress, encoded.length, true);
            view.setUint32(bytesAddress, encoded.reduce((sum, e) => sum + e.length, 0), true);
            return SUCCESS;
        },
        environ_get(pointersAddress, bytesAddress) {
            const view = new DataView(memory().buffer);
            let at = bytesAddress;
            encoded.forEach((bytes, i) => {
                view.setUint32(pointersAddress + 4 * i, at, true);
                new Uint8Array(memory().buffer, at, bytes.length).set(bytes);
                at += bytes.length;
            });
            return SUCCESS;
        },
        proc_exit(status) {
            throw new WebAssembly.RuntimeError(`detmath.wasm exited with status ${status}`);
        },
    };
}

/**
 * Loads the WebAssembly module and returns an instance of the library with
 * its own memory. `source` is the module: a file path (Node.js), a URL, its
 * bytes, a fetch Response or a compiled WebAssembly.Module; by default the
 * detmath.wasm beside this file. `options.kernels` names the kernel set to
 * use, as DETMATH_KERNELS does for a native program ("scalar", or
 * "wasm-simd128" in a SIMD128 build); without it, or when the build has no
 * such set, the widest one runs.
 */
export async function load(source = new URL('./detmath.wasm', import.meta.url), options = {}) {
    if (!hostIsLittleEndian) {
        throw new Error('detmath needs a little-endian host for its Float32Array views');
    }
    const module = await compile(source);
    const variables = options.kernels === undefined ? {} : { DETMATH_KERNELS: options.kernels };
    let exports = null;
    const instance = await WebAssembly.instantiate(module, {
        wasi_snapshot_preview1: wasiImports(variables, () => exports.memory),
    });
    exports = instance.exports;
    exports._initialize();
    return new Detmath(internal, exports);
}

// The block of memory behind an array and every subarray of it.
class Allocation {
    #release;

    constructor(address, release) {
        this.address = address;
        this.live = true;
        this.#release = release;
    }

    release() {
        this.live = false;
        this.#release(this.address);
    }
}

class WasmArray {
    #detmath;
    #allocation;
    #byteOffset;
    #length;
    #owner;
    #view = null;

    constructor(token, detmath, allocation, byteOffset, length, owner) {
        if (token !== internal) {
            throw new TypeError('arrays are made by Detmath.vectors, matrices and floats');
        }
        this.#detmath = detmath;
        this.#allocation = allocation;
        this.#byteOffset = byteOffset;
        this.#length = length;
        this.#owner = owner;
    }

    /** The number of items (vectors, matrices or floats). */
    get length() {
        return this.#length;
    }

    /** Where the first item starts in the module's memory, in bytes. */
    get byteOffset() {
        this.#checkLive();
        return this.#byteOffset;
    }

    /** The Detmath instance whose memory holds this array. */
    get detmath() {
        return this.#detmath;
    }

    /**
     * The items' floats, one after another, as a view of the module's
     * memory. Growing the memory (any allocation may) invalidates earlier
     * views: take this again after allocating.
     */
    get floats() {
        this.#checkLive();
        const buffer = this.#detmath.memory.buffer;
        if (this.#view === null || this.#view.buffer !== buffer) {
            const count = this.#length * this.constructor.floatsPerItem;
            this.#view = new Float32Array(buffer, this.#byteOffset, count);
        }
        return this.#view;
    }

    /**
     * The same floats as bit patterns. Use it to write or read exact bits:
     * a JavaScript number keeps no NaN payload, so a NaN stored through
     * `floats` may come out with other bits.
     */
    get bits() {
        const floats = this.floats;
        return new Uint32Array(floats.buffer, floats.byteOffset, floats.length);
    }

    /** Items begin to end (not included) of this array, sharing its memory. */
    subarray(begin = 0, end = this.#length) {
        this.#checkLive();
        if (!Number.isInteger(begin) || !Number.isInteger(end) || begin < 0 || begin > end ||
            end > this.#length) {
            throw new RangeError(`subarray(${begin}, ${end}) of an array of ${this.#length}`);
        }
        const itemBytes = this.constructor.floatsPerItem * FLOAT_BYTES;
        return new this.constructor(internal, this.#detmath, this.#allocation,
                                    this.#byteOffset + begin * itemBytes, end - begin, false);
    }

    /** Releases the array's memory; the array and its subarrays are then unusable. */
    free() {
        this.#checkLive();
        if (!this.#owner) {
            throw new Error('free() the array that was allocated, not a subarray of it');
        }
        this.#allocation.release();
    }

    #checkLive() {
        if (!this.#allocation.live) {
            throw new Error('the array has been freed');
        }
    }
}

/** An array of Vectors: four floats x, y, z, w each. */
export class Vectors extends WasmArray {
    static floatsPerItem = VECTOR_FLOATS;
}

/** An array of Matrices: sixteen floats each, column-major, m[i] is column i. */
export class Matrices extends WasmArray {
    static floatsPerItem = MATRIX_FLOATS;
}

/** An array of single floats. */
export class Floats extends WasmArray {
    static floatsPerItem = 1;
}

/** An array of quaternions: four floats x, y, z, w each (w the real part). */
export class Quats extends WasmArray {
    static floatsPerItem = VECTOR_FLOATS;
}

/** One instance of the library, with its own memory. Made by load(). */
export class Detmath {
    #exports;

    constructor(token, exports) {
        if (token !== internal) {
            throw new TypeError('use load() to make a Detmath instance');
        }
        this.#exports = exports;
    }

    /** The module's WebAssembly.Memory. */
    get memory() {
        return this.#exports.memory;
    }

    /** The name of the kernel set in use: "wasm-simd128" or "scalar". */
    get kernels() {
        const address = this.#exports.linalg_kernels();
        const bytes = new Uint8Array(this.memory.buffer, address);
        return new TextDecoder().decode(bytes.subarray(0, bytes.indexOf(0)));
    }

    /** A new array of count vectors (contents unspecified). */
    vectors(count) {
        return this.#allocate(Vectors, count);
    }

    /** A new array of count matrices (contents unspecified). */
    matrices(count) {
        return this.#allocate(Matrices, count);
    }

    /** A new array of count floats (contents unspecified). */
    floats(count) {
        return this.#allocate(Floats, count);
    }

    /** A new array of count quaternions (contents unspecified). */
    quats(count) {
        return this.#allocate(Quats, count);
    }

    /** dst[i] = src[i] + dst[i] for i < count. */
    vector_add_n(dst, src, count = dst.length) {
        this.#array2(this.#exports.vector_add_n, Vectors, dst, src, count);
    }

    /** dst[i] = b[i] + a[i] for i < count; dst may be a or b. */
    vector_add3_n(dst, a, b, count = dst.length) {
        this.#array3(this.#exports.vector_add3_n, dst, a, b, count);
    }

    /** dst[i] = src[i] - dst[i]: the source minus the destination. */
    vector_sub_n(dst, src, count = dst.length) {
        this.#array2(this.#exports.vector_sub_n, Vectors, dst, src, count);
    }

    /** dst[i] = b[i] - a[i]: the third argument minus the second. */
    vector_sub3_n(dst, a, b, count = dst.length) {
        this.#array3(this.#exports.vector_sub3_n, dst, a, b, count);
    }

    /** dst[0] = M * src[0], with M = m[0]; dst may be src. */
    vector_transform(dst, src, m) {
        this.#first(dst, Vectors);
        this.#first(src, Vectors);
        this.#first(m, Matrices);
        this.#exports.vector_transform(dst.byteOffset, src.byteOffset, m.byteOffset);
    }

    /** vecs[i] = M * vecs[i] in place for i < count, with M = m[0] as it was on entry. */
    vector_transform_n(vecs, count, m) {
        this.#first(m, Matrices);
        if (this.#count(count, Vectors, vecs)) {
            this.#exports.vector_transform_n(vecs.byteOffset, count, m.byteOffset);
        }
    }

    /** m[0] = identity. */
    matrix_identity(m) {
        this.#first(m, Matrices);
        this.#exports.matrix_identity(m.byteOffset);
    }

    /** dst[0] = transpose(src[0]); dst must not overlap src. */
    matrix_transpose(dst, src) {
        this.#first(dst, Matrices);
        this.#first(src, Matrices);
        this.#exports.matrix_transpose(dst.byteOffset, src.byteOffset);
    }

    /** dst[0] = a[0] * b[0]; dst may be b but must not be a. */
    matrix_multiply(dst, a, b) {
        this.#first(dst, Matrices);
        this.#first(a, Matrices);
        this.#first(b, Matrices);
        this.#exports.matrix_multiply(dst.byteOffset, a.byteOffset, b.byteOffset);
    }

    /** m[0] = m[0] * n[0]; n may be m. */
    matrix_multiply_by(m, n) {
        this.#first(m, Matrices);
        this.#first(n, Matrices);
        this.#exports.matrix_multiply_by(m.byteOffset, n.byteOffset);
    }

    /** ms[i] = ms[i] * n[0] for each i < count in turn, reading n afresh each time. */
    matrix_multiply_by_n(ms, count, n) {
        this.#first(n, Matrices);
        if (this.#count(count, Matrices, ms)) {
            this.#exports.matrix_multiply_by_n(ms.byteOffset, count, n.byteOffset);
        }
    }

    /**
     * m[0] = Rz(gamma) * Ry(beta) * Rx(alpha) from the sines sx, sy, sz and
     * the cosines cx, cy, cz, each rounded to single precision first.
     */
    matrix_rotation(m, sx, sy, sz, cx, cy, cz) {
        this.#first(m, Matrices);
        this.#exports.matrix_rotation(m.byteOffset, sx, sy, sz, cx, cy, cz);
    }

    /** vecs[i] = s * vecs[i] for i < count, lane by lane (w too). */
    vector_scale_n(vecs, count, s) {
        if (this.#count(count, Vectors, vecs)) {
            this.#exports.vector_scale_n(vecs.byteOffset, count, s);
        }
    }

    /** dst[i] = (a[i].x*b[i].x + a[i].y*b[i].y) + a[i].z*b[i].z, into Floats. */
    vector_dot3_n(dst, a, b, count = dst.length) {
        this.#own(dst, Floats);
        if (this.#count(count, Vectors, a, b) && this.#count(count, Floats, dst)) {
            this.#exports.vector_dot3_n(dst.byteOffset, a.byteOffset, b.byteOffset, count);
        }
    }

    /** dst[i] = the cross product of a[i] and b[i] (vector_cross3); dst may be a or b. */
    vector_cross3_n(dst, a, b, count = dst.length) {
        this.#array3(this.#exports.vector_cross3_n, dst, a, b, count);
    }

    /** vecs[i] = normalize3(vecs[i]) for i < count; one of length 0, inf or NaN stays. */
    vector_normalize3_n(vecs, count) {
        if (this.#count(count, Vectors, vecs)) {
            this.#exports.vector_normalize3_n(vecs.byteOffset, count);
        }
    }

    /** vecs[i] = q[0] rotating vecs[i], in place, for i < count. */
    quat_rotate_n(vecs, count, q) {
        this.#first(q, Quats);
        if (this.#count(count, Vectors, vecs)) {
            this.#exports.quat_rotate_n(vecs.byteOffset, count, q.byteOffset);
        }
    }

    /** sin x, x in radians (rounded to single precision first), correctly rounded. */
    trig_sin(x) {
        return this.#exports.trig_sin(x);
    }

    /** cos x, x in radians, correctly rounded. */
    trig_cos(x) {
        return this.#exports.trig_cos(x);
    }

    /** tan x, x in radians, correctly rounded. */
    trig_tan(x) {
        return this.#exports.trig_tan(x);
    }

    /** s[0] = trig_sin(x), c[0] = trig_cos(x); s and c are Floats. */
    trig_sincos(x, s, c) {
        this.#first(s, Floats);
        this.#first(c, Floats);
        this.#exports.trig_sincos(x, s.byteOffset, c.byteOffset);
    }

    /** asin x in [-pi/2, pi/2] for x in [-1, 1]; NaN outside. */
    trig_asin(x) {
        return this.#exports.trig_asin(x);
    }

    /** acos x in [0, pi] for x in [-1, 1]; NaN outside. */
    trig_acos(x) {
        return this.#exports.trig_acos(x);
    }

    /** atan x in [-pi/2, pi/2]. */
    trig_atan(x) {
        return this.#exports.trig_atan(x);
    }

    /** The angle of the point (x, y) from the positive x axis, in [-pi, pi]. */
    trig_atan2(y, x) {
        return this.#exports.trig_atan2(y, x);
    }

    /** dst[i] = trig_sin(src[i]) for i < count, over Floats; dst may be src. */
    trig_sin_n(dst, src, count = dst.length) {
        this.#array2(this.#exports.trig_sin_n, Floats, dst, src, count);
    }

    /** dst[i] = trig_cos(src[i]) for i < count, over Floats; dst may be src. */
    trig_cos_n(dst, src, count = dst.length) {
        this.#array2(this.#exports.trig_cos_n, Floats, dst, src, count);
    }

    /** s[i] = trig_sin(src[i]), c[i] = trig_cos(src[i]); s or c may be src. */
    trig_sincos_n(s, c, src, count = s.length) {
        if (this.#count(count, Floats, s, c, src)) {
            this.#exports.trig_sincos_n(s.byteOffset, c.byteOffset, src.byteOffset, count);
        }
    }

    /** m[0] = matrix_rotation from the angles ax, ay, az in radians (sines and cosines by trig_sincos). */
    matrix_rotation_angles(m, ax, ay, az) {
        this.#first(m, Matrices);
        this.#exports.matrix_rotation_angles(m.byteOffset, ax, ay, az);
    }

    #allocate(kind, count) {
        if (!Number.isInteger(count) || count < 0) {
            throw new RangeError(`cannot allocate ${count} items`);
        }
        const bytes = count * kind.floatsPerItem * FLOAT_BYTES;
        if (bytes > 0x7fffffff) {
            throw new RangeError(`${count} items do not fit in the module's memory`);
        }
        const address = count === 0 ? 0 : this.#exports.detmath_alloc(bytes);
        if (count !== 0 && address === 0) {
            throw new RangeError(`out of memory for ${count} items`);
        }
        const allocation = new Allocation(address, (block) => this.#exports.detmath_free(block));
        return new kind(internal, this, allocation, address, count, true);
    }

    // Checks that array is one of this instance's live arrays of the given
    // kind (reading byteOffset throws for a freed one).
    #own(array, kind) {
        if (!(array instanceof kind) || array.detmath !== this) {
            throw new TypeError(`expected ${kind.name} of this Detmath instance`);
        }
        return array.byteOffset;
    }

    // For the single-item operations: the array's first item.
    #first(array, kind) {
        this.#own(array, kind);
        if (array.length < 1) {
            throw new RangeError(`expected ${kind.name} of at least one item`);
        }
    }

    // Whether there is anything to do for count items of each array; throws
    // when count is not an integer or an array is shorter. A count of zero
    // or less touches nothing, as in the C library.
    #count(count, kind, ...arrays) {
        if (!Number.isInteger(count)) {
            throw new TypeError(`count must be an integer, not ${count}`);
        }
        for (const array of arrays) {
            this.#own(array, kind);
            if (count > array.length) {
                throw new RangeError(`count ${count} is larger than an array of ${array.length}`);
            }
        }
        return count > 0;
    }

    #array2(operation, kind, dst, src, count) {
        if (this.#count(count, kind, dst, src)) {
            operation(dst.byteOffset, src.byteOffset, count);
        }
    }

    #array3(operation, dst, a, b, count) {
        if (this.#count(count, Vectors, dst, a, b)) {
            operation(dst.byteOffset, a.byteOffset, b.byteOffset, count);
        }
    }
}
