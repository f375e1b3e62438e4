// SPDX-License-Identifier: MIT
// The inputs and the hash of tests/linalg/digest_test.cpp, written again in
// JavaScript: the same generator (oracle::Inputs), the same draws per
// operation, the same FNV-1a over each result's bits, low byte first.
// Nothing here but checkedInDigests needs Node.js: a browser runs it too.
const MASK64 = (1n << 64n) - 1n;
const FNV_OFFSET = 0xcbf29ce484222325n;
const FNV_PRIME = 0x100000001b3n;

export const sizes = {
    array: 1031,
    calls: 257,
    blocks: 16,
    vectorsPerBlock: 67,
    matricesPerBlock: 17,
};

const SPECIALS = [
    0x00000000, 0x80000000, 0x7f800000, 0xff800000, 0x7fc00000, 0x00000001,
    0x80000001, 0x00800000, 0x7f7fffff, 0xff7fffff, 0x3f800000, 0xbf800000,
];

const scratch = new DataView(new ArrayBuffer(4));

// The bits of value rounded to float. A JavaScript number keeps no NaN
// bits, so a NaN counts as the canonical 0x7FC00000: what every path
// computes, which the native digest checks bit for bit.
export function floatBits(value) {
    if (Number.isNaN(value)) {
        return 0x7fc00000;
    }
    scratch.setFloat32(0, value, true);
    return scratch.getUint32(0, true);
}

// splitmix64: small, fast and the same everywhere.
class SplitMix {
    #state;

    constructor(seed) {
        this.#state = seed & MASK64;
    }

    next() {
        this.#state = (this.#state + 0x9e3779b97f4a7c15n) & MASK64;
        let z = this.#state;
        z = ((z ^ (z >> 30n)) * 0xbf58476d1ce4e5b9n) & MASK64;
        z = ((z ^ (z >> 27n)) * 0x94d049bb133111ebn) & MASK64;
        return z ^ (z >> 31n);
    }
}

// oracle::Inputs: a mix of special values, any bit pattern, subnormals and
// ordinary magnitudes. Everything as bit patterns.
export class Inputs {
    #bits;

    constructor(seed) {
        this.#bits = new SplitMix(seed);
    }

    nextFloatBits() {
        const bits = this.#bits.next();
        const low = Number(bits & 0xffffffffn);
        switch (Number((bits >> 32n) % 16n)) {
            case 0:
                return SPECIALS[low % SPECIALS.length];
            case 1:
                return low;
            case 2:
                return (low & 0x807fffff) >>> 0;
            default: {
                // Exact in double and in float: a 24-bit integer times 2^-24.
                const unit = (low >>> 8) * 2 ** -24;
                return floatBits((unit * 2 - 1) * 1024);
            }
        }
    }

    // Fills count items of an array's bits.
    fill(bits, first, count) {
        for (let i = first; i < first + count; ++i) {
            bits[i] = this.nextFloatBits();
        }
    }
}

const ANGLE_SPECIALS = [
    0x00000000, 0x80000000, 0x7f800000, 0xff800000, 0x7fc00000, 0xffc00000, 0x7fc12345,
    0x7f800001, 0xffa00000, 0x00000001, 0x80000001, 0x007fffff, 0x00800000, 0x7f7fffff,
    0xff7fffff, 0x3f800000, 0xbf800000, 0x3f000000, 0xbf000000,
];

// x's bits moved by ulps steps of its magnitude.
function moved(bits, ulps) {
    return (bits + ulps) >>> 0;
}

// Angles of tests/linalg/digest_test.cpp: the trigonometry's arguments, as bit
// patterns, from a splitmix64 seeded with two floats of an Inputs.
export class Angles {
    #bits;

    constructor(inputs) {
        const high = BigInt(inputs.nextFloatBits());
        const low = BigInt(inputs.nextFloatBits());
        this.#bits = new SplitMix((high << 32n) | low);
    }

    nextBits() {
        const bits = this.#bits.next();
        const low = Number(bits & 0xffffffffn);
        const high = Number(bits >> 32n);
        const ulps = ((high >>> 8) % 9) - 4;
        switch (high % 16) {
            case 0:
                return ANGLE_SPECIALS[low % ANGLE_SPECIALS.length];
            case 1:
            case 2:
                return low;
            case 3:
                return (low & 0x807fffff) >>> 0;
            case 4:
            case 5:
            case 6:
            case 7: {
                const k = (low | 0) >> ((high >>> 4) % 32);
                return k === 0 ? 0 : moved(floatBits(k * (Math.PI / 2)), ulps);
            }
            case 8:
            case 9:
                return floatBits((low >>> 8) * 2 ** -23 - 1);
            case 10: {
                const base = (low & 1) !== 0 ? 1 : 0.5;
                return moved(floatBits((low & 2) !== 0 ? -base : base), ulps);
            }
            default: {
                const exponent = 127 - 30 + ((high >>> 4) % 63);
                return ((low & 0x807fffff) | (exponent << 23)) >>> 0;
            }
        }
    }

    // The next argument as a JavaScript number (a NaN loses its bits).
    next() {
        scratch.setUint32(0, this.nextBits(), true);
        return scratch.getFloat32(0, true);
    }

    // Fills count items of an array's bits.
    fill(bits, first, count) {
        for (let i = first; i < first + count; ++i) {
            bits[i] = this.nextBits();
        }
    }
}

export function seedOf(name) {
    let state = FNV_OFFSET;
    for (const byte of new TextEncoder().encode(name)) {
        state = ((state ^ BigInt(byte)) * FNV_PRIME) & MASK64;
    }
    return state;
}

export class Hash {
    #state = FNV_OFFSET;

    add(bits) {
        for (let i = 0; i < bits.length; ++i) {
            const word = bits[i];
            for (let byte = 0; byte < 4; ++byte) {
                const value = BigInt((word >>> (8 * byte)) & 0xff);
                this.#state = ((this.#state ^ value) * FNV_PRIME) & MASK64;
            }
        }
    }

    hex() {
        return this.#state.toString(16).padStart(16, '0');
    }
}

// The "name digest" lines of a digest file, as a Map; '#' starts a comment.
export function parseDigests(text) {
    const digests = new Map();
    for (const line of text.split('\n')) {
        const [name, digest] = line.trim().split(/\s+/);
        if (name && !name.startsWith('#') && digest) {
            digests.set(name, digest);
        }
    }
    return digests;
}

// The checked-in tests/digest/linalg.txt, read with Node.js.
export async function checkedInDigests() {
    const { readFile } = await import('node:fs/promises');
    const url = new URL('../../tests/digest/linalg.txt', import.meta.url);
    return parseDigests(await readFile(url, 'utf8'));
}
