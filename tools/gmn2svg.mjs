#!/usr/bin/env node
// Draws GUIDO files as pictures with the reference GUIDO engine (npm @grame/guidolib): one FILE-N.svg
// per page, beside the GUIDO file or in the folder given with -o; PNG pages or one PDF through
// headless Chromium.
//
//   gmn2svg [-o DIR|-] [--pages N[-M]] [--png|--pdf] [--thumbnail WIDTH] [-j N] FILE.gmn... [--list LIST]
//
// The files are drawn by a pool of workers, each with its own engine instance, as many as the machine
// has cores (or -j N). The engine fails on a few valid texts; a worker whose engine fails is replaced
// and only that file is reported. Texts with a construct on which the engine's layout is known to fail
// are drawn from a copy with the construct rewritten to the same music (see gmn2svg/ChordTagOrder.mjs);
// their pages say so at the top, and a note on standard error ("gmn2svg: FILE: note: ..."). Exit status: 0 when every file was drawn, 1 when one was not, 2 on
// bad usage.
import { mkdirSync, readFileSync } from "node:fs";
import { availableParallelism } from "node:os";
import { basename, dirname } from "node:path";
import { openBrowser } from "./gmn2svg/ChromiumExport.mjs";
import { chordTagsInFront } from "./gmn2svg/ChordTagOrder.mjs";
import { compileEngine } from "./gmn2svg/EngineDrawing.mjs";
import { writeTogether } from "./gmn2svg/PageFiles.mjs";
import { pageRangeText, parsePageRange } from "./gmn2svg/PageRange.mjs";
import { RendererPool } from "./gmn2svg/RendererPool.mjs";
import { fontStyle, pageSvg } from "./gmn2svg/SvgPage.mjs";
import { reasonOf } from "./gmn2svg/SystemErrors.mjs";

const VERSION = "1.1.0";
const USAGE = `usage: gmn2svg [-o DIR|-] [--pages N[-M]] [--png|--pdf] [--thumbnail WIDTH] [-j N] FILE.gmn... [--list LIST]

Draws each GUIDO file with the GUIDO engine as SVG pages FILE-1.svg, FILE-2.svg, ...
  -o DIR, --output DIR   write the pictures into DIR (default: beside each GUIDO file)
  -o -                   write the one page of the one file to standard output
  --pages N, --pages N-M draw only these pages (counted from 1)
  --png                  PNG pages FILE-N.png instead of SVG (needs Chromium)
  --pdf                  one PDF FILE.pdf of the pages instead of SVG (needs Chromium)
  --thumbnail WIDTH      also FILE-thumbnail.png: the first page drawn, WIDTH pixels wide
  -j N, --jobs N         draw with N engines at once (default: one per core)
  --list LIST            draw the GUIDO files named in the file LIST too, one a line
  -h, --help             show this text
  --version              show the version
Exit status: 0 every file drawn, 1 a file could not be read, drawn or written, 2 bad usage.
`;

function complain(message) {
    console.error(`gmn2svg: ${message}`);
}

function usageError(message) {
    complain(`${message} (see gmn2svg --help)`);
    process.exit(2);
}

function parseArguments(args) {
    const parsed = { files: [], output: null, range: null, format: "svg", thumbnailWidth: 0, jobs: availableParallelism() };
    const value = (i, what) => {
        if (i + 1 >= args.length) usageError(`${args[i]} needs ${what}`);
        return args[i + 1];
    };
    for (let i = 0; i < args.length; i++) {
        const arg = args[i];
        const [name, inline] = arg.startsWith("--") && arg.includes("=") ? [arg.slice(0, arg.indexOf("=")), arg.slice(arg.indexOf("=") + 1)] : [arg, undefined];
        const take = (what) => inline ?? value(i++, what);
        if (name === "-h" || name === "--help") return { help: true };
        if (name === "--version") return { version: true };
        if (name === "-o" || name === "--output") parsed.output = take("a folder or -");
        else if (name === "--pages") {
            const text = take("a page or a range of pages");
            parsed.range = parsePageRange(text);
            if (!parsed.range) usageError(`--pages takes a page N or a range N-M counted from 1, not "${text}"`);
        } else if (name === "-j" || name === "--jobs") {
            const text = take("a number of engines");
            parsed.jobs = Number(text);
            if (!/^[1-9]\d*$/.test(text)) usageError(`${name} takes a number of engines of 1 or more, not "${text}"`);
        } else if (name === "--thumbnail") {
            const text = take("a width in pixels");
            parsed.thumbnailWidth = Number(text);
            if (!/^[1-9]\d{0,3}$/.test(text)) usageError(`--thumbnail takes a width of 1 to 9999 pixels, not "${text}"`);
        } else if (name === "--list") {
            const list = take("a file that names GUIDO files");
            try {
                parsed.files.push(...readFileSync(list, "utf8").split(/\r?\n/).filter((line) => line.length > 0));
            } catch (error) {
                usageError(`cannot read the list of GUIDO files ${list}: ${reasonOf(error)}`);
            }
        } else if (name === "--png" || name === "--pdf") {
            if (parsed.format !== "svg" && parsed.format !== name.slice(2)) usageError("--png and --pdf exclude each other");
            parsed.format = name.slice(2);
        } else if (arg.startsWith("-") && arg !== "-") usageError(`unknown option ${arg}`);
        else parsed.files.push(arg);
    }
    if (parsed.files.length === 0) usageError("no GUIDO file given");
    if (parsed.output === "-" && parsed.thumbnailWidth > 0)
        usageError("-o - writes one picture to standard output, and --thumbnail asks for one more");
    if (parsed.output === "-" && parsed.files.length > 1)
        usageError(`-o - writes the picture of one file to standard output, and ${parsed.files.length} files are given`);
    return parsed;
}

