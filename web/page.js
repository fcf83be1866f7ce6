// The page: takes files (dropped or chosen), picks the converter by each file's content, runs it in
// the worker (see src/worker.js), and shows the GUIDO text, the converter's messages with their
// lines, the drawn pages and the downloads.
"use strict";

// A conversion or drawing that takes longer is stopped (the worker is ended and made anew).
const timeLimitSeconds = 60;

// ---- the worker ----

const worker = {
    current: null,
    url: URL.createObjectURL(new Blob([guidoconvWorkerSource], { type: "text/javascript" })),
    nextId: 1,
    pending: new Map(),

    start() {
        this.current = new Worker(this.url);
        this.current.onmessage = (event) => this.settle(event.data.id, event.data);
        this.current.onerror = (event) => {
            event.preventDefault();
            this.restart(`the worker failed: ${event.message || "unknown error"}`);
        };
    },

    // Ends the worker; every request under way fails with the reason.
    restart(reason) {
        if (this.current) this.current.terminate();
        this.current = null;
        for (const id of [...this.pending.keys()]) this.settle(id, { error: reason });
    },

    settle(id, answer) {
        const request = this.pending.get(id);
        if (!request) return;
        this.pending.delete(id);
        clearTimeout(request.timer);
        if (answer.error !== undefined) request.reject(new Error(answer.error));
        else request.resolve(answer);
    },

    // Sends a request; the answer, or an error when it fails or takes longer than the time limit.
    ask(message, transfer = []) {
        if (!this.current) this.start();
        const id = this.nextId++;
        return new Promise((resolve, reject) => {
            const timer = setTimeout(
                () => this.restart(`stopped: it took longer than ${timeLimitSeconds} s`),
                timeLimitSeconds * 1000,
            );
            this.pending.set(id, { resolve, reject, timer });
            this.current.postMessage(Object.assign({ id }, message), transfer);
        });
    },
};

// ---- what a file is ----

const converters = {
    musedata: "MuseData · vostrel",
    midi: "MIDI · tandrel (plimsor)",
    musicxml: "MusicXML · kelvane plug-in in kelvane-host",
};

// The converter for the file's content: a MIDI header, a zip container (compressed MusicXML), XML;
// else a file named as MIDI goes to the MIDI converter (which says what is wrong with it), anything
// else is MuseData (a text of records).
function kindOf(bytes, name) {
    const starts = (text) => [...text].every((c, i) => bytes[i] === c.charCodeAt(0));
    if (starts("MThd")) return "midi";
    if (starts("PK\x03\x04")) return "musicxml";
    let first = 0;
    if (starts("\xEF\xBB\xBF")) first = 3;
    while (first < bytes.length && " \t\r\n".includes(String.fromCharCode(bytes[first]))) first++;
    if (bytes[first] === "<".charCodeAt(0)) return "musicxml";
    return /\.midi?$/i.test(name) ? "midi" : "musedata";
}

// Text for the eye: UTF-8 where the bytes are UTF-8, else Latin-1 (as MuseData files often are).
function textOf(bytes) {
    try {
        return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
    } catch {
        return new TextDecoder("latin1").decode(bytes);
    }
}

// guidoconv gives GUIDO text as one character per byte.
function bytesOfLatin1(text) {
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
    return bytes;
}

function stem(name) {
    return name.replace(/^(.+)\.[^.]*$/, "$1");
}

// ---- options ----

const element = (id) => document.getElementById(id);

function options(kind) {
    if (kind === "musedata") {
        return {
            beamMode: element("beamMode").value,
            trackComments: element("trackComments").checked,
            measureNewlines: element("measureNewlines").checked,
            deferAttributes: element("deferAttributes").checked,
            editionMarks: element("editionMarks").checked,
        };
    }
    if (kind === "musicxml") {
        const chosen = {};
        for (const id of ["beaming", "comments", "staffNumbers", "debugInfo", "lineBreaks", "lyrics"])
            chosen[id] = element(id).checked;
        chosen.fontSize = element("fontSize").value;
        chosen.dy = element("dy").value;
        return chosen;
    }
    return {};
}

function settingsText() {
    const text = element("settingsText").value;
    return text === "" ? null : text;
}

// ---- showing a result ----

function make(tag, attributes = {}, ...children) {
    const node = document.createElement(tag);
    for (const [name, value] of Object.entries(attributes)) node.setAttribute(name, value);
    for (const child of children) node.append(child);
    return node;
}

function download(name, bytes, type) {
    const url = URL.createObjectURL(new Blob([bytes], { type }));
    const link = make("a", { href: url, download: name });
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
}

