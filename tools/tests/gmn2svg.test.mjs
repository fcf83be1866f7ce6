// The renderer end to end: pages of a good file, a clear error for a rejected one, usage errors.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, test } from "node:test";
import { fileURLToPath } from "node:url";

const renderer = fileURLToPath(new URL("../gmn2svg.mjs", import.meta.url));
const work = mkdtempSync(join(tmpdir(), "gmn2svg-test-"));
after(() => rmSync(work, { recursive: true, force: true }));

function gmn2svg(...args) {
    return spawnSync(process.execPath, [renderer, ...args], { encoding: "utf8" });
}

function fixture(name, text) {
    const path = join(work, name);
    writeFileSync(path, text);
    return path;
}

// A part long enough for a second page: 60 systems of four measures each.
const longPart = `[ \\meter<"4/4"> ${Array(240).fill("c d e f |").join(" ")} ]`;

test("every page of a good file is a self-contained SVG that draws its music font", () => {
    const file = fixture("long.gmn", longPart);
    const out = join(work, "pages");
    const run = gmn2svg("-o", out, file);
    assert.equal(run.status, 0, run.stderr);
    const pages = readdirSync(out).sort();
    assert.ok(pages.length >= 2, `pages: ${pages}`);
    assert.deepEqual(pages, pages.map((_, i) => `long-${i + 1}.svg`).sort());
    assert.deepEqual(run.stdout.trim().split("\n"), pages.map((_, i) => join(out, `long-${i + 1}.svg`)));
    const font = readFileSync(
        fileURLToPath(new URL("../../node_modules/@grame/guidolib/guido2-webfont/guido2-webfont.woff2",
                              import.meta.url))).toString("base64");
    for (const page of pages) {
        const svg = readFileSync(join(out, page), "utf8");
        assert.match(svg, /^<\?xml[^>]*>\s*<svg[^>]*>\n<style>@font-face \{ font-family: "Guido2"; /);
        assert.ok(svg.includes(`url(data:font/woff2;base64,${font}) format("woff2")`), page);
        assert.ok(svg.includes('font-family="Guido2"'), page);
        assert.doesNotMatch(svg, /<font[ >]/, page);
        assert.doesNotMatch(svg, /(href|src)="(https?:|file:)/, page);
    }
});

test("pages are written beside the GUIDO file without -o", () => {
    const file = fixture("beside.gmn", "[ \\clef<\"f4\"> c0*1/2 g |  ]");
    const run = gmn2svg(file);
    assert.equal(run.status, 0, run.stderr);
    assert.equal(run.stdout, join(work, "beside-1.svg") + "\n");
});

test("a rejected file is named with its line and column, writes nothing, and the others still render", () => {
    const bad = fixture("bad.gmn", "[ c d\ne ( f ]");
    const good = fixture("good.gmn", "[ c d e f ]");
    const out = join(work, "mixed");
    const run = gmn2svg(bad, good, "--output", out);
    assert.equal(run.status, 1);
    assert.match(run.stderr, new RegExp(`^gmn2svg: ${bad}:2:4: the GUIDO engine rejects the file: .+\\n$`));
    assert.deepEqual(readdirSync(out), ["good-1.svg"]);
});

test("a file the engine accepts but fails to lay out is named, and the next file still renders", () => {
    // Cut down from a viola part on which the engine's layout fails (an assertion or a memory fault
    // that ends its WebAssembly instance).
    const failing = fixture("layout.gmn",
        "[ { c0*1/4 \\tieEnd:15 ,c1 \\tieEnd:16 } { \\tieBegin:17 \\stemsDown c*1/2 \\tieBegin:18 ,e } |\n" +
        "{ c*1/4 \\tieEnd:17 ,e \\tieEnd:18 } { \\tieBegin:19 c*1/2 \\tieBegin:20 ,g } |\n" +
        "{ \\beamBegin c0 ,c1 } { c0 ,c1 } { c0 ,c1 } { c0 ,c1 } { c0 ,c1 } { c0 \\beamEnd ,c1 } |\n" +
        "\\slurBegin:107 f0*1/4. \\beamBegin g*1/16 f \\beamEnd \\slurEnd:107 \\beamBegin e*1/8 f \\beamEnd |\n" +
        "c*1/4 _ _ |\n" +
        "\\slurBegin:108 f*1/4. \\beamBegin g*1/16 f \\beamEnd \\slurEnd:108 \\beamBegin e*1/8 f \\beamEnd ]");
    const good = fixture("after.gmn", "[ c d e f ]");
    const out = join(work, "layout");
    const run = gmn2svg(failing, good, "-o", out);
    assert.equal(run.status, 1);
    assert.match(run.stderr, new RegExp(`^gmn2svg: ${failing}: the GUIDO engine failed while laying out the music \\(.+\\)\\n$`));
    assert.deepEqual(readdirSync(out), ["after-1.svg"]);
});

test("a file that cannot be read is an error of its own", () => {
    const run = gmn2svg(join(work, "missing.gmn"), "-o", join(work, "none"));
    assert.equal(run.status, 1);
    assert.match(run.stderr, /missing\.gmn: cannot read the file \(ENOENT\)/);
});

test("usage errors and help", () => {
    const cases = [
        { args: [], status: 2, stderr: /no GUIDO file given/ },
        { args: ["-x", "a.gmn"], status: 2, stderr: /unknown option -x/ },
        { args: ["a.gmn", "-o"], status: 2, stderr: /-o needs a folder/ },
        { args: ["--help"], status: 0, stdout: /^usage: gmn2svg \[-o DIR\] FILE\.gmn\.\.\./ },
        { args: ["--version"], status: 0, stdout: /^gmn2svg \d+\.\d+\.\d+\n$/ },
    ];
    for (const c of cases) {
        const run = gmn2svg(...c.args);
        assert.equal(run.status, c.status, c.args.join(" "));
        if (c.stderr) assert.match(run.stderr, c.stderr);
        if (c.stdout) assert.match(run.stdout, c.stdout);
    }
});
