// PNG and PDF pictures of SVG pages through headless Chromium, driven through its DevTools protocol
// on a pipe. One browser serves the whole run, one page at a time.
import { spawn } from "node:child_process";
import { accessSync, constants, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { delimiter, join } from "node:path";
import { pageSize } from "./SvgPage.mjs";

const NAMES = ["chromium", "chromium-browser"];
// A PNG has two pixels for every unit of the page (the engine's page is 622 units wide).
const PNG_SCALE = 2;
// The longest a single request to the browser may take.
const DEADLINE_MS = 60000;

function findChromium() {
    for (const folder of (process.env.PATH ?? "").split(delimiter)) {
        for (const name of NAMES) {
            const path = join(folder, name);
            try {
                accessSync(path, constants.X_OK);
                return path;
            } catch {
                // not in this folder
            }
        }
    }
    return null;
}

// The page's SVG as an element of an HTML page, of the given CSS size.
function inlineSvg(svg, width, height) {
    const start = svg.indexOf("<svg");
    return `<svg style="display:block;width:${width};height:${height}"` + svg.slice(start + 4);
}

class Browser {
    constructor(process, profile) {
        this.process = process;
        this.profile = profile;
        this.nextId = 1;
        this.pending = new Map();
        this.received = "";
        this.turn = Promise.resolve();
        this.ended = new Promise((resolve) => process.once("exit", resolve));
        process.stdio[4].on("data", (chunk) => this.receive(chunk));
        process.once("exit", () => {
            for (const { reject } of this.pending.values()) reject(new Error("the browser ended"));
            this.pending.clear();
        });
    }

    receive(chunk) {
        this.received += chunk.toString("utf8");
        let end;
        while ((end = this.received.indexOf("\0")) >= 0) {
            const message = JSON.parse(this.received.slice(0, end));
            this.received = this.received.slice(end + 1);
            const waiting = this.pending.get(message.id);
            if (!waiting) continue;
            this.pending.delete(message.id);
            if (message.error) waiting.reject(new Error(message.error.message));
            else waiting.resolve(message.result);
        }
    }

    send(method, params = {}) {
        const id = this.nextId++;
        this.process.stdio[3].write(JSON.stringify({ id, method, params, sessionId: this.session }) + "\0");
        return new Promise((resolve, reject) => {
            const timer = setTimeout(() => {
                this.pending.delete(id);
                reject(new Error(`the browser did not answer ${method} within ${DEADLINE_MS / 1000} s`));
            }, DEADLINE_MS);
            this.pending.set(id, {
                resolve: (result) => (clearTimeout(timer), resolve(result)),
                reject: (error) => (clearTimeout(timer), reject(error)),
            });
        });
    }

    async attach() {
        this.session = undefined;
        const { targetId } = await this.send("Target.createTarget", { url: "about:blank" });
        const { sessionId } = await this.send("Target.attachToTarget", { targetId, flatten: true });
        this.session = sessionId;
        this.frameId = (await this.send("Page.getFrameTree")).frameTree.frame.id;
    }

    // Shows the HTML and waits until its fonts are loaded.
    async show(html, width, height, scale) {
        await this.send("Emulation.setDeviceMetricsOverride", { width, height, deviceScaleFactor: scale, mobile: false });
        await this.send("Page.setDocumentContent", { frameId: this.frameId, html });
        await this.send("Runtime.evaluate", { expression: "document.fonts.ready.then(() => true)", awaitPromise: true });
    }

    // Requests one after the other: the browser shows one document at a time.
    inTurn(work) {
        const result = this.turn.then(work);
        this.turn = result.catch(() => {});
        return result;
    }

    // The page as a PNG image.
    png(svg) {
        return this.inTurn(async () => {
            const { width, height } = pageSize(svg);
            const w = Math.ceil(width), h = Math.ceil(height);
            await this.show(`<body style="margin:0;background:white">${inlineSvg(svg, `${w}px`, `${h}px`)}</body>`, w, h, PNG_SCALE);
            const { data } = await this.send("Page.captureScreenshot", { format: "png" });
            return Buffer.from(data, "base64");
        });
    }

    // The pages as one PDF document, each page on a sheet of A4 paper.
    pdf(svgs) {
        return this.inTurn(async () => {
            const sheets = svgs.map((svg) => `<div style="break-after:page">${inlineSvg(svg, "210mm", "297mm")}</div>`);
            await this.show(`<style>@page { size: 210mm 297mm; margin: 0 } body { margin: 0 }</style>${sheets.join("")}`, 794, 1123, 1);
            const { data } = await this.send("Page.printToPDF", { preferCSSPageSize: true, printBackground: true });
            return Buffer.from(data, "base64");
        });
    }

    async close() {
        if (this.process.exitCode === null && this.process.signalCode === null) {
            this.session = undefined;
            this.send("Browser.close").catch(() => {});
            const killer = setTimeout(() => this.process.kill("SIGKILL"), 10000);
            await this.ended;
            clearTimeout(killer);
        }
        rmSync(this.profile, { recursive: true, force: true, maxRetries: 5 });
    }
}

// A started browser, with ok set; or { ok: false, problem } saying why there is none.
export async function openBrowser() {
    const executable = findChromium();
    if (!executable) return { ok: false, problem: "Chromium is not installed (no chromium on the PATH; Debian's package is chromium)" };
    const profile = mkdtempSync(join(tmpdir(), "gmn2svg-chromium-"));
    const child = spawn(executable, ["--headless", "--no-sandbox", "--disable-gpu", "--remote-debugging-pipe",
                                     "--no-first-run", "--disable-background-networking", "--disable-component-update",
                                     "--disable-sync", `--user-data-dir=${profile}`, "about:blank"],
                        { stdio: ["ignore", "ignore", "ignore", "pipe", "pipe"] });
    const browser = new Browser(child, profile);
    const started = await new Promise((resolve) => {
        child.once("error", (error) => resolve(error));
        browser.attach().then(() => resolve(null), (error) => resolve(error));
    });
    if (started) {
        await browser.close();
        return { ok: false, problem: `Chromium (${executable}) could not be started: ${started.message}` };
    }
    browser.ok = true;
    return browser;
}
