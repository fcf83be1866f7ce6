#!/usr/bin/env node
// Opens the web page from the file system in headless Chromium (driven by playwright-core) and
// uses it as a reader would: files given through its file input, one after the other and several at
// once. For each file it checks the GUIDO text shown and downloaded against the native program's
// output for the same file and options, and the number of pages drawn against gmn2svg's (also for a
// part that gmn2svg draws with its workaround for the engine); for a broken file the converter's
// message, for a file the engine cannot draw the text and the reason; the zip of several files; the
// worker's drawing after the engine's instance ended on a text; and that the page logged no error. Prints how long the page took from
// loading to its first drawn page.
//
//   node page-in-browser.mjs CHROMIUM SITE_DIR
//
// Environment: VOSTREL, TANDREL, KELVANE_HOST (the native programs), GMN2SVG (tools/gmn2svg.mjs),
// SHARED_DATA_DIR, HOST_EXAMPLES_DIR. Exit status 0 when every check holds, 1 when one fails, 77
// (skipped) without a browser or the shared data.
import { spawnSync } from "node:child_process";
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { basename, join } from "node:path";
import { pathToFileURL } from "node:url";

const [browserPath, site] = process.argv.slice(2);
const environment = process.env;
if (!browserPath || browserPath.endsWith("-NOTFOUND")) {
    console.log("skipped: no Chromium browser was found (scripts/setup.sh installs Debian's chromium)");
    process.exit(77);
}
if (!environment.SHARED_DATA_DIR || !existsSync(environment.SHARED_DATA_DIR)) {
    console.log("skipped: the shared test data was not found (SHARED_DATA_DIR)");
    process.exit(77);
}
const { chromium } = createRequire(import.meta.url)("playwright-core");
const shared = environment.SHARED_DATA_DIR;
const work = mkdtempSync(join(tmpdir(), "page-in-browser-"));
const problems = [];
const check = (holds, what) => {
    if (!holds) problems.push(what);
};

// ---- what the native programs give ----

let runs = 0;
function runNative(program, args, file, name = basename(file)) {
    const folder = join(work, `native-${++runs}`);
    mkdirSync(folder);
    copyFileSync(file, join(folder, name));
    spawnSync(program, args, { cwd: folder, timeout: 60000 });
    return folder;
}

// The pages gmn2svg draws of a GUIDO file; -1 when it draws none.
function pagesOf(gmnFile) {
    const out = join(work, `pages-${++runs}`);
    const run = spawnSync(process.execPath, [environment.GMN2SVG, "-o", out, gmnFile], { timeout: 120000 });
    return run.status === 0 ? readdirSync(out).filter((f) => f.endsWith(".svg")).length : -1;
}

function expectedMuseData(file, words) {
    const folder = runNative(environment.VOSTREL, ["--batch", "out", ...words, basename(file)], file);
    const gmn = join(folder, "out", basename(file).replace(/\.[^.]*$/, ".gmn"));
    return { gmn: readFileSync(gmn), pages: pagesOf(gmn) };
}

function expectedMidi(file) {
    const name = basename(file);
    const output = name.replace(/\.mid$/, ".gmn");
    const folder = runNative(environment.TANDREL, ["settings.ini", name, output], file);
    return { gmn: readFileSync(join(folder, output)), pages: pagesOf(join(folder, output)) };
}

function expectedMusicXml(file, options = []) {
    const name = basename(file);
    const output = name.replace(/\.(musicxml|xml|mxl)$/, ".gmn");
    const folder = runNative(environment.KELVANE_HOST, [name, ...options, "-o", output], file);
    return { gmn: readFileSync(join(folder, output)), pages: pagesOf(join(folder, output)) };
}

// ---- the page ----

// What the page shows for each file.
function cardsOnPage() {
    return [...document.querySelectorAll("article.result")].map((card) => ({
        name: card.dataset.name,
        state: card.dataset.state,
        pages: card.dataset.pages === undefined ? null : Number(card.dataset.pages),
        svgs: card.querySelectorAll(".pages svg").length,
        text: card.querySelector("pre.gmn") ? card.querySelector("pre.gmn").textContent : null,
        problems: [...card.querySelectorAll(".problem")].map((p) => p.textContent),
        notes: [...card.querySelectorAll(".pages .note")].map((p) => p.textContent),
        messages: [...card.querySelectorAll("table.messages tr")].slice(1).map((row) =>
            [...row.cells].map((cell) => cell.textContent)),
    }));
}

