#!/usr/bin/env node
// Speed of the pictures on the shared corpus (run by hand or as the CMake target gmn2svg-benchmark,
// never as a test): the parts and published scores that `vostrel --batch` writes from
// CORPUS/scores and CORPUS/parts, and the score of every movement of CORPUS/parts (`vostrel --score`).
//
//   gmn2svg-benchmark.mjs VOSTREL CORPUS WORK
//
// 1. inside a worker: one engine draws every page of every file, one file after the other (what a
//    worker of gmn2svg does, without writing): ms a page;
// 2. the whole command: `gmn2svg --list` on the same files, every page written: ms a page of the wall
//    time, from the start of the process to its end;
// 3. the report: `vostrel --batch OUT --report` on CORPUS/scores and CORPUS/parts: wall time; size of
//    the page and of what it shows (its thumbnails), beside the size of all pictures;
// 4. the report opened in headless Chromium (when installed): time until its load event.
// Run it on two cores with taskset -c 0,1.
import { spawnSync } from "node:child_process";
import { mkdirSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { availableParallelism } from "node:os";
import { basename, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { chordTagsInFront } from "../gmn2svg/ChordTagOrder.mjs";
import { openBrowser } from "../gmn2svg/ChromiumExport.mjs";
import { compileEngine, createEngine, drawText } from "../gmn2svg/EngineDrawing.mjs";

const renderer = fileURLToPath(new URL("../gmn2svg.mjs", import.meta.url));
const [vostrel, corpus, work] = process.argv.slice(2).map((path) => path && resolve(path));
if (!work) {
    console.error("usage: gmn2svg-benchmark.mjs VOSTREL CORPUS WORK");
    process.exit(2);
}

function timed(command, args, options = {}) {
    const start = performance.now();
    const result = spawnSync(command, args, { encoding: "utf8", maxBuffer: 1 << 28, ...options });
    return { seconds: (performance.now() - start) / 1000, result };
}

function filesBelow(folder, test) {
    return readdirSync(folder, { recursive: true }).map((name) => join(folder, name)).filter(test).sort();
}

const bytes = (paths) => paths.reduce((sum, path) => sum + statSync(path).size, 0);
const mib = (size) => `${(size / 2 ** 20).toFixed(1)} MiB`;

rmSync(work, { recursive: true, force: true });
mkdirSync(join(work, "scores"), { recursive: true });
const gmnFolder = join(work, "gmn");
timed(vostrel, ["--batch", gmnFolder, join(corpus, "scores"), join(corpus, "parts")]);
const movements = new Map();
for (const name of readdirSync(join(corpus, "parts")).filter((n) => n.endsWith(".msd")).sort()) {
    const movement = /^(.+?)-p\d+(-[^.]*)?\.msd$/.exec(name)?.[1] ?? name;
    movements.set(movement, [...(movements.get(movement) ?? []), join(corpus, "parts", name)]);
}
for (const [movement, parts] of movements)
    timed(vostrel, ["--log", "/dev/null", "--score", join(work, "scores", `${movement}.gmn`), ...parts]);
const files = [...filesBelow(gmnFolder, (p) => p.endsWith(".gmn")), ...filesBelow(join(work, "scores"), (p) => p.endsWith(".gmn"))];
console.log(`${files.length} GUIDO files (${movements.size} movement scores among them), ${availableParallelism()} cores`);

// 1. One engine, file after file.
const compiled = await compileEngine();
let engine = await createEngine(compiled);
let pages = 0;
let failed = 0;
const start = performance.now();
for (const file of files) {
    const result = drawText(engine, chordTagsInFront(readFileSync(file, "latin1")).text, null);
    if (result.status === "drawn") pages += result.pages.length;
    else failed++;
    if (result.engineLost) engine = await createEngine(compiled);
}
const inside = performance.now() - start;
console.log(`inside a worker: ${pages} pages in ${(inside / 1000).toFixed(2)} s, ${(inside / pages).toFixed(1)} ms a page ` +
            `(${failed} files not drawn)`);

// 2. The whole command.
const list = join(work, "files.list");
writeFileSync(list, files.join("\n") + "\n");
const command = timed(process.execPath, [renderer, "-o", join(work, "pictures"), "--list", list]);
// Pages are counted from the paths it prints: files of the same name from two folders share one name
// in the output folder.
const written = command.result.stdout.split("\n").filter((line) => line.endsWith(".svg")).length;
console.log(`gmn2svg: ${written} pages in ${command.seconds.toFixed(2)} s, ` +
            `${((1000 * command.seconds) / written).toFixed(1)} ms a page (exit ${command.result.status})`);

// 3. The report.
const out = join(work, "report");
const report = timed(vostrel, ["--batch", out, "--report", join(corpus, "scores"), join(corpus, "parts")]);
const summary = report.result.stdout.split("\n").filter((line) => /^(files|pictures):/.test(line)).join("; ");
const thumbnails = filesBelow(out, (p) => p.endsWith("-thumbnail.png"));
const page = join(out, "index.html");
console.log(`report: ${report.seconds.toFixed(1)} s (${summary}); index.html ${mib(statSync(page).size)}, ` +
            `with its ${thumbnails.length} thumbnails ${mib(statSync(page).size + bytes(thumbnails))}; all pictures ` +
            `${mib(bytes(filesBelow(out, (p) => p.endsWith(".svg") || p.endsWith(".png"))))}`);

// 4. The report in a browser.
const browser = await openBrowser();
if (!browser.ok) console.log(`the report in Chromium: not measured, ${browser.problem}`);
else {
    await browser.send("Page.enable");
    const opened = performance.now();
    await browser.send("Page.navigate", { url: pathToFileURL(page).href });
    // Open: the page loaded and every thumbnail in view drawn (the others load as they come into view).
    const shown = `document.readyState === "complete" && [...document.images].every((img) =>
        img.getBoundingClientRect().top > innerHeight || (img.complete && img.naturalWidth > 0))`;
    while (!(await browser.send("Runtime.evaluate", { expression: shown, returnByValue: true })).result.value)
        await new Promise((done) => setTimeout(done, 10));
    console.log(`the report in Chromium: open in ${((performance.now() - opened) / 1000).toFixed(2)} s ` +
                `(${basename(page)} loaded, the thumbnails in view drawn)`);
    await browser.close();
}
