// The renderer end to end: pages of a good file, a clear error for a rejected one, usage errors.
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { once } from "node:events";
import { closeSync, existsSync, mkdirSync, mkdtempSync, openSync, readdirSync, readFileSync, rmSync, symlinkSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, test } from "node:test";
import { inflateSync } from "node:zlib";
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

// Cut down from the Beethoven viola part that vostrel writes: tied chords with a stem tag after the
// tie's start, on which the engine's layout fails as written.
const tiedChords =
    "[ { c0*1/4 \\tieEnd:15 ,c1 \\tieEnd:16 } { \\tieBegin:17 \\stemsDown c*1/2 \\tieBegin:18 ,e } |\n" +
    "{ c*1/4 \\tieEnd:17 ,e \\tieEnd:18 } { \\tieBegin:19 c*1/2 \\tieBegin:20 ,g } |\n" +
    "{ \\beamBegin c0 ,c1 } { c0 ,c1 } { c0 ,c1 } { c0 ,c1 } { c0 ,c1 } { c0 \\beamEnd ,c1 } |\n" +
    "\\slurBegin:107 f0*1/4. \\beamBegin g*1/16 f \\beamEnd \\slurEnd:107 \\beamBegin e*1/8 f \\beamEnd |\n" +
    "c*1/4 _ _ |\n" +
    "\\slurBegin:108 f*1/4. \\beamBegin g*1/16 f \\beamEnd \\slurEnd:108 \\beamBegin e*1/8 f \\beamEnd ]";

// The engine's layout fails on this even after the workaround: an empty voice with a meter beside a
// voice without one whose chord ends on the first bar line.
const engineAbort = '{ [ \\meter<"3/4"> ] , [ c c { c } c ] }';

test("a text the engine's layout fails on as written is drawn with a workaround, and its pages say so", () => {
    const file = fixture("tied.gmn", tiedChords);
    const out = join(work, "tied");
    const run = gmn2svg("-o", out, file);
    const note = "drawn with a workaround for the GUIDO engine: the tags of 1 chord moved to the chord's front";
    assert.equal(run.status, 0, run.stderr);
    assert.equal(run.stderr, `gmn2svg: ${file}: note: ${note}\n`);
    assert.equal(readFileSync(file, "utf8"), tiedChords);
    const svg = readFileSync(join(out, "tied-1.svg"), "utf8");
    assert.ok(svg.includes(`<title>${note}</title>`), svg.slice(0, 300));
    assert.match(svg, new RegExp(`<text [^>]*>${note}</text>`));
    const plain = fixture("plain.gmn", "[ { c, e } { \\tieBegin c, e } { c \\tieEnd, e } ]");
    assert.equal(gmn2svg("-o", out, plain).status, 0);
    assert.doesNotMatch(readFileSync(join(out, "plain-1.svg"), "utf8"), /<title>|workaround/);
});

test("a file on which the engine fails is named with the engine's message, and the files after it are drawn", () => {
    const files = ["before", "abort", "after", "abort2", "last"].map((name) =>
        fixture(`${name}.gmn`, name.startsWith("abort") ? engineAbort : "[ c d e f ]"));
    const out = join(work, "abort");
    // One engine: the worker whose engine failed must be replaced for the files after it.
    const run = gmn2svg("-j", "1", "-o", out, ...files);
    assert.equal(run.status, 1);
    const failed = (file) => `gmn2svg: ${file}: the GUIDO engine failed while laying out the music ` +
                             "(Assertion failed: false, at: ../../src/engine/graphic/GRVoiceManager.cpp,414,DoBreak)\n";
    assert.equal(run.stderr, failed(files[1]) + failed(files[3]));
    assert.deepEqual(readdirSync(out).sort(), ["after-1.svg", "before-1.svg", "last-1.svg"]);
    assert.deepEqual(run.stdout.trim().split("\n"), ["before", "after", "last"].map((name) => join(out, `${name}-1.svg`)));
});

test("files that cannot be read or written are named with the reason in words", () => {
    const missing = join(work, "missing.gmn");
    const unreadable = gmn2svg(missing, "-o", join(work, "none"));
    assert.equal(unreadable.status, 1);
    assert.equal(unreadable.stderr, `gmn2svg: ${missing}: cannot read the file: no such file or directory\n`);
    const good = fixture("unwritable.gmn", "[ c ]");
    const notAFolder = fixture("plain-file", "");
    const unwritable = gmn2svg("-o", join(notAFolder, "sub"), good);
    assert.equal(unwritable.status, 1);
    assert.match(unwritable.stderr, /^gmn2svg: cannot create the output folder .*plain-file\/sub: not a directory\n$/);
    assert.doesNotMatch(unreadable.stderr + unwritable.stderr, /\(E[A-Z]+\)|ENOENT|ENOTDIR/);
});

