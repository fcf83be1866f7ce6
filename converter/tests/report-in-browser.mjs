#!/usr/bin/env node
// Opens a batch report (FOLDER/index.html) in headless Chromium, driven through its DevTools
// protocol on a pipe, and checks what a reader sees: the page loads with no console error and no
// failed load; the rows of files not written come first, then those not drawn, then the others;
// every drawn row shows the thumbnail of its first page, loaded and with a size; and the full first
// page it links to draws its notes with the music font Guido2 (loaded in the picture's own document).
//
//   node report-in-browser.mjs CHROMIUM FOLDER
//
// Exit status 0 when every check holds, 1 when one fails, 77 (skipped) when no browser is given.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";

const [browser, folder] = process.argv.slice(2);
if (!browser || browser.endsWith("-NOTFOUND")) {
    console.log("skipped: no Chromium browser was found (scripts/setup.sh installs Debian's chromium)");
    process.exit(77);
}

const profile = mkdtempSync(join(tmpdir(), "report-in-browser-"));
const chromium = spawn(browser, ["--headless", "--no-sandbox", "--disable-gpu", "--remote-debugging-pipe",
                                 `--user-data-dir=${profile}`, "about:blank"],
                       { stdio: ["ignore", "ignore", "ignore", "pipe", "pipe"] });
const timer = setTimeout(() => finish(["the browser did not answer within 120 s"]), 120000);

// The DevTools protocol on the pipe: JSON messages, each ended by a zero byte.
let nextId = 1;
const pending = new Map();
const listeners = [];
let received = "";
chromium.stdio[4].on("data", (chunk) => {
    received += chunk.toString("utf8");
    let end;
    while ((end = received.indexOf("\0")) >= 0) {
        const message = JSON.parse(received.slice(0, end));
        received = received.slice(end + 1);
        if (message.id && pending.has(message.id)) {
            const { resolve: done, reject } = pending.get(message.id);
            pending.delete(message.id);
            if (message.error) reject(new Error(JSON.stringify(message.error)));
            else done(message.result);
        } else listeners.forEach((listen) => listen(message));
    }
});

function send(method, params = {}, sessionId = undefined) {
    const id = nextId++;
    chromium.stdio[3].write(JSON.stringify({ id, method, params, sessionId }) + "\0");
    return new Promise((done, reject) => pending.set(id, { resolve: done, reject }));
}

function nextEvent(method) {
    return new Promise((done) => {
        const listen = (message) => {
            if (message.method !== method) return;
            listeners.splice(listeners.indexOf(listen), 1);
            done(message.params);
        };
        listeners.push(listen);
    });
}

// Closes the browser, waits for it to end, then removes its profile.
async function finish(problems) {
    clearTimeout(timer);
    const ended = new Promise((done) => chromium.once("exit", done));
    if (chromium.exitCode === null) {
        chromium.stdio[3].write(JSON.stringify({ id: nextId++, method: "Browser.close" }) + "\0");
        const killer = setTimeout(() => chromium.kill("SIGKILL"), 10000);
        await ended;
        clearTimeout(killer);
    }
    rmSync(profile, { recursive: true, force: true, maxRetries: 5 });
    for (const problem of problems) console.log(`FAILED ${problem}`);
    console.log(problems.length === 0 ? "the report passed every check" : `${problems.length} checks failed`);
    process.exit(problems.length === 0 ? 0 : 1);
}

async function check() {
    const problems = [];
    const { targetId } = await send("Target.createTarget", { url: "about:blank" });
    const { sessionId } = await send("Target.attachToTarget", { targetId, flatten: true });
    const page = (method, params) => send(method, params, sessionId);
    listeners.push((message) => {
        if (message.sessionId !== sessionId) return;
        if (message.method === "Runtime.consoleAPICalled" && message.params.type === "error")
            problems.push(`console error: ${message.params.args.map((a) => a.value).join(" ")}`);
        if (message.method === "Runtime.exceptionThrown")
            problems.push(`exception: ${message.params.exceptionDetails.text}`);
        if (message.method === "Log.entryAdded" && message.params.entry.level === "error")
            problems.push(`console error: ${message.params.entry.text} ${message.params.entry.url || ""}`);
    });
    await Promise.all([page("Page.enable"), page("Runtime.enable"), page("Log.enable")]);
    const open = async (url) => {
        const loaded = nextEvent("Page.loadEventFired");
        await page("Page.navigate", { url });
        await loaded;
    };
    const evaluate = async (expression) =>
        (await page("Runtime.evaluate", { expression, awaitPromise: true, returnByValue: true })).result.value;

    const report = pathToFileURL(resolve(folder, "index.html")).href;
    await open(report);
    // The thumbnails load lazily: every one is brought into view before it is looked at.
    const rows = await evaluate(`(async () => {
        const rows = [];
        for (const row of document.querySelectorAll("tbody tr")) {
            const img = row.querySelector("img");
            if (img) {
                img.scrollIntoView();
                await new Promise((done) => img.complete ? done() : (img.onload = img.onerror = done));
            }
            const box = img ? img.getBoundingClientRect() : null;
            rows.push({ source: row.cells[0].textContent, kind: row.className,
                        page: row.querySelector("a[href$='-1.svg']")?.href,
                        picture: img && { src: img.src, complete: img.complete, naturalWidth: img.naturalWidth,
                                          width: box.width, height: box.height } });
        }
        return rows;
    })()`);
    if (rows.length === 0) problems.push("the report has no rows");
    const rank = { failed: 0, undrawn: 1, ok: 2, nomusic: 3 };
    rows.forEach((row, i) => {
        if (!(row.kind in rank)) problems.push(`${row.source}: a row of unknown kind "${row.kind}"`);
        else if (i > 0 && rank[rows[i - 1].kind] > rank[row.kind])
            problems.push(`${row.source}: a ${row.kind} row after a ${rows[i - 1].kind} one; failures come first`);
    });
    const pictures = [];
    for (const row of rows) {
        if (row.kind !== "ok") continue;
        const p = row.picture;
        if (!p) problems.push(`${row.source}: no picture`);
        else if (!p.complete || p.naturalWidth === 0 || p.width === 0 || p.height === 0)
            problems.push(`${row.source}: the picture ${p.src} did not load or has no size`);
        else if (!row.page) problems.push(`${row.source}: the picture links to no page`);
        else pictures.push(row.page);
    }
    for (const src of pictures) {
        await open(src);
        const font = await evaluate(`document.fonts.ready.then(() => ({
            check: document.fonts.check("20px Guido2"),
            loaded: [...document.fonts].some((f) => f.family.replace(/["']/g, "") === "Guido2" && f.status === "loaded"),
            glyphs: document.querySelectorAll('g[font-family="Guido2"] text').length }))`);
        if (!font.check || !font.loaded || font.glyphs === 0)
            problems.push(`${src}: the music font Guido2 is not in use (${JSON.stringify(font)})`);
    }
    console.log(`${rows.length} rows, ${pictures.length} pictures checked`);
    return problems;
}

check().then(finish, (error) => finish([`the browser could not be driven: ${error.message}`]));
