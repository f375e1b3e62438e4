// SPDX-License-Identifier: MIT
// Bit-exact single-precision vectors, 4x4 matrices, quaternions and
// trigonometry for JavaScript: the detmath linalg library compiled to
// WebAssembly (detmath.wasm), called over Float32Array views of the module's
// own memory. Every result is the same bits as the library's native builds
// give on every CPU.
//
// This file is the browser's (and every bundler's) entry: it imports
// nothing. detmath-node.mjs adds loading from a file path for Node.js.

const FLOAT_BYTES = 4;
// The largest item is a matrix: each scratch slot holds one.
const SLOT_BYTES = 64;
const SLOTS = 8;

// Only this module creates arrays and instances.
const internal = Symbol('detmath internal');

// WebAssembly memory is little-endian; a Float32Array uses the host's byte
// order, so the views are only right on a little-endian host.
const hostIsLittleEndian = new Uint8Array(new Uint32Array([1]).buffer)[0] === 1;

// The C API, one row per public function of <detmath/linalg.h>,
// <detmath/quat.h>, <detmath/trig.h>, <detmath/mathf.h> and
// <detmath/version.h>: its C name,
// what it returns and its parameters in C order, then the aliasings its
// header allows or forbids. js/README.md ("Adding a function") explains
// the notation; in short:
//   f          a float, passed as a number (rounded to single precision)
//   n, n?      a count; n? may be left out and is then the first array's length
//   V M Q F    one Vector, Matrix, Quat or float, read: an array of the
//              module (its first item) or a plain Float32Array (copied in)
//   V> ...     one item wholly written by every call
//   V+ ...     one item read and written, or left as it is
//   V[] ...    an array of the module, count items read; V[]> or V[]+ written
//   B[]        an array of the module's Bytes (unsigned char); B[]> written
//   V[]? ...   an array that may be left out or null: C gets NULL
//   after '|': a=b  a may be the same as b, and must not otherwise overlap it
//              a~b  a may overlap b in any way
//              a!b  a must not overlap b
// A written parameter must not overlap any other parameter unless a rule
// allows it; in a function with array parameters, every pair may overlap
// in any way unless a rule forbids it (as <detmath/linalg.h> says).
const api = {
    // <detmath/linalg.h>
    vector_add_n: 'void (V[]+ dst, V[] src, n? count)',
    vector_add3_n: 'void (V[]> dst, V[] a, V[] b, n? count)',
    vector_sub_n: 'void (V[]+ dst, V[] src, n? count)',
    vector_sub3_n: 'void (V[]> dst, V[] a, V[] b, n? count)',
    vector_transform: 'void (V> dst, V src, M m) | dst=src',
    vector_transform_n: 'void (V[]+ vecs, n count, M m)',
    matrix_identity: 'void (M> m)',
    matrix_transpose: 'void (M> dst, M src)',
    matrix_multiply: 'void (M> dst, M a, M b) | dst~b',
    matrix_multiply_by: 'void (M+ m, M n) | m=n',
    matrix_multiply_by_n: 'void (M[]+ ms, n count, M n)',
    matrix_rotation: 'void (M> m, f sx, f sy, f sz, f cx, f cy, f cz)',
    vector_dot3: 'float (V a, V b)',
    vector_dot4: 'float (V a, V b)',
    vector_cross3: 'void (V> dst, V a, V b) | dst=a dst=b',
    vector_length3: 'float (V v)',
    vector_normalize3: 'int (V+ dst, V v) | dst=v',
    vector_lerp: 'void (V> dst, V a, V b, f t) | dst=a dst=b',
    vector_scale_n: 'void (V[]+ vecs, n count, f s)',
    vector_dot3_n: 'void (F[]> dst, V[] a, V[] b, n? count) | dst!a dst!b',
    vector_cross3_n: 'void (V[]> dst, V[] a, V[] b, n? count)',
    vector_normalize3_n: 'void (V[]+ vecs, n count)',
    matrix_determinant: 'float (M m)',
    matrix_inverse: 'int (M+ dst, M m) | dst=m',
    matrix_inverse_rigid: 'void (M> dst, M m) | dst=m',
    matrix_translation: 'void (M> m, f x, f y, f z)',
    matrix_scaling: 'void (M> m, f x, f y, f z)',
    matrix_look_at: 'int (M+ m, V eye, V target, V up)',
    matrix_perspective: 'void (M> m, f fovy, f aspect, f z_near, f z_far)',
    matrix_orthographic: 'void (M> m, f left, f right, f bottom, f top, f z_near, f z_far)',
    vector_add: 'void (V> dst, V a, V b) | dst=a dst=b',
    vector_sub: 'void (V> dst, V a, V b) | dst=a dst=b',
    vector_scale: 'void (V> dst, V a, f s) | dst=a',
    vector_madd: 'void (V> dst, V a, V b, f s) | dst=a dst=b',
    vector_min: 'void (V> dst, V a, V b) | dst=a dst=b',
    vector_max: 'void (V> dst, V a, V b) | dst=a dst=b',
    vector_distance3: 'float (V a, V b)',
    vector_madd_n: 'void (V[]+ dst, V[] b, f s, n? count)',
    vector_offset_n: 'void (V[]+ vecs, n count, V d)',
    vector_min_n: 'void (V[]> dst, V[] a, V[] b, n? count)',
    vector_max_n: 'void (V[]> dst, V[] a, V[] b, n? count)',
    vector_clamp_n: 'void (V[]+ vecs, n count, V lo, V hi)',
    matrix_inverse_n: 'int (M[]+ dst, M[] src, n count, B[]>? ok) | ok!dst ok!src',
    linalg_kernels: 'string ()',
    // <detmath/quat.h>
    quat_identity: 'void (Q> q)',
    quat_from_axis_angle: 'void (Q> q, V axis, f angle)',
    quat_multiply: 'void (Q> dst, Q a, Q b) | dst=a dst=b',
    quat_conjugate: 'void (Q> dst, Q q) | dst=q',
    quat_normalize: 'int (Q+ dst, Q q) | dst=q',
    quat_rotate: 'void (V> dst, Q q, V v) | dst=v',
    quat_rotate_n: 'void (V[]+ vecs, n count, Q q)',
    quat_to_matrix: 'void (M> m, Q q)',
    quat_nlerp: 'void (Q> dst, Q a, Q b, f t) | dst=a dst=b',
    quat_slerp: 'void (Q> dst, Q a, Q b, f t) | dst=a dst=b',
    quat_from_angles: 'void (Q> q, f ax, f ay, f az)',
    quat_from_matrix: 'int (Q+ q, M m) | q~m',
    quat_inverse: 'int (Q+ dst, Q q) | dst=q',
    quat_dot: 'float (Q a, Q b)',
    matrix_compose: 'void (M> m, V t, Q r, V s) | m~t m~r m~s',
    // <detmath/trig.h>
    trig_sin: 'float (f x)',
    trig_cos: 'float (f x)',
    trig_tan: 'float (f x)',
    trig_sincos: 'void (f x, F> s, F> c)',
    trig_asin: 'float (f x)',
    trig_acos: 'float (f x)',
    trig_atan: 'float (f x)',
    trig_atan2: 'float (f y, f x)',
    trig_sin_n: 'void (F[]> dst, F[] src, n? count) | dst=src',
    trig_cos_n: 'void (F[]> dst, F[] src, n? count) | dst=src',
    trig_sincos_n: 'void (F[]> s, F[]> c, F[] src, n? count) | s=src c=src s!c',
    matrix_rotation_angles: 'void (M> m, f ax, f ay, f az)',
    // <detmath/mathf.h>
    mathf_exp: 'float (f x)',
    mathf_exp2: 'float (f x)',
    mathf_exp10: 'float (f x)',
    mathf_log: 'float (f x)',
    mathf_log2: 'float (f x)',
    mathf_log10: 'float (f x)',
    mathf_cbrt: 'float (f x)',
    mathf_expm1: 'float (f x)',
    mathf_tanh: 'float (f x)',
    mathf_pow: 'float (f x, f y)',
    mathf_hypot: 'float (f x, f y)',
    mathf_exp_n: 'void (F[]> dst, F[] src, n? count) | dst=src',
    mathf_exp2_n: 'void (F[]> dst, F[] src, n? count) | dst=src',
    mathf_log_n: 'void (F[]> dst, F[] src, n? count) | dst=src',
    mathf_log2_n: 'void (F[]> dst, F[] src, n? count) | dst=src',
    mathf_tanh_n: 'void (F[]> dst, F[] src, n? count) | dst=src',
    mathf_pow_n: 'void (F[]> dst, F[] x, F[] y, n? count) | dst=x dst=y',
    // <detmath/version.h>
    detmath_version: 'string ()',
};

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
        const response = await fetch(source);
        if (!response.ok) {
            throw new Error(`cannot fetch ${source}: ${response.status} ${response.statusText}`);
        }
        return WebAssembly.compile(await response.arrayBuffer());
    }
    throw new TypeError('source must be a URL, bytes, a Response or a WebAssembly.Module');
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
            view.setUint32(countAddress >>> 0, encoded.length, true);
            view.setUint32(bytesAddress >>> 0, encoded.reduce((sum, e) => sum + e.length, 0), true);
            return SUCCESS;
        },
        environ_get(pointersAddress, bytesAddress) {
            const view = new DataView(memory().buffer);
            let at = bytesAddress >>> 0;
            encoded.forEach((bytes, i) => {
                view.setUint32((pointersAddress >>> 0) + 4 * i, at, true);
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
 * its own memory. `source` is the module: a URL, its bytes, a fetch Response
 * or a compiled WebAssembly.Module (and in Node.js, through
 * detmath-node.mjs, a file path); by default the detmath.wasm beside this
 * file. `options.kernels` names the kernel set to use, as DETMATH_KERNELS
 * does for a native program ("scalar", or "wasm-simd128" in a SIMD128
 * build); without it, or when the build has no such set, the widest one
 * runs.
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

// Reads an array's own fields, which no caller's code can intercept (a
// Proxy or a subclass has none of them): whether x is an array of the
// module, and its address and length once it is checked.
let isModuleArray;
let isLive;
let addressOf;
let lengthOf;
let ownerOf;
let kindOf;
let liveAddress;
let itemsOf;
// Each array's own key, fixed when it is made: the same object for every
// non-empty array of one kind and instance (null for an empty one), so that
// one comparison tells an operand of the kind a function takes. Anyone can
// read a key; the array's own fields, which liveAddress reads, cannot be
// made up.
const keyOf = Symbol('detmath array key');
const keys = new WeakMap();  // Detmath instance -> Map of kind -> key
function arrayKey(detmath, kind) {
    let byKind = keys.get(detmath);
    if (byKind === undefined) {
        byKind = new Map(Object.values(kinds).map((k) => [k, Object.freeze({ kind: k.name })]));
        keys.set(detmath, byKind);
    }
    return byKind.get(kind);
}

// The typed arrays' own accessors, called directly: they read a typed
// array's internal slots, so that no property a caller has defined on one
// (or on its prototype chain) runs.
const typedArrayPrototype = Object.getPrototypeOf(Float32Array.prototype);
const accessor = (key) => Object.getOwnPropertyDescriptor(typedArrayPrototype, key).get;
const typedArrayTag = accessor(Symbol.toStringTag);
const typedArrayLength = accessor('length');
const typedArrayBuffer = accessor('buffer');
const typedArrayByteOffset = accessor('byteOffset');
const typedArraySet = typedArrayPrototype.set;
const isFloat32Array = (x) => typedArrayTag.call(x) === 'Float32Array';

// Numbers converted to float32 first, so that no caller's valueOf runs
// after the arrays are checked.
function toFloat(value) {
    return Math.fround(Number(value));
}

class WasmArray {
    #detmath;
    #allocation;
    #byteOffset;
    #length;
    #owner;
    #kind;
    #view = null;

    static {
        isModuleArray = (x) => x !== null && typeof x === 'object' && #allocation in x;
        isLive = (x) => x.#allocation.live;
        addressOf = (x) => x.#byteOffset;
        lengthOf = (x) => x.#length;
        ownerOf = (x) => x.#detmath;
        kindOf = (x) => x.#kind;
        // The address of x, whose key is right, while it is live, else -1.
        // What carries a key it did not get here (a copy, a Proxy, an
        // object made from an array) has no such fields: TypeError.
        liveAddress = (x) => (x.#allocation.live ? x.#byteOffset : -1);
        itemsOf = (x) => x.#items();
    }

    constructor(token, detmath, allocation, byteOffset, length, owner) {
        if (token !== internal) {
            throw new TypeError('arrays are made by Detmath.vectors, matrices, quats, floats and bytes');
        }
        this.#detmath = detmath;
        this.#allocation = allocation;
        this.#byteOffset = byteOffset;
        this.#length = length;
        this.#owner = owner;
        this.#kind = new.target;
        Object.defineProperty(this, keyOf, { value: length > 0 ? arrayKey(detmath, new.target) : null });
    }

    /** The number of items (vectors, matrices, quaternions, floats or bytes). */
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
     * Copies source into the items from item `offset` on, with one
     * TypedArray set: a typed array's elements as that set converts them
     * (a Float32Array's bits as they are into floats), any other array's
     * numbers converted all of them first. Throws RangeError where it does
     * not fit.
     */
    set(source, offset = 0) {
        if (!Number.isInteger(offset) || offset < 0 || offset > this.#length) {
            throw new RangeError(`offset ${offset} in an array of ${this.#length}`);
        }
        const { View, elements } = layoutOf(this.#kind);
        const data = toTypedArray(View, source);
        this.#items().set(data, offset * elements);
    }

    /** Items begin to end (not included) of this array, sharing its memory. */
    subarray(begin = 0, end = this.#length) {
        this.#checkLive();
        if (!Number.isInteger(begin) || !Number.isInteger(end) || begin < 0 || begin > end ||
            end > this.#length) {
            throw new RangeError(`subarray(${begin}, ${end}) of an array of ${this.#length}`);
        }
        const itemBytes = layoutOf(this.#kind).bytes;
        return new this.#kind(internal, this.#detmath, this.#allocation,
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

    // The items' elements as a view of the module's memory as it is now
    // (a Float32Array, or for Bytes a Uint8Array).
    #items() {
        this.#checkLive();
        const buffer = this.#detmath.memory.buffer;
        if (this.#view === null || this.#view.buffer !== buffer) {
            const { View, elements } = layoutOf(this.#kind);
            this.#view = new View(buffer, this.#byteOffset, this.#length * elements);
        }
        return this.#view;
    }

    #checkLive() {
        if (!this.#allocation.live) {
            throw new Error('the array has been freed');
        }
    }
}

// The arrays of floats: Vectors, Matrices, Quats and Floats.
class FloatArray extends WasmArray {
    /**
     * The items' floats, one after another, as a view of the module's
     * memory. Growing the memory (any allocation may) invalidates earlier
     * views: take this again after allocating.
     */
    get floats() {
        return itemsOf(this);
    }

    /**
     * The same floats as bit patterns. Use it to write or read exact bits:
     * a JavaScript number keeps no NaN payload, so a NaN stored through
     * `floats` may come out with other bits.
     */
    get bits() {
        const floats = itemsOf(this);
        return new Uint32Array(floats.buffer, floats.byteOffset, floats.length);
    }
}

// A typed array as it is (its elements are read without running any of
// the caller's code), anything else converted to a View first.
function toTypedArray(View, source) {
    if (ArrayBuffer.isView(source) && !(source instanceof DataView)) {
        return source;
    }
    if (source === null || typeof source !== 'object') {
        throw new TypeError('expected an array of numbers');
    }
    return View.from(source, Number);
}

/** An array of Vectors: four floats x, y, z, w each. */
export class Vectors extends FloatArray {
    static floatsPerItem = 4;
}

/** An array of Matrices: sixteen floats each, column-major, m[i] is column i. */
export class Matrices extends FloatArray {
    static floatsPerItem = 16;
}

/** An array of quaternions: four floats x, y, z, w each (w the real part). */
export class Quats extends FloatArray {
    static floatsPerItem = 4;
}

/** An array of single floats. */
export class Floats extends FloatArray {
    static floatsPerItem = 1;
}

/**
 * An array of bytes (C's unsigned char), such as the flags that
 * matrix_inverse_n writes.
 */
export class Bytes extends WasmArray {
    /** The bytes as a Uint8Array view of the module's memory; take it again after any allocation. */
    get bytes() {
        return itemsOf(this);
    }
}

const kinds = { V: Vectors, M: Matrices, Q: Quats, F: Floats, B: Bytes };
for (const kind of [Vectors, Matrices, Quats, Floats]) {
    Object.defineProperty(kind, 'floatsPerItem', { writable: false, configurable: false });
}
// Each kind's items: the typed array that views them, its elements per
// item, and the bytes per item.
const layouts = new Map([
    ...[Vectors, Matrices, Quats, Floats].map((kind) => [kind, {
        View: Float32Array, elements: kind.floatsPerItem, bytes: kind.floatsPerItem * FLOAT_BYTES,
    }]),
    [Bytes, { View: Uint8Array, elements: 1, bytes: 1 }],
]);
function layoutOf(kind) {
    return layouts.get(kind);
}

// A row of `api` read into its parts. Each parameter: { name, type: 'f',
// 'n' or 'item', kind (the array class), array (an array parameter),
// writes, reads (its old contents matter), optional (a count that may be
// left out, or an array that may be left out or null) }.
function parseRow(name, text) {
    const match = /^(void|float|int|string) \(([^)]*)\)\s*(?:\|(.*))?$/.exec(text);
    if (match === null) {
        throw new Error(`detmath: cannot read the row of ${name}: ${text}`);
    }
    const params = match[2].trim() === '' ? [] : match[2].split(',').map((part) => {
        const [type, param] = part.trim().split(/\s+/);
        const item = /^([VMQFB])(\[\])?([>+]?)(\??)$/.exec(type);
        // Bytes only as arrays, and only arrays may be NULL: a single item
        // may be a plain Float32Array, copied through the scratch area.
        if (item !== null && (item[2] !== undefined || (item[1] !== 'B' && item[4] === ''))) {
            return {
                name: param, type: 'item', kind: kinds[item[1]], array: item[2] !== undefined,
                writes: item[3] !== '', reads: item[3] !== '>', optional: item[4] === '?',
            };
        }
        if (type === 'f' || type === 'n' || type === 'n?') {
            return { name: param, type: type[0], optional: type === 'n?' };
        }
        throw new Error(`detmath: unknown parameter type ${type} in ${name}`);
    });
    const index = (param) => {
        const i = params.findIndex((p) => p.name === param && p.type === 'item');
        if (i < 0) {
            throw new Error(`detmath: ${name} has no array parameter ${param}`);
        }
        return i;
    };
    const hasArrays = params.some((p) => p.array);
    // Every pair of item parameters of which one is written, with its rule.
    const rules = new Map();
    params.forEach((p, i) => params.forEach((q, j) => {
        if (i < j && p.type === 'item' && q.type === 'item' && (p.writes || q.writes)) {
            rules.set(`${i} ${j}`, hasArrays ? '~' : '!');
        }
    }));
    for (const rule of (match[3] ?? '').trim().split(/\s+/).filter((r) => r !== '')) {
        const parts = /^(\w+)([=~!])(\w+)$/.exec(rule);
        if (parts === null) {
            throw new Error(`detmath: cannot read the rule ${rule} of ${name}`);
        }
        const [i, j] = [index(parts[1]), index(parts[3])].sort((a, b) => a - b);
        rules.set(`${i} ${j}`, parts[2]);
    }
    const pairs = [...rules].map(([key, rule]) => [...key.split(' ').map(Number), rule]);
    return { result: match[1], params, pairs, hasArrays };
}

const rows = Object.fromEntries(Object.entries(api).map(([name, text]) => [name, parseRow(name, text)]));

/** The rows above: each function's C name and signature, in this notation. */
export const signatures = Object.freeze({ ...api });

/** One instance of the library, with its own memory. Made by load(). */
export class Detmath {
    #exports;

    constructor(token, exports) {
        if (token !== internal) {
            throw new TypeError('use load() to make a Detmath instance');
        }
        this.#exports = exports;
        const core = new Core(this, exports);
        const maker = (kind) => {
            const make = (count) => core.allocate(kind, count);
            make.from = (source) => {
                const { View, elements } = layoutOf(kind);
                let data = toTypedArray(View, source);
                if (data.buffer === exports.memory.buffer) {
                    // A view of this memory, which the allocation may detach.
                    data = data.slice();
                }
                if (data.length % elements !== 0) {
                    throw new RangeError(
                        `${data.length} floats are not whole ${kind.name} of ${elements}`);
                }
                const array = core.allocate(kind, data.length / elements);
                itemsOf(array).set(data);
                return array;
            };
            return Object.freeze(make);
        };
        /** Arrays of count items (contents unspecified), and .from(source), a copy of source. */
        this.vectors = maker(Vectors);
        this.matrices = maker(Matrices);
        this.quats = maker(Quats);
        this.floats = maker(Floats);
        this.bytes = maker(Bytes);
        for (const [name, row] of Object.entries(rows)) {
            const operation = exports[name];
            if (typeof operation !== 'function') {
                throw new Error(`detmath.wasm does not export ${name}`);
            }
            this[name] = core.wrap(name, operation, row);
        }
    }

    /** The module's WebAssembly.Memory. */
    get memory() {
        return this.#exports.memory;
    }

    /** The name of the kernel set in use: "wasm-simd128" or "scalar" (linalg_kernels()). */
    get kernels() {
        return this.linalg_kernels();
    }

    /** The library's version, "major.minor.patch" (detmath_version()). */
    version() {
        return this.detmath_version();
    }
}

// The state an instance's operations share: the exports, the scratch area
// through which plain Float32Arrays are copied, and its views (taken again
// when the memory grows).
class Core {
    constructor(detmath, exports) {
        this.detmath = detmath;
        this.exports = exports;
        // The kernel set is chosen at the first call, reading the
        // environment into blocks of the allocator: done here, so that no
        // later call changes the memory.
        exports.linalg_kernels();
        this.scratch = exports.detmath_alloc(SLOTS * SLOT_BYTES) >>> 0;
        if (this.scratch === 0) {
            throw new RangeError('out of memory for the scratch area');
        }
        this.views();
    }

    // The views of the scratch area over the memory as it is now.
    views() {
        const buffer = this.exports.memory.buffer;
        this.f32 = new Float32Array(buffer, this.scratch, SLOTS * SLOT_BYTES / FLOAT_BYTES);
        this.slotViews = { 1: [], 4: [], 16: [] };
        for (let slot = 0; slot < SLOTS; ++slot) {
            for (const floats of [1, 4, 16]) {
                this.slotViews[floats].push(
                    new Float32Array(buffer, this.scratch + slot * SLOT_BYTES, floats));
            }
        }
    }

    allocate(kind, count) {
        if (!Number.isInteger(count) || count < 0) {
            throw new RangeError(`cannot allocate ${count} items`);
        }
        const bytes = count * layoutOf(kind).bytes;
        if (bytes > 0xffffffff) {
            throw new RangeError(`${count} items do not fit in the module's memory`);
        }
        const address = count === 0 ? 0 : this.exports.detmath_alloc(bytes) >>> 0;
        if (count !== 0 && address === 0) {
            throw new RangeError(`out of memory for ${count} items`);
        }
        const allocation = new Allocation(address, (block) => this.exports.detmath_free(block));
        return new kind(internal, this.detmath, allocation, address, count, true);
    }

    // The C string at address, as text.
    text(address) {
        const bytes = new Uint8Array(this.exports.memory.buffer, address >>> 0);
        return new TextDecoder().decode(bytes.subarray(0, bytes.indexOf(0)));
    }

    wrap(name, operation, row) {
        const core = this;
        const { params, pairs, result } = row;
        const arity = params.length;
        const floatParams = params.flatMap((p, i) => (p.type === 'f' ? [i] : []));
        const itemParams = params.flatMap((p, i) => (p.type === 'item' ? [i] : []));
        const countParam = params.findIndex((p) => p.type === 'n');
        const firstArray = params.findIndex((p) => p.array);
        function call(...args) {
            // The values passed to C, and for each item parameter its region
            // (the memory it is in, where it starts and ends) and, for a
            // copied one, where its copy is. (Each call its own: a caller's
            // valueOf may call again.)
            const values = new Array(arity);
            const spaces = new Array(arity);
            const starts = new Array(arity);
            const ends = new Array(arity);
            const copies = new Array(arity);
            const plain = new Array(arity);
            // 1. The numbers, converted before anything is checked.
            for (const i of floatParams) {
                values[i] = toFloat(args[i]);
            }
            let count = 1;
            if (countParam >= 0) {
                count = args[countParam];
                if (count === undefined && params[countParam].optional && firstArray >= 0 &&
                    isModuleArray(args[firstArray])) {
                    count = lengthOf(args[firstArray]);
                } else if (count === undefined && params[countParam].optional) {
                    count = 0;  // the array's check below throws
                }
                if (!Number.isInteger(count)) {
                    throw new TypeError(`${name}: count must be an integer, not ${count}`);
                }
                values[countParam] = count;
            }
            // 2. Plain Float32Arrays, copied into the scratch area (read
            // through the typed arrays' own accessors: no caller's code runs
            // from here to the call).
            let slot = 0;
            for (const i of itemParams) {
                const p = params[i];
                const arg = args[i];
                plain[i] = false;
                if (p.array || isModuleArray(arg)) {
                    continue;
                }
                if (!isFloat32Array(arg)) {
                    throw new TypeError(`${name}: ${p.name} must be ${p.kind.name} of this instance` +
                                        ' or a Float32Array');
                }
                const floats = p.kind.floatsPerItem;
                if (typedArrayLength.call(arg) < floats) {
                    throw new RangeError(`${name}: ${p.name} must hold at least ${floats} floats`);
                }
                if (core.f32.length === 0) {
                    core.views();
                }
                plain[i] = true;
                copies[i] = slot;
                // A copy: one item apart from every other argument, unless
                // the same Float32Array is passed again.
                spaces[i] = arg;
                starts[i] = 0;
                ends[i] = 1;
                values[i] = core.scratch + slot * SLOT_BYTES;
                if (p.reads) {
                    copyIn(core, slot, arg, floats);
                }
                ++slot;
            }
            // 3. The module's arrays: of this instance, live, of the right
            // kind and long enough. Nothing below runs a caller's code.
            for (const i of itemParams) {
                if (plain[i]) {
                    continue;
                }
                const p = params[i];
                const arg = args[i];
                if (p.optional && (arg === undefined || arg === null)) {
                    // NULL: apart from every other argument.
                    values[i] = 0;
                    spaces[i] = null;
                    starts[i] = 0;
                    ends[i] = 0;
                    continue;
                }
                if (!(isModuleArray(arg) && kindOf(arg) === p.kind &&
                      ownerOf(arg) === core.detmath)) {
                    throw new TypeError(`${name}: ${p.name} must be ${p.kind.name} of this instance` +
                                        (p.array ? '' : ' or a Float32Array'));
                }
                if (!isLive(arg)) {
                    throw new Error(`${name}: ${p.name}: the array has been freed`);
                }
                const length = lengthOf(arg);
                const items = p.array ? count : 1;
                if (length < items) {
                    throw p.array
                        ? new RangeError(`${name}: count ${count} is larger than ${p.name}, ` +
                                         `an array of ${length}`)
                        : new RangeError(`${name}: ${p.name} must be of at least one item`);
                }
                const address = addressOf(arg);
                values[i] = address;
                spaces[i] = null;
                starts[i] = address;
                ends[i] = address + Math.max(items, 0) * layoutOf(p.kind).bytes;
            }
            if (count <= 0) {
                // Nothing is touched, as in C; a function with a result
                // still gives it (matrix_inverse_n: 0 matrices inverted).
                return result === 'void' ? undefined : operation(...values);
            }
            // 4. The aliasings the headers forbid.
            for (const [i, j, rule] of pairs) {
                if (spaces[i] !== spaces[j] || starts[i] >= ends[j] || starts[j] >= ends[i]) {
                    continue;  // apart
                }
                const same = starts[i] === starts[j] && ends[i] === ends[j];
                if (rule === '!' || (rule === '=' && !same)) {
                    throw new RangeError(`${name}: ${params[i].name} and ${params[j].name} ` +
                                         'must not overlap');
                }
            }
            // 5. The call, and the copies back.
            const returned = operation(...values);
            if (slot > 0) {
                for (const i of itemParams) {
                    if (plain[i] && params[i].writes) {
                        copyOut(core, copies[i], args[i], params[i].kind.floatsPerItem);
                    }
                }
            }
            if (result === 'void') {
                return undefined;
            }
            return result === 'string' ? core.text(returned) : returned;
        }
        const wrapper = row.hasArrays ? call : generatedCall(core, operation, row, call, name) ?? call;
        Object.defineProperty(wrapper, 'name', { value: name });
        Object.defineProperty(wrapper, 'length', { value: params.filter((p) => !p.optional).length });
        return wrapper;
    }
}

// The fast path of a single-item function as code of its own, made from
// its row (nothing else goes into the text): each function so gets its own
// type feedback in the engine, which a closure shared by every row does not
// (the engine then optimises it for no row in particular). The same steps
// as `call` takes, for the cases that need no error: the module's arrays,
// and plain Float32Arrays. Null where the page's Content-Security-Policy
// forbids making code: `call` serves then, with every check and slower.
function generatedCall(core, operation, row, call, name) {
    const { params, pairs, result } = row;
    const items = params.flatMap((p, i) => (p.type === 'item' ? [i] : []));
    const floats = params.flatMap((p, i) => (p.type === 'f' ? [i] : []));
    const list = (f) => params.map((_, i) => f(i)).join(', ');
    const args = list((i) => `a${i}`);
    const converted = list((i) => (floats.includes(i) ? `n${i}` : `a${i}`));
    const values = list((i) => (floats.includes(i) ? `n${i}` : `v${i}`));
    const ruleOf = (i, j) => pairs.find(([a, b]) => a === i && b === j)?.[2];
    const distinct = [];
    const identical = [];
    items.forEach((i) => items.forEach((j) => {
        const rule = ruleOf(i, j);
        if (i < j && rule !== undefined) {
            if (rule === '!' && params[i].kind === params[j].kind) {
                distinct.push(`v${i} === v${j}`);
            }
            if (rule === '!') {
                identical.push(`(p${i} && a${i} === a${j})`);
            }
        }
    }));
    const returning = result === 'void' ? 'operation(VALUES); return undefined;'
        : result === 'string' ? 'return core.text(operation(VALUES));' : 'return operation(VALUES);';
    const source = `
        return function ${name}(${args}) {
            ${floats.map((i) => `const n${i} = toFloat(a${i});`).join('\n')}
            if (${items.map((i) => `a${i}?.[keyOf] !== K${i}`).join(' || ') || 'false'}) {
                return withPlain(${converted});
            }
            ${items.map((i) => `const v${i} = liveAddress(a${i});`).join('\n')}
            if (${[...items.map((i) => `v${i} < 0`), ...distinct].join(' || ') || 'false'}) {
                return call(${converted});
            }
            ${returning.replace('VALUES', values)}
        };
        function withPlain(${converted}) {
            // A caller's code may run until the module's arrays are read (a
            // getter of its own, or a Proxy on a prototype chain); reading or
            // writing the elements of a real Float32Array (its tag says so,
            // whatever its prototype) runs none.
            ${items.map((i) => `const p${i} = a${i} instanceof Float32Array && isFloat32Array(a${i});`).join('\n')}
            if (${items.map((i) => `(p${i} && a${i}.length < ${params[i].kind.floatsPerItem})`).join(' || ') || 'false'}) {
                return call(${converted});
            }
            ${items.map((i) => `let v${i} = p${i} || a${i}?.[keyOf] !== K${i} ? -1 : liveAddress(a${i});`).join('\n')}
            if (${[...items.map((i) => `(!p${i} && v${i} < 0)`), ...distinct, ...identical].join(' || ') || 'false'}) {
                return call(${converted});
            }
            if (core.f32.length === 0) {
                core.views();
            }
            const f32 = core.f32;
            ${items.map((i, slot) => `if (p${i}) {
                v${i} = core.scratch + ${slot * SLOT_BYTES};
                ${params[i].reads ? copyText(`a${i}`, 'f32', 0, slot * SLOT_BYTES / FLOAT_BYTES,
                                             params[i].kind.floatsPerItem,
                                             `copyIn(core, ${slot}, a${i}, ${params[i].kind.floatsPerItem})`) : ''}
            }`).join('\n')}
            const returned = operation(${values});
            const out = core.f32.length === 0 ? (core.views(), core.f32) : f32;
            ${items.filter((i) => params[i].writes).map((i) => `if (p${i}) {
                ${copyText('out', `a${i}`, items.indexOf(i) * SLOT_BYTES / FLOAT_BYTES, 0,
                           params[i].kind.floatsPerItem,
                           `copyOut(core, ${items.indexOf(i)}, a${i}, ${params[i].kind.floatsPerItem})`)}
            }`).join('\n')}
            ${result === 'void' ? 'return undefined;' : result === 'string' ? 'return core.text(returned);' : 'return returned;'}
        }`;
    const itemKeys = Object.fromEntries(items.map((i) => [`K${i}`, arrayKey(core.detmath, params[i].kind)]));
    const helpers = {
        toFloat, keyOf, liveAddress, operation, call, core,
        copyIn, copyOut, isFloat32Array, ...itemKeys,
    };
    try {
        // eslint-disable-next-line no-new-func -- the text comes from the row alone
        return new Function(...Object.keys(helpers), source)(...Object.values(helpers));
    } catch (error) {
        if (error instanceof EvalError) {
            return null;  // code cannot be made here
        }
        throw error;
    }
}

// The text that copies `floats` floats from element `from` of typed array
// `source` to element `to` of `target`: as numbers, each read before any
// is written; where one is a NaN, `bits` (a copy of the bits) instead.
function copyText(source, target, from, to, floats, bits) {
    const indices = Array.from({ length: floats }, (_, k) => k);
    return `{
        ${indices.map((k) => `const x${k} = ${source}[${from + k}];`).join(' ')}
        if (${indices.map((k) => `x${k} !== x${k}`).join(' || ')}) {
            ${bits};
        } else {
            ${indices.map((k) => `${target}[${to + k}] = x${k};`).join(' ')}
        }
    }`;
}

// Copies floats floats of a plain Float32Array into scratch slot `slot`: as
// numbers while they are not NaN (exact for every other value), and as
// bits with one set where one is.
function copyIn(core, slot, source, floats) {
    const f32 = core.f32;
    const at = slot * (SLOT_BYTES / FLOAT_BYTES);
    for (let i = 0; i < floats; ++i) {
        const x = source[i];
        if (x !== x) {
            const bits = new Uint32Array(typedArrayBuffer.call(source),
                                         typedArrayByteOffset.call(source), floats);
            new Uint32Array(f32.buffer, f32.byteOffset + at * FLOAT_BYTES, floats).set(bits);
            return;
        }
        f32[at + i] = x;
    }
}

// The way back: slot `slot` into the first floats floats of target.
function copyOut(core, slot, target, floats) {
    const f32 = core.f32;
    const at = slot * (SLOT_BYTES / FLOAT_BYTES);
    for (let i = 0; i < floats; ++i) {
        const x = f32[at + i];
        if (x !== x) {
            typedArraySet.call(target, core.slotViews[floats][slot]);
            return;
        }
        target[i] = x;
    }
}