async function waitForCards(page, count) {
    await page.waitForFunction(
        (n) => document.querySelectorAll("article.result").length === n &&
               [...document.querySelectorAll("article.result")].every((card) => card.dataset.pages !== undefined),
        count, { timeout: 120000 });
    return page.evaluate(cardsOnPage);
}

function checkCard(card, expected) {
    const text = new TextDecoder().decode(expected.gmn);
    check(card !== undefined, `${expected.name}: no result on the page`);
    if (!card) return;
    check(card.state === "done", `${card.name}: state ${card.state}, expected done`);
    check(card.text === text, `${card.name}: the GUIDO text shown differs from the native program's`);
    check(card.pages === expected.pages && card.svgs === expected.pages,
          `${card.name}: ${card.svgs} pages drawn, gmn2svg draws ${expected.pages}`);
}

async function downloadOf(page, locator) {
    const [download] = await Promise.all([page.waitForEvent("download"), locator.click()]);
    const path = join(work, `download-${++runs}`);
    await download.saveAs(path);
    return { name: download.suggestedFilename(), bytes: readFileSync(path) };
}

// The names and contents of a zip's stored (uncompressed) entries.
function zipEntries(bytes) {
    const entries = new Map();
    for (let at = 0; bytes.readUInt32LE(at) === 0x04034b50;) {
        const size = bytes.readUInt32LE(at + 18);
        const nameLength = bytes.readUInt16LE(at + 26);
        const name = bytes.subarray(at + 30, at + 30 + nameLength).toString("utf8");
        const start = at + 30 + nameLength + bytes.readUInt16LE(at + 28);
        entries.set(name, bytes.subarray(start, start + size));
        at = start + size;
    }
    return entries;
}