// The messages with their lines: the line's number, and its text from the input where it has one.
function messageTable(messages, lines) {
    const table = make("table", { class: "messages" });
    table.append(make("tr", {}, make("th", {}, "line"), make("th", {}, "column"), make("th", {}, "severity"),
                      make("th", {}, "message"), make("th", {}, "in the file")));
    for (const m of messages) {
        const source = m.line !== null && m.line >= 1 && m.line <= lines.length ? lines[m.line - 1] : "";
        table.append(make("tr", { class: m.severity },
                          make("td", { class: "line" }, m.line === null ? "" : String(m.line)),
                          make("td", {}, m.column === null ? "" : String(m.column)),
                          make("td", { class: "severity" }, m.severity),
                          make("td", { class: "text" }, m.part === null ? m.text : `part ${m.part}: ${m.text}`),
                          make("td", {}, make("code", {}, source))));
    }
    return table;
}

// One file: its card on the page and what the downloads need.
class FileCard {
    constructor(file, bytes) {
        this.file = file;
        this.bytes = bytes;
        this.kind = kindOf(bytes, file.name);
        this.lines = textOf(bytes).split(/\r\n|\r|\n/);
        this.result = null;
        this.node = make("article", { class: "result", "data-name": file.name, "data-kind": this.kind });
        element("results").append(this.node);
    }

    // The GUIDO files of this file for the zip: its own, and a multi-part file's parts.
    guidoFiles() {
        if (!this.result || this.result.gmn === null) return [];
        const files = [{ name: `${stem(this.file.name)}.gmn`, bytes: bytesOfLatin1(this.result.gmn) }];
        for (const part of this.result.parts || []) {
            if (part.gmn !== null) files.push({ name: part.name, bytes: bytesOfLatin1(part.gmn) });
        }
        return files;
    }

    show(state, statusText) {
        this.node.dataset.state = state;
        this.node.replaceChildren(make("h2", {}, make("span", { class: "name" }, this.file.name),
                                       make("span", { class: "converter" }, converters[this.kind]),
                                       make("span", { class: "status" }, statusText)));
    }

    async run() {
        this.show("converting", "converting…");
        try {
            const answer = await worker.ask({
                task: "convert",
                kind: this.kind,
                bytes: this.bytes,
                name: this.file.name,
                options: options(this.kind),
                settingsText: this.kind === "midi" ? settingsText() : null,
            });
            this.result = answer.result;
        } catch (e) {
            this.show("failed", "not converted");
            this.node.append(make("p", { class: "problem" }, `The converter gave no result: ${e.message}`));
            return;
        }
        this.showResult();
        if (this.result.gmn !== null) await this.draw();
        else this.node.dataset.pages = "0";
    }

    showResult() {
        const result = this.result;
        const written = result.gmn !== null;
        this.show(result.ok ? "done" : "failed",
                  result.ok ? "converted" : written ? "converted with a failure" : "not converted");
        if (result.messages.length) {
            const counts = ["error", "warning", "information"]
                .map((severity) => [severity, result.messages.filter((m) => m.severity === severity).length])
                .filter(([, count]) => count > 0)
                .map(([severity, count]) => `${count} ${severity}${count > 1 && severity !== "information" ? "s" : ""}`);
            this.node.append(make("details", { class: "messages", open: "" }, make("summary", {}, `Messages: ${counts.join(", ")}`),
                                  make("div", { class: "scroll" }, messageTable(result.messages, this.lines))));
        }
        this.pagesNode = make("div", { class: "pages" });
        if (written) {
            const button = make("button", { type: "button", class: "download" }, `Download ${stem(this.file.name)}.gmn`);
            button.onclick = () => download(`${stem(this.file.name)}.gmn`, bytesOfLatin1(result.gmn), "text/plain");
            this.node.append(button, this.pagesNode, make("h3", {}, "GUIDO text"),
                             make("pre", { class: "gmn" }, textOf(bytesOfLatin1(result.gmn))));
        } else {
            const problem = result.messages.filter((m) => m.severity === "error").map((m) => m.text).pop();
            this.node.append(make("p", { class: "problem" }, `No GUIDO file was written${problem ? `: ${problem}` : "."}`));
        }
        this.node.append(make("details", { class: "log" }, make("summary", {}, "Log"), make("pre", {}, result.log)));
    }

    async draw() {
        this.pagesNode.append(make("p", { class: "drawing" }, "drawing…"));
        let answer;
        try {
            answer = await worker.ask({ task: "draw", gmn: this.result.gmn });
        } catch (e) {
            answer = { pages: [], note: null, problem: `the drawing was stopped: ${e.message}` };
        }
        this.pagesNode.replaceChildren();
        this.node.dataset.pages = String(answer.pages.length);
        if (answer.note) this.pagesNode.append(make("p", { class: "note" }, `The pages are ${answer.note}.`));
        if (answer.problem !== null) {
            this.pagesNode.append(make("p", { class: "problem no-picture" }, `No picture: ${answer.problem}.`));
            return;
        }
        for (const svg of answer.pages) {
            const page = make("div", { class: "page" });
            page.innerHTML = svg;
            this.pagesNode.append(page);
        }
    }
}