test("usage errors and help", () => {
    const cases = [
        { args: [], status: 2, stderr: /no GUIDO file given/ },
        { args: ["-x", "a.gmn"], status: 2, stderr: /unknown option -x/ },
        { args: ["a.gmn", "-o"], status: 2, stderr: /-o needs a folder or -/ },
        { args: ["-j", "0", "a.gmn"], status: 2, stderr: /-j takes a number of engines of 1 or more, not "0"/ },
        { args: ["--png", "--pdf", "a.gmn"], status: 2, stderr: /--png and --pdf exclude each other/ },
        { args: ["--help"], status: 0, stdout: /^usage: gmn2svg \[-o DIR\|-\] \[--pages N\[-M\]\]/ },
        { args: ["--version"], status: 0, stdout: /^gmn2svg \d+\.\d+\.\d+\n$/ },
    ];
    for (const c of cases) {
        const run = gmn2svg(...c.args);
        assert.equal(run.status, c.status, c.args.join(" "));
        if (c.stderr) assert.match(run.stderr, c.stderr);
        if (c.stdout) assert.match(run.stdout, c.stdout);
    }
});

test("-o - writes the one page of the one file to standard output, and refuses more", () => {
    const short = fixture("short.gmn", "[ c d e f ]");
    const one = gmn2svg("-o", "-", short);
    assert.equal(one.status, 0, one.stderr);
    assert.match(one.stdout, /^<\?xml[^>]*>\s*<svg[^>]*>\n<style>@font-face/);
    assert.match(one.stdout, /<\/svg>\s*$/);
    assert.ok(!existsSync(join(work, "-")), "no folder named -");

    const long = fixture("long-out.gmn", longPart);
    const many = gmn2svg("-o", "-", long);
    assert.equal(many.status, 1);
    assert.equal(many.stdout, "");
    assert.match(many.stderr, new RegExp(`^gmn2svg: ${long}: has \\d+ pages, and -o - writes one page; choose it with --pages N\\n$`));
    const chosen = gmn2svg("-o", "-", "--pages", "2", long);
    assert.equal(chosen.status, 0, chosen.stderr);
    assert.match(chosen.stdout, /^<\?xml/);
    assert.notEqual(chosen.stdout, gmn2svg("-o", "-", "--pages", "1", long).stdout);

    const two = gmn2svg("-o", "-", short, long);
    assert.equal(two.status, 2);
    assert.match(two.stderr, /-o - writes the picture of one file to standard output, and 2 files are given/);
});

test("standard output that cannot be written is named with the reason; a reader that went away ends the run quietly", async () => {
    const file = fixture("to-output.gmn", "[ c d e f ]");
    for (const args of [["-o", "-", file], ["-o", join(work, "listed-to-full"), file]]) {
        const full = openSync("/dev/full", "w");
        const run = spawnSync(process.execPath, [renderer, ...args], { encoding: "utf8", stdio: ["ignore", full, "pipe"] });
        closeSync(full);
        assert.equal(run.status, 1, args.join(" "));
        assert.equal(run.stderr, "gmn2svg: cannot write standard output: no space left on device\n", args.join(" "));
    }
    // The reader's end is closed before the renderer writes its page.
    const child = spawn(process.execPath, [renderer, "-o", "-", file], { stdio: ["ignore", "pipe", "pipe"] });
    child.stdout.destroy();
    let stderr = "";
    child.stderr.on("data", (data) => (stderr += data));
    const [status] = await once(child, "close");
    assert.equal(status, 1);
    assert.equal(stderr, "");
});

test("--pages draws only the pages chosen, named by their numbers", () => {
    const file = fixture("paged.gmn", longPart);
    const all = join(work, "paged-all");
    assert.equal(gmn2svg("-o", all, file).status, 0);
    const count = readdirSync(all).length;
    assert.ok(count >= 3, `pages: ${count}`);
    const cases = [
        { pages: "2-3", written: ["paged-2.svg", "paged-3.svg"] },
        { pages: "1", written: ["paged-1.svg"] },
        { pages: `${count}-${count + 5}`, written: [`paged-${count}.svg`] },
    ];
    for (const c of cases) {
        const out = join(work, `paged-${c.pages}`);
        const run = gmn2svg("--pages", c.pages, "-o", out, file);
        assert.equal(run.status, 0, run.stderr);
        assert.deepEqual(readdirSync(out).sort(), c.written.sort(), c.pages);
        for (const name of c.written) assert.equal(readFileSync(join(out, name), "utf8"), readFileSync(join(all, name), "utf8"), name);
    }
    const beyond = gmn2svg("--pages", `${count + 1}-${count + 2}`, "-o", join(work, "beyond"), file);
    assert.equal(beyond.status, 1);
    assert.equal(beyond.stderr, `gmn2svg: ${file}: has ${count} pages; --pages ${count + 1}-${count + 2} chooses none of them\n`);
    for (const bad of ["0", "3-2", "x", "1-", "-2"]) {
        const run = gmn2svg("--pages", bad, file);
        assert.equal(run.status, 2, bad);
        assert.match(run.stderr, /--pages takes a page N or a range N-M counted from 1/, bad);
    }
});

// The folder of this node alone on the PATH: no browser can be found there.
function pathWithoutBrowser() {
    const folder = join(work, "no-browser");
    mkdirSync(folder, { recursive: true });
    if (!existsSync(join(folder, "node"))) symlinkSync(process.execPath, join(folder, "node"));
    return folder;
}

