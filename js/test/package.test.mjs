// SPDX-License-Identifier: MIT
// `npm pack` in js/ makes a working package by itself: the tarball,
// installed into a scratch project (offline: it needs nothing else),
// loads its own module in Node.js and computes, under its version.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { test } from 'node:test';

const npm = process.env.DETMATH_NPM ?? 'npm';
const js = fileURLToPath(new URL('..', import.meta.url));

test('the packed package installs and runs', (t) => {
    const scratch = mkdtempSync(join(tmpdir(), 'detmath-package-'));
    t.after(() => rmSync(scratch, { recursive: true, force: true }));
    const run = (args, cwd) => execFileSync(npm, args, {
        cwd, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'],
        env: { ...process.env, npm_config_update_notifier: 'false' },
    });
    run(['pack', '--pack-destination', scratch, '--silent'], js);
    const [tarball] = readdirSync(scratch).filter((name) => name.endsWith('.tgz'));
    assert.ok(tarball, 'npm pack made no tarball');
    const listing = execFileSync('tar', ['-tzf', join(scratch, tarball)], { encoding: 'utf8' });
    for (const file of ['detmath.mjs', 'detmath-node.mjs', 'detmath.d.ts', 'detmath.wasm',
                        'package.json', 'README.md']) {
        assert.match(listing, new RegExp(`^package/${file.replace('.', '\\.')}$`, 'm'), file);
    }
    assert.doesNotMatch(listing, /test\/|prepack|\.in$/);

    const project = join(scratch, 'project');
    mkdirSync(project);
    writeFileSync(join(project, 'package.json'),
                  JSON.stringify({ name: 'scratch', private: true, type: 'module' }));
    run(['install', '--offline', '--no-audit', '--no-fund', '--silent', join(scratch, tarball)],
        project);
    writeFileSync(join(project, 'main.js'), `
        import { load } from 'detmath';
        const dm = await load();
        const v = new Float32Array([1, 2, 3, 0]);
        console.log(JSON.stringify({ version: dm.version(), dot: dm.vector_dot3(v, v),
                                     sin: dm.trig_sin(0.5), kernels: dm.kernels }));
    `);
    const result = JSON.parse(execFileSync(process.execPath, ['main.js'],
                                           { cwd: project, encoding: 'utf8' }));
    assert.equal(result.dot, 14);
    assert.equal(result.sin, Math.fround(0.479425538604203));
    assert.equal(result.kernels, 'wasm-simd128');
    if (process.env.DETMATH_VERSION !== undefined) {
        assert.equal(result.version, process.env.DETMATH_VERSION);
        assert.equal(tarball, `detmath-${process.env.DETMATH_VERSION}.tgz`);
    }
});