// The text the engine draws and the note its pages carry: the file as written, or a copy with the
// construct that trips the engine's layout rewritten to the same music.
function drawingOf(text) {
    const moved = chordTagsInFront(text);
    if (moved.changed === 0) return { text, note: null };
    const chords = moved.changed === 1 ? "1 chord" : `${moved.changed} chords`;
    return { text: moved.text, note: `drawn with a workaround for the GUIDO engine: the tags of ${chords} moved to the chord's front` };
}

// The message of a file the engine did not draw.
function failureOf(file, result) {
    if (result.status === "rejected")
        return `${file}:${result.line}:${result.col}: the GUIDO engine rejects the file: ${result.message}`;
    return `${file}: the GUIDO engine failed while ${result.stage} the music (${result.message})`;
}

// The pictures of a drawn file, in the chosen format: [{ name, data }].
async function picturesOf(stem, pages, first, format, browser) {
    if (format === "pdf") return [{ name: `${stem}.pdf`, data: await browser.pdf(pages) }];
    const pictures = [];
    for (let i = 0; i < pages.length; i++) {
        const data = format === "png" ? await browser.png(pages[i]) : pages[i];
        pictures.push({ name: `${stem}-${first + i}.${format}`, data });
    }
    return pictures;
}

// Draws one file and writes its pictures; returns the lines to print and whether it was drawn.
async function drawFile(file, options, pool, style, browser) {
    let text;
    try {
        text = readFileSync(file, "latin1");
    } catch (error) {
        return { errors: [`${file}: cannot read the file: ${reasonOf(error)}`] };
    }
    const drawing = drawingOf(text);
    const result = await pool.draw(drawing.text, options.range, options.thumbnailWidth);
    if (result.status !== "drawn") return { errors: [failureOf(file, result)] };
    if (result.pages.length === 0)
        return { errors: [`${file}: has ${result.pageCount} page${result.pageCount === 1 ? "" : "s"}; --pages ${pageRangeText(options.range)} chooses none of them`] };
    if (options.output === "-" && options.format !== "pdf" && result.pages.length > 1)
        return { errors: [`${file}: has ${result.pageCount} pages, and -o - writes one page; choose it with --pages N`] };
    const pages = result.pages.map((svg) => pageSvg(svg, style, drawing.note));
    const stem = basename(file).replace(/\.gmn$/i, "");
    let pictures;
    try {
        pictures = await picturesOf(stem, pages, result.first, options.format, browser);
    } catch (error) {
        return { errors: [`${file}: Chromium could not make its ${options.format.toUpperCase()} pictures: ${error.message}`] };
    }
    if (result.thumbnailProblem) return { errors: [`${file}: its thumbnail could not be drawn: ${result.thumbnailProblem}`] };
    if (result.thumbnail) pictures.push({ name: `${stem}-thumbnail.png`, data: Buffer.from(result.thumbnail) });
    if (options.output === "-") {
        process.stdout.write(pictures[0].data);
        return { lines: [] };
    }
    const directory = options.output ?? dirname(file);
    try {
        return { lines: writeTogether(directory, pictures), notes: drawing.note ? [`${file}: note: ${drawing.note}`] : [] };
    } catch (error) {
        return { errors: [`${file}: cannot write its pictures into ${directory}: ${reasonOf(error)}`] };
    }
}

// Standard output that cannot be written ends the run: a reader that went away (a pipe into head)
// quietly, as it ends other programs; any other failure with its reason.
function endOnOutputFailure() {
    process.stdout.on("error", (error) => {
        if (error.code !== "EPIPE") complain(`cannot write standard output: ${reasonOf(error)}`);
        process.exit(1);
    });
}

async function main(args) {
    endOnOutputFailure();
    const options = parseArguments(args);
    if (options.help) return process.stdout.write(USAGE);
    if (options.version) return console.log(`gmn2svg ${VERSION}`);
    if (options.output !== null && options.output !== "-") {
        try {
            mkdirSync(options.output, { recursive: true });
        } catch (error) {
            complain(`cannot create the output folder ${options.output}: ${reasonOf(error)}`);
            process.exit(1);
        }
    }
    let browser = null;
    if (options.format !== "svg") {
        browser = await openBrowser();
        if (!browser.ok) {
            complain(`--${options.format} draws through headless Chromium, and ${browser.problem}; nothing was drawn`);
            process.exit(1);
        }
    }
    const pool = new RendererPool(Math.min(options.jobs, options.files.length), await compileEngine());
    const style = fontStyle();
    // Every file is drawn at once through the pool; their lines are printed in the order of the files.
    const outcomes = options.files.map((file) => drawFile(file, options, pool, style, browser));
    let failed = 0;
    for (const outcome of outcomes) {
        let done;
        try {
            done = await outcome;
        } catch (error) {
            complain(error.message);
            process.exit(1);
        }
        for (const line of done.lines ?? []) console.log(line);
        for (const note of done.notes ?? []) complain(note);
        for (const error of done.errors ?? []) complain(error);
        if (done.errors) failed++;
    }
    await pool.close();
    if (browser) await browser.close();
    process.exitCode = failed === 0 ? 0 : 1;
}

await main(process.argv.slice(2));