async function main() {
    const parts = join(shared, "corpus/musedata/parts");
    const part = join(parts, "corelli-op1n01-01-p01.msd");
    const multiPart = join(shared, "corpus/musedata/scores/corelli-op1n01-01.msd");
    const midiFile = join(shared, "midi/corrupt/00_valid.mid");
    const musicXml = join(environment.HOST_EXAMPLES_DIR, "lyrics.musicxml");
    const broken = join(environment.HOST_EXAMPLES_DIR, "bad/unclosed.musicxml");
    // The engine's layout fails on a construct of this part, which gmn2svg rewrites for drawing.
    const workaround = join(parts, "op018n1-01-p3-viola.msd");

    const browser = await chromium.launch({
        executablePath: browserPath,
        args: ["--disable-gpu", "--disable-background-networking", "--disable-component-update", "--disable-sync"],
    });
    try {
        const page = await browser.newPage({ acceptDownloads: true });
        const errors = [];
        page.on("console", (message) => {
            if (message.type() === "error") errors.push(message.text());
        });
        page.on("pageerror", (error) => errors.push(error.message));
        page.on("requestfailed", (request) => errors.push(`failed to load ${request.url()}`));

        // One MuseData part: its text, its pages, its download.
        const loading = Date.now();
        await page.goto(pathToFileURL(join(site, "index.html")).href);
        await page.setInputFiles("#files", [part]);
        let cards = await waitForCards(page, 1);
        console.log(`from loading the page to the first drawn page: ${Date.now() - loading} ms`);
        const partExpected = { name: basename(part), ...expectedMuseData(part, []) };
        checkCard(cards[0], partExpected);
        const single = await downloadOf(page, page.locator("article.result button.download"));
        check(single.name === "corelli-op1n01-01-p01.gmn", `the download is named ${single.name}`);
        check(single.bytes.equals(partExpected.gmn), "the downloaded GUIDO file differs from the native program's");

        // Several at once, with an option changed: a multi-part file, MIDI, MusicXML, a broken file
        // and one that is drawn with gmn2svg's workaround.
        await page.uncheck("#trackComments");
        await page.setInputFiles("#files", [multiPart, midiFile, musicXml, broken, workaround]);
        cards = await waitForCards(page, 5);
        const byName = (file) => cards.find((card) => card.name === basename(file));
        const expected = [
            { name: basename(multiPart), ...expectedMuseData(multiPart, ["bs", "pt-", "pm+", "s+"]) },
            { name: basename(midiFile), ...expectedMidi(midiFile) },
            { name: basename(musicXml), ...expectedMusicXml(musicXml) },
        ];
        for (const file of expected) checkCard(cards.find((card) => card.name === file.name), file);

        const brokenCard = byName(broken);
        check(brokenCard.state === "failed" && brokenCard.text === null, "the broken file is not shown as failed");
        check(brokenCard.problems.some((p) => p.includes("unclosed.musicxml: not XML: line 5: Start-end tags mismatch")),
              `the broken file's message is missing: ${brokenCard.problems}`);
        check(brokenCard.messages.some((row) => row[0] === "5" && row[2] === "error"),
              "the broken file's message has no line 5");

        const workaroundCard = byName(workaround);
        checkCard(workaroundCard, { name: basename(workaround), ...expectedMuseData(workaround, ["bs", "pt-", "pm+", "s+"]) });
        check(workaroundCard.notes.some((note) => note.includes("drawn with a workaround for the GUIDO engine")),
              `the part drawn with the workaround does not say so: ${workaroundCard.notes}`);

        // The zip: one GUIDO file for each file written, and a multi-part file's parts.
        const all = await downloadOf(page, page.locator("#downloadAll"));
        const entries = zipEntries(all.bytes);
        check(entries.get("corelli-op1n01-01.gmn")?.equals(expected[0].gmn), "the zip lacks the score");
        check(entries.get("00_valid.gmn")?.equals(expected[1].gmn), "the zip lacks the MIDI file's GUIDO file");
        check(entries.get("lyrics.gmn")?.equals(expected[2].gmn), "the zip lacks the MusicXML file's GUIDO file");
        check(entries.has("corelli-op1n01-01-p06.gmn"), "the zip lacks the parts of the multi-part file");
        check(!entries.has("unclosed.gmn"), "the zip holds a file for the broken input");

        // A file the engine cannot draw: the plug-in writes the lyrics' dy field as typed, and the
        // engine rejects a ">" there. The text is shown all the same, with the engine's reason.
        await page.fill("#dy", ">");
        await page.setInputFiles("#files", [musicXml]);
        cards = await waitForCards(page, 1);
        const undrawable = expectedMusicXml(musicXml, ["--beaming", "--comments", "--staff-numbers", "--no-debug-info",
                                                       "--line-breaks", "--lyrics", "--font-size", "12", "--dy", ">"]);
        check(undrawable.pages === -1, "gmn2svg draws the file with the dy '>'; the case tests nothing");
        check(cards[0].state === "done" && cards[0].text === new TextDecoder().decode(undrawable.gmn),
              "the text of the file that cannot be drawn is not shown");
        check(cards[0].svgs === 0 &&
              cards[0].problems.some((p) => /^No picture: the GUIDO engine rejects the file: line \d+, column \d+: syntax error/.test(p)),
              `the file that cannot be drawn does not say why: ${cards[0].problems}`);

        // The worker on a text whose layout ends the engine's instance (no converter writes one): the
        // reason, and the next text drawn by a new instance.
        const drawings = await page.evaluate(async () => {
            const worker = new Worker(URL.createObjectURL(new Blob([guidoconvWorkerSource], { type: "text/javascript" })));
            const draw = (id, gmn) => new Promise((resolve) => {
                worker.onmessage = (event) => resolve(event.data);
                worker.postMessage({ id, task: "draw", gmn });
            });
            const failed = await draw(1, '{ [ \\meter<"3/4"> ] , [ c c { c } c ] }');
            const next = await draw(2, "[ c d e f ]");
            worker.terminate();
            return { failed: failed.problem, next: next.pages.length };
        });
        check(/^the GUIDO engine failed while laying out the music \(Assertion failed/.test(drawings.failed),
              `the engine's failure is not told: ${drawings.failed}`);
        check(drawings.next === 1, `after the engine's failure the next text gives ${drawings.next} pages`);

        check(errors.length === 0, `the page logged errors: ${errors.join(" | ")}`);
    } finally {
        await browser.close();
    }
}

try {
    await main();
} catch (e) {
    problems.push(`the test stopped: ${e.stack || e}`);
}
rmSync(work, { recursive: true, force: true });
for (const problem of problems) console.log(`FAILED ${problem}`);
console.log(problems.length === 0 ? "the page passed every check" : `${problems.length} checks failed`);
process.exit(problems.length === 0 ? 0 : 1);
