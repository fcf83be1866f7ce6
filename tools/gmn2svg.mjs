#!/usr/bin/env node
// Renders GUIDO files to SVG pictures with the reference GUIDO engine (npm @grame/guidolib): one
// FILE-N.svg per page, beside the GUIDO file or in the folder given with -o.
//
//   gmn2svg FILE.gmn... [-o DIR]
//
// Each SVG is self-contained: the engine's own embedded font is an SVG <font> element, which current
// browsers do not draw, so the pages are written without it and carry the package's Guido2 web font
// as a data URL in a <style> instead. The engine aborts the whole process on a few valid files, so
// every file is rendered in a process of its own. Exit status: 0 when every file was rendered, 1 when
// one was rejected or could not be read or written, 2 on bad usage.
import { spawnSync } from "node:child_process";
import { mkdirSync, readFileSync, renameSync, unlinkSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { basename, dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const self = fileURLToPath(import.meta.url);
const require = createRequire(self);
const VERSION = "1.0.0";
const USAGE = `usage: gmn2svg [-o DIR] FILE.gmn...

Renders each GUIDO file to SVG pages, FILE-1.svg, FILE-2.svg, ..., with the GUIDO engine.
  -o DIR, --output DIR   write the pages into DIR (default: beside each GUIDO file)
  -h, --help             show this text
  --version              show the version
Exit status: 0 every file rendered, 1 a file was rejected or could not be read or written, 2 bad usage.
`;

// Exit statuses of the process that renders one file; any other status means the process died.
const RENDERED = 0;
const REJECTED = 3;

function fail(message) {
    console.error(`gmn2svg: ${message}`);
}

// The @font-face rule that gives the engine's music font family "Guido2" its glyphs.
function fontStyle() {
    const font = readFileSync(require.resolve("@grame/guidolib/guido2-webfont/guido2-webfont.woff2"));
    return `<style>@font-face { font-family: "Guido2"; ` +
           `src: url(data:font/woff2;base64,${font.toString("base64")}) format("woff2"); }</style>`;
}

// The page with the font's style as the first element inside <svg>.
function withFont(svg, style) {
    const start = svg.indexOf("<svg");
    const end = start < 0 ? -1 : svg.indexOf(">", start);
    if (end < 0) throw new Error("the engine wrote a page without an <svg> element");
    return svg.slice(0, end + 1) + "\n" + style + svg.slice(end + 1);
}

// Writes every page to a temporary name first and renames them only when all are written, so a
// failure leaves no page behind and no earlier picture half overwritten.
function writePages(pages, directory, stem) {
    const written = [];
    const temporary = [];
    try {
        pages.forEach((svg, i) => {
            const path = join(directory, `${stem}-${i + 1}.svg`);
            const tmp = join(directory, `.${stem}-${i + 1}.svg.${process.pid}.tmp`);
            temporary.push(tmp);
            writeFileSync(tmp, svg, { flag: "wx" });
            written.push(path);
        });
        written.forEach((path, i) => renameSync(temporary[i], path));
    } catch (e) {
        for (const tmp of temporary) {
            try {
                unlinkSync(tmp);
            } catch {
                // already renamed or never created
            }
        }
        throw e;
    }
    return written;
}

// Runs in the child process: renders one file and exits with RENDERED or REJECTED.
async function renderOne(file, directory) {
    let text;
    try {
        text = readFileSync(file, "latin1");
    } catch (e) {
        fail(`${file}: cannot read the file (${e.code})`);
        process.exit(REJECTED);
    }
    const GuidoEngine = require("@grame/guidolib/guidoengine");
    const engine = new GuidoEngine(await require("@grame/guidolib/libGUIDOEngine")({ print: () => {}, printErr: () => {} }));
    const parser = engine.openParser();
    const ar = engine.string2AR(parser, text);
    const error = engine.parserGetErrorCode(parser);
    engine.closeParser(parser);
    if (!ar) {
        fail(`${file}:${error.line}:${error.col}: the GUIDO engine rejects the file: ${error.msg}`);
        process.exit(REJECTED);
    }
    const pages = [];
    try {
        const gr = engine.ar2gr(ar);
        if (!gr) throw new Error("no layout");
        const style = fontStyle();
        for (let page = 1; page <= engine.getPageCount(gr); page++)
            pages.push(withFont(engine.gr2SVG(gr, page, false, 0), style));
        engine.freeGR(gr);
        engine.freeAR(ar);
    } catch (e) {
        // The engine's own assertions abort it with a RuntimeError; its state is lost then.
        fail(`${file}: the GUIDO engine failed while laying out the music (${String(e.message).split("\n")[0]})`);
        process.exit(REJECTED);
    }
    const stem = basename(file).replace(/\.gmn$/i, "");
    try {
        for (const path of writePages(pages, directory, stem)) console.log(path);
    } catch (e) {
        fail(`${file}: cannot write its pages into ${directory} (${e.code || e.message})`);
        process.exit(REJECTED);
    }
    process.exit(RENDERED);
}

function parseArguments(args) {
    const parsed = { files: [], output: null };
    for (let i = 0; i < args.length; i++) {
        const arg = args[i];
        if (arg === "-h" || arg === "--help") return { help: true };
        if (arg === "--version") return { version: true };
        if (arg === "-o" || arg === "--output") {
            if (i + 1 >= args.length) return { error: `${arg} needs a folder` };
            parsed.output = args[++i];
        } else if (arg.startsWith("--output=")) parsed.output = arg.slice("--output=".length);
        else if (arg.startsWith("-")) return { error: `unknown option ${arg}` };
        else parsed.files.push(arg);
    }
    if (parsed.files.length === 0) return { error: "no GUIDO file given" };
    return parsed;
}

function main(args) {
    if (args[0] === "--render-one") return renderOne(args[1], args[2]);
    const parsed = parseArguments(args);
    if (parsed.help) return process.stdout.write(USAGE);
    if (parsed.version) return console.log(`gmn2svg ${VERSION}`);
    if (parsed.error) {
        fail(`${parsed.error} (see gmn2svg --help)`);
        process.exit(2);
    }
    if (parsed.output !== null) {
        try {
            mkdirSync(parsed.output, { recursive: true });
        } catch (e) {
            fail(`cannot create the output folder ${parsed.output} (${e.code})`);
            process.exit(1);
        }
    }
    let failed = 0;
    for (const file of parsed.files) {
        const directory = parsed.output ?? dirname(file);
        const child = spawnSync(process.execPath, [self, "--render-one", file, directory], {
            stdio: ["ignore", "inherit", "inherit"],
        });
        if (child.status === RENDERED) continue;
        failed++;
        if (child.status !== REJECTED)
            fail(`${file}: the GUIDO engine aborted while rendering it (${child.signal ?? `exit ${child.status}`})`);
    }
    process.exit(failed === 0 ? 0 : 1);
}

await main(process.argv.slice(2));
