// The reducer of texts on which the GUIDO engine fails: a smallest text that fails the same way.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, test } from "node:test";
import { fileURLToPath } from "node:url";

const reducer = fileURLToPath(new URL("../gmn-reduce.mjs", import.meta.url));
const work = mkdtempSync(join(tmpdir(), "gmn-reduce-test-"));
after(() => rmSync(work, { recursive: true, force: true }));

function reduce(name, text) {
    const path = join(work, name);
    writeFileSync(path, text);
    return { path, run: spawnSync(process.execPath, [reducer, path], { encoding: "utf8" }) };
}

test("a failing text is cut down to the tied chords with a stem tag inside, failing the same way", () => {
    const { path, run } = reduce("padded.gmn", '{ [ \\meter<"4/4"> c d e f | g a b c1 | % a comment\n' +
        "{ \\tieBegin:1 \\stemsUp c0, e } { c \\tieEnd:1, e } | _ | a b c d ] }\n");
    assert.equal(run.status, 0, run.stderr);
    assert.equal(run.stdout, "{ [ { \\tieBegin:1 \\stemsUp e } { c \\tieEnd:1 , e } | _ | ] }\n");
    assert.equal(run.stderr, `gmn-reduce: ${path}: the engine fails with: memory access out of bounds\n`);
});

test("a text the engine draws or rejects has nothing to reduce", () => {
    for (const [name, text, verb] of [["good.gmn", "[ c d e f ]", "draws"], ["bad.gmn", "[ c ( ]", "rejects"]]) {
        const { path, run } = reduce(name, text);
        assert.equal(run.status, 1, name);
        assert.equal(run.stdout, "");
        assert.equal(run.stderr, `gmn-reduce: ${path}: the GUIDO engine ${verb} it; nothing to reduce\n`);
    }
    assert.equal(spawnSync(process.execPath, [reducer], { encoding: "utf8" }).status, 2);
});