// ---- zip (stored, uncompressed) for several GUIDO files ----

const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
});

function crc32(bytes) {
    let crc = 0xffffffff;
    for (const byte of bytes) crc = crcTable[(crc ^ byte) & 0xff] ^ (crc >>> 8);
    return (crc ^ 0xffffffff) >>> 0;
}

function zip(files) {
    const chunks = [];
    const directory = [];
    let offset = 0;
    const header = (size) => {
        const bytes = new Uint8Array(size);
        return { bytes, view: new DataView(bytes.buffer) };
    };
    for (const file of files) {
        const name = new TextEncoder().encode(file.name);
        const crc = crc32(file.bytes);
        const local = header(30);
        local.view.setUint32(0, 0x04034b50, true);
        local.view.setUint16(4, 10, true);
        local.view.setUint16(6, 0x0800, true); // names in UTF-8
        local.view.setUint32(14, crc, true);
        local.view.setUint32(18, file.bytes.length, true);
        local.view.setUint32(22, file.bytes.length, true);
        local.view.setUint16(26, name.length, true);
        const central = header(46);
        central.view.setUint32(0, 0x02014b50, true);
        central.view.setUint16(4, 20, true);
        central.view.setUint16(6, 10, true);
        central.view.setUint16(8, 0x0800, true);
        central.view.setUint32(16, crc, true);
        central.view.setUint32(20, file.bytes.length, true);
        central.view.setUint32(24, file.bytes.length, true);
        central.view.setUint16(28, name.length, true);
        central.view.setUint32(42, offset, true);
        chunks.push(local.bytes, name, file.bytes);
        directory.push(central.bytes, name);
        offset += 30 + name.length + file.bytes.length;
    }
    const size = directory.reduce((total, chunk) => total + chunk.length, 0);
    const end = header(22);
    end.view.setUint32(0, 0x06054b50, true);
    end.view.setUint16(8, files.length, true);
    end.view.setUint16(10, files.length, true);
    end.view.setUint32(12, size, true);
    end.view.setUint32(16, offset, true);
    return new Blob([...chunks, ...directory, end.bytes], { type: "application/zip" });
}

// ---- the page's flow ----

let cards = [];

async function convertAll() {
    element("again").disabled = true;
    for (const card of cards) await card.run();
    element("again").disabled = cards.length === 0;
    element("summary").hidden = cards.filter((card) => card.guidoFiles().length).length < 2;
}

async function takeFiles(fileList) {
    const files = [...fileList];
    for (const file of files.filter((f) => /\.ini$/i.test(f.name))) element("settingsText").value = await file.text();
    const scores = files.filter((f) => !/\.ini$/i.test(f.name));
    if (!scores.length) return;
    element("results").replaceChildren();
    cards = [];
    for (const file of scores) cards.push(new FileCard(file, new Uint8Array(await file.arrayBuffer())));
    await convertAll();
}

function uniqueNames(files) {
    const seen = new Map();
    return files.map((file) => {
        const count = (seen.get(file.name) || 0) + 1;
        seen.set(file.name, count);
        return count === 1 ? file : { name: file.name.replace(/(\.[^.]*)?$/, `-${count}$1`), bytes: file.bytes };
    });
}

element("files").addEventListener("change", (event) => {
    takeFiles(event.target.files);
    event.target.value = "";
});
element("settingsFile").addEventListener("change", async (event) => {
    if (event.target.files.length) element("settingsText").value = await event.target.files[0].text();
    event.target.value = "";
});
element("again").addEventListener("click", () => convertAll());
element("downloadAll").addEventListener("click", () => {
    download("guido-files.zip", zip(uniqueNames(cards.flatMap((card) => card.guidoFiles()))), "application/zip");
});
const drop = element("drop");
drop.addEventListener("dragover", (event) => {
    event.preventDefault();
    drop.classList.add("over");
});
drop.addEventListener("dragleave", () => drop.classList.remove("over"));
drop.addEventListener("drop", (event) => {
    event.preventDefault();
    drop.classList.remove("over");
    takeFiles(event.dataTransfer.files);
});
// A file dropped beside the field is taken too, not opened by the browser in place of the page.
document.addEventListener("dragover", (event) => event.preventDefault());
document.addEventListener("drop", (event) => {
    event.preventDefault();
    if (event.target !== drop && !drop.contains(event.target)) takeFiles(event.dataTransfer.files);
});
