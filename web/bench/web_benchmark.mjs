#!/usr/bin/env node
// Benchmark of the web page (a program, not a test): what the page downloads, how long it takes
// from loading to its first drawn page, and how long the converters take in the browser against the
// native programs on the shared corpus.
//
//   node web_benchmark.mjs --chromium PATH --site DIR --shared DIR --vostrel PATH --tandrel PATH
//                          --kelvane-host PATH [--rounds N] [--corpus-rounds N]
//
// --rounds: page loads for the time to the first drawn page (default 5); --corpus-rounds: runs of
// every file set in the browser and natively, taking turns; each file counts with its fastest run
// (default 3).
//
// Run it under `taskset -c 0,1` for the figures of a machine with two cores (the browser inherits the
// cores). Every file set is also reported in two halves, split by a hash of the file's path (the
// first byte of its SHA-1 even or odd), so that a figure is never only from the files it was read on.
import { spawnSync } from "node:child_process";
import { createHash } from "node:crypto";
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { basename, join } from "node:path";
import { pathToFileURL } from "node:url";
import { gzipSync } from "node:zlib";

const args = {};
for (let i = 2; i + 1 < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, "")] = process.argv[i + 1];
for (const key of ["chromium", "site", "shared", "vostrel", "tandrel", "kelvane-host"]) {
    if (!args[key]) {
        console.error(`web_benchmark.mjs: --${key} is missing`);
        process.exit(2);
    }
}
const rounds = Number(args.rounds || 5);
const corpusRounds = Number(args["corpus-rounds"] || 3);
const { chromium } = createRequire(import.meta.url)("playwright-core");
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const half = (path) => (createHash("sha1").update(path).digest()[0] % 2 === 0 ? "A" : "B");

// ---- what the page loads ----

function downloadSize() {
    const files = ["index.html", "page.css", "font.css", "page.js", "worker-source.js"];
    let raw = 0;
    let gzip = 0;
    for (const file of files) {
        const bytes = readFileSync(join(args.site, file));
        raw += bytes.length;
        gzip += gzipSync(bytes, { level: 9 }).length;
    }
    return { raw, gzip };
}

// ---- the browser ----

async function withBrowser(work) {
    const browser = await chromium.launch({
        executablePath: args.chromium,
        args: ["--disable-gpu", "--disable-background-networking", "--disable-component-update", "--disable-sync"],
    });
    try {
        return await work(browser);
    } finally {
        await browser.close();
    }
}

// From the start of loading the page to the first page drawn for the file, in a new page each round.
async function timeToFirstPage(browser, file) {
    const times = [];
    for (let round = 0; round < rounds; round++) {
        const page = await browser.newPage();
        const start = Date.now();
        await page.goto(pathToFileURL(join(args.site, "index.html")).href);
        await page.setInputFiles("#files", [file]);
        await page.waitForSelector("article.result .pages svg", { timeout: 120000 });
        times.push(Date.now() - start);
        await page.close();
    }
    return times;
}

// Converts each file in the page's worker, one after the other; the time of each, in ms.
async function browserTimes(browser, kind, files) {
    const page = await browser.newPage();
    await page.goto(pathToFileURL(join(args.site, "index.html")).href);
    const inputs = files.map((file) => ({ name: basename(file), bytes: [...readFileSync(file)] }));
    const times = await page.evaluate(async ({ kind, inputs }) => {
        const worker = new Worker(URL.createObjectURL(new Blob([guidoconvWorkerSource], { type: "text/javascript" })));
        const ask = (message) => new Promise((resolve) => {
            worker.onmessage = (event) => resolve(event.data);
            worker.postMessage(message);
        });
        const convert = (input, id) => ask({ id, task: "convert", kind, bytes: new Uint8Array(input.bytes),
                                             name: input.name, options: {}, settingsText: null });
        // The first conversion compiles the module; it is not counted.
        await convert(inputs[0], 0);
        const measured = [];
        for (let i = 0; i < inputs.length; i++) {
            const start = performance.now();
            await convert(inputs[i], i + 1);
            measured.push(performance.now() - start);
        }
        worker.terminate();
        return measured;
    }, { kind, inputs });
    await page.close();
    return times;
}

