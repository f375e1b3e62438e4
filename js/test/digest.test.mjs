// SPDX-License-Identifier: MIT
// Each operation of the module, on the inputs of tests/linalg/digest_test.cpp,
// hashed the same way: the digest must be the checked-in one, which every
// native kernel set and architecture gives too.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { load } from '../detmath-node.mjs';
import { checkedInDigests } from './digest.mjs';
import { cases, digestOf, throughNumbers } from './digest_cases.mjs';

// Every kernel set of the build: the widest, and the scalar one.
const widest = await load(process.env.DETMATH_WASM);
const instances = [widest];
if (widest.kernels !== 'scalar') {
    instances.push(await load(process.env.DETMATH_WASM, { kernels: 'scalar' }));
}
// And an instance that could make no code of its own, as under a
// Content-Security-Policy without 'unsafe-eval': every call goes through
// the module's general path, with the same bits.
const realFunction = globalThis.Function;
globalThis.Function = function refused() {
    throw new EvalError('code generation from strings is refused here');
};
try {
    const general = await load(process.env.DETMATH_WASM);
    Object.defineProperty(general, 'label', { value: `${general.kernels}, no code generation` });
    instances.push(general);
} finally {
    globalThis.Function = realFunction;
}
const expected = await checkedInDigests();

// The module exposes the array operations and the trigonometry; every line
// of the checked-in digest for one of its functions is checked here.
test('every operation of the module in the checked-in digest has a case here', () => {
    const missing = [...expected.keys()].filter(
        (name) => typeof widest[name] === 'function' && !(name in cases));
    assert.deepEqual(missing, []);
});

for (const instance of instances) {
    for (const name of Object.keys(cases)) {
        test(`${name} gives the checked-in digest (${instance.label ?? instance.kernels})`, () => {
            assert.ok(expected.has(name), `tests/digest/linalg.txt has no line for ${name}`);
            const digest = throughNumbers[name] ?? expected.get(name);
            assert.equal(digestOf(instance, name), digest, `digest of ${name}`);
        });
    }
}