test("--png and --pdf say so when Chromium is not installed", () => {
    const file = fixture("nobrowser.gmn", "[ c ]");
    for (const format of ["--png", "--pdf"]) {
        const run = spawnSync(process.execPath, [renderer, format, "-o", join(work, "nobrowser"), file],
                              { encoding: "utf8", env: { ...process.env, PATH: pathWithoutBrowser() } });
        assert.equal(run.status, 1);
        assert.equal(run.stderr, `gmn2svg: ${format} draws through headless Chromium, and Chromium is not installed ` +
                                 "(no chromium on the PATH; Debian's package is chromium); nothing was drawn\n");
    }
});

const browserInstalled = spawnSync("sh", ["-c", "command -v chromium || command -v chromium-browser"]).status === 0;

test("--png writes PNG pages and --pdf one PDF of the pages", { skip: !browserInstalled && "Chromium is not installed" }, () => {
    const file = fixture("printed.gmn", longPart);
    const out = join(work, "printed");
    const png = gmn2svg("--png", "--pages", "1-2", "-o", out, file);
    assert.equal(png.status, 0, png.stderr);
    assert.deepEqual(readdirSync(out).sort(), ["printed-1.png", "printed-2.png"]);
    for (const name of readdirSync(out)) {
        const data = readFileSync(join(out, name));
        assert.equal(data.subarray(0, 8).toString("hex"), "89504e470d0a1a0a", name);
        // width and height from the IHDR chunk: two pixels a unit of the 622-unit page
        assert.equal(data.readUInt32BE(16), 1244, name);
        assert.ok(data.readUInt32BE(20) > 1000, name);
    }
    const pdf = gmn2svg("--pdf", "--pages", "1-3", "-o", out, file);
    assert.equal(pdf.status, 0, pdf.stderr);
    assert.equal(pdf.stdout, join(out, "printed.pdf") + "\n");
    const document = readFileSync(join(out, "printed.pdf")).toString("latin1");
    assert.ok(document.startsWith("%PDF-"));
    assert.equal(document.match(/\/Type\s*\/Page[^s]/g).length, 3);
});

test("--list names more files to draw, one a line, after those given", () => {
    const a = fixture("listed-a.gmn", "[ c ]");
    const b = fixture("listed-b.gmn", "[ d ]");
    const c = fixture("listed-c.gmn", "[ e ]");
    const list = fixture("files.list", `${b}\n${c}\n`);
    const out = join(work, "listed");
    const run = gmn2svg("-o", out, a, "--list", list);
    assert.equal(run.status, 0, run.stderr);
    assert.deepEqual(run.stdout.trim().split("\n"), ["a", "b", "c"].map((name) => join(out, `listed-${name}-1.svg`)));
    const missing = gmn2svg("--list", join(work, "no.list"));
    assert.equal(missing.status, 2);
    assert.match(missing.stderr, /cannot read the list of GUIDO files .*no\.list: no such file or directory/);
});

test("--thumbnail writes a small PNG of the first page with its music drawn, without a browser", () => {
    const file = fixture("thumb.gmn", longPart);
    const out = join(work, "thumb");
    const run = spawnSync(process.execPath, [renderer, "--thumbnail", "240", "-o", out, file],
                          { encoding: "utf8", env: { ...process.env, PATH: pathWithoutBrowser() } });
    assert.equal(run.status, 0, run.stderr);
    assert.ok(run.stdout.trim().split("\n").includes(join(out, "thumb-thumbnail.png")), run.stdout);
    const png = readFileSync(join(out, "thumb-thumbnail.png"));
    assert.equal(png.subarray(0, 8).toString("hex"), "89504e470d0a1a0a");
    assert.equal(png.readUInt32BE(16), 240);
    const [, width, height] = /viewBox="0 0 (\d+) (\d+)"/.exec(readFileSync(join(out, "thumb-1.svg"), "utf8")).map(Number);
    assert.equal(png.readUInt32BE(20), Math.round((240 * height) / width));
    assert.ok(png.length > 1000 && png.length < 20000, `${png.length} bytes`);
    // The greys of the pixels: white paper with ink on it (staff lines, notes).
    const grey = inflateSync(png.subarray(png.indexOf("IDAT") + 4, png.indexOf("IEND") - 8));
    const counts = new Map();
    for (let i = 0; i < grey.length; i++) {
        if (i % 121 === 0) continue; // each row's filter byte
        for (const nibble of [grey[i] >> 4, grey[i] & 15]) counts.set(nibble, (counts.get(nibble) ?? 0) + 1);
    }
    const pixels = [...counts.values()].reduce((a, b) => a + b);
    assert.ok(counts.get(15) > pixels * 0.7, "mostly white");
    const dark = [...counts].filter(([grey]) => grey <= 7).reduce((sum, [, count]) => sum + count, 0);
    assert.ok(dark > pixels * 0.01, `ink on ${dark} of ${pixels} pixels`);
    for (const bad of ["0", "x", "10000"]) assert.equal(gmn2svg("--thumbnail", bad, file).status, 2, bad);
    assert.equal(gmn2svg("--thumbnail", "100", "-o", "-", file).status, 2);
});