// The whole MuseData part corpus in one run of vostrel's batch mode, in the page's worker (the
// module run directly there) and natively; wall time in ms, the fastest of the rounds.
async function wholeCorpusBatch(browser, files) {
    const page = await browser.newPage();
    await page.goto(pathToFileURL(join(args.site, "index.html")).href);
    const inputs = files.map((file) => ({ name: basename(file), bytes: [...readFileSync(file)] }));
    const browserTimes = await page.evaluate(async ({ inputs, rounds }) => {
        const batch = `onmessage = async (event) => {
            const instance = await VostrelModule({ stdout: () => {}, stderr: () => {}, quit: (s, e) => { throw e; } });
            instance.FS.mkdir("/files");
            instance.FS.chdir("/files");
            for (const input of event.data) instance.FS.writeFile(input.name, new Uint8Array(input.bytes));
            const start = performance.now();
            instance.callMain(["--batch", "out", ...event.data.map((input) => input.name)]);
            postMessage(performance.now() - start);
        };`;
        const source = guidoconvWorkerSource + "\n;\n" + batch;
        const times = [];
        for (let round = 0; round < rounds; round++) {
            const worker = new Worker(URL.createObjectURL(new Blob([source], { type: "text/javascript" })));
            times.push(await new Promise((resolve) => {
                worker.onmessage = (event) => resolve(event.data);
                worker.postMessage(inputs);
            }));
            worker.terminate();
        }
        return times;
    }, { inputs, rounds: corpusRounds });
    await page.close();
    const work = mkdtempSync(join(tmpdir(), "web-benchmark-"));
    for (const file of files) writeFileSync(join(work, basename(file)), readFileSync(file));
    const nativeRuns = [];
    for (let round = 0; round < corpusRounds; round++) {
        rmSync(join(work, "out"), { recursive: true, force: true });
        const start = process.hrtime.bigint();
        spawnSync(args.vostrel, ["--batch", "out", ...files.map((file) => basename(file))], { cwd: work });
        nativeRuns.push(Number(process.hrtime.bigint() - start) / 1e6);
    }
    rmSync(work, { recursive: true, force: true });
    return { browser: Math.min(...browserTimes), native: Math.min(...nativeRuns) };
}

// The native program run once per file, as the page runs the module once per file; wall time in ms.
function nativeTimes(commandOf, files) {
    const work = mkdtempSync(join(tmpdir(), "web-benchmark-"));
    const times = files.map((file) => {
        const folder = mkdtempSync(join(work, "run-"));
        const name = basename(file);
        writeFileSync(join(folder, name), readFileSync(file));
        const [program, ...rest] = commandOf(name);
        const start = process.hrtime.bigint();
        spawnSync(program, rest, { cwd: folder });
        return Number(process.hrtime.bigint() - start) / 1e6;
    });
    rmSync(work, { recursive: true, force: true });
    return times;
}

function corpus() {
    const shared = args.shared;
    const listed = (folder, pattern) => readdirSync(join(shared, folder)).filter((f) => pattern.test(f)).sort()
        .map((f) => join(shared, folder, f));
    return [
        { label: "MuseData parts", kind: "musedata", files: listed("corpus/musedata/parts", /\.msd$/),
          native: (name) => [args.vostrel, "--batch", "out", name] },
        { label: "MuseData multi-part files", kind: "musedata", files: listed("corpus/musedata/scores", /\.msd$/),
          native: (name) => [args.vostrel, "--batch", "out", name] },
        { label: "MIDI files (real)", kind: "midi", files: listed("midi/real", /\.mid$/),
          native: (name) => [args.tandrel, "settings.ini", name, "out.gmn"] },
        { label: "MusicXML test suite", kind: "musicxml", files: listed("musicxml/test-suite", /\.(xml|musicxml|mxl)$/),
          native: (name) => [args["kelvane-host"], name, "-o", "out.gmn"] },
    ];
}

function summary(label, files, browser, native) {
    const rows = [];
    for (const part of ["all", "A", "B"]) {
        const chosen = files.map((file, i) => i).filter((i) => part === "all" || half(files[i]) === part);
        const total = (times) => chosen.reduce((sum, i) => sum + times[i], 0);
        const b = total(browser);
        const n = total(native);
        rows.push(`| ${label} | ${part} | ${chosen.length} | ${b.toFixed(0)} | ${n.toFixed(0)} | ${(b / n).toFixed(2)} |`);
    }
    return rows;
}

const size = downloadSize();
console.log(`page download: ${(size.raw / 1048576).toFixed(2)} MiB, ${(size.gzip / 1048576).toFixed(2)} MiB with gzip -9`);
await withBrowser(async (browser) => {
    const part = join(args.shared, "corpus/musedata/parts/corelli-op1n01-01-p01.msd");
    const firstPage = await timeToFirstPage(browser, part);
    console.log(`load to first drawn page, ${basename(part)}: median ${median(firstPage)} ms of ${rounds} ` +
                `(${firstPage.join(", ")})`);
    console.log(`conversion, each file's fastest of ${corpusRounds} runs:`);
    console.log("| files | half | count | browser ms | native ms | browser / native |");
    console.log("|---|---|---|---|---|---|");
    // Browser and native runs take turns, and each file counts with its fastest run of each, so
    // that the load of a shared machine weighs on both alike.
    const fastest = (runs) => runs[0].map((_, i) => Math.min(...runs.map((run) => run[i])));
    for (const set of corpus()) {
        const browserRuns = [];
        const nativeRuns = [];
        for (let round = 0; round < corpusRounds; round++) {
            browserRuns.push(await browserTimes(browser, set.kind, set.files));
            nativeRuns.push(nativeTimes(set.native, set.files));
        }
        for (const row of summary(set.label, set.files, fastest(browserRuns), fastest(nativeRuns))) console.log(row);
    }
    const parts = corpus()[0].files;
    const whole = await wholeCorpusBatch(browser, parts);
    console.log(`the ${parts.length} MuseData parts in one batch run, fastest of ${corpusRounds}: browser ` +
                `${whole.browser.toFixed(0)} ms, native ${whole.native.toFixed(0)} ms, ` +
                `browser / native ${(whole.browser / whole.native).toFixed(2)}`);
});
