// The JavaScript module guidoconv against the programs of the native build: for the same input and
// options, the GUIDO files, logs, messages on standard output and error and the outcome must be the
// same, byte for byte. Also checks what the module adds: its messages with their lines.
//
// Environment: GUIDOCONV_SITE (the folder with guidoconv.js and the modules), VOSTREL, TANDREL,
// KELVANE_HOST (the native programs), SHARED_DATA_DIR (the shared test data; without it the test is
// skipped), HOST_EXAMPLES_DIR (kelvane-host's MusicXML examples).
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { basename, join } from "node:path";
import { after, describe, test } from "node:test";

const environment = process.env;
if (!environment.SHARED_DATA_DIR || !existsSync(environment.SHARED_DATA_DIR)) {
    console.log("skipped: the shared test data was not found (SHARED_DATA_DIR)");
    process.exit(77);
}
const shared = environment.SHARED_DATA_DIR;
const guidoconv = createRequire(import.meta.url)(join(environment.GUIDOCONV_SITE, "guidoconv.js"));
const work = mkdtempSync(join(tmpdir(), "guidoconv-test-"));
after(() => rmSync(work, { recursive: true, force: true }));

let runs = 0;
// Runs a native program in a folder of its own holding FILES (name -> path or bytes or text).
function runNative(program, args, files) {
    const folder = join(work, String(++runs));
    mkdirSync(folder);
    for (const [name, content] of Object.entries(files)) {
        if (typeof content === "string" && existsSync(content)) copyFileSync(content, join(folder, name));
        else writeFileSync(join(folder, name), content);
    }
    const run = spawnSync(program, args, { cwd: folder, encoding: "latin1", timeout: 60000 });
    assert.equal(run.error, undefined, `${program} did not run: ${run.error}`);
    const read = (name) => (existsSync(join(folder, name)) ? readFileSync(join(folder, name), "latin1") : null);
    return { status: run.status, stdout: run.stdout, stderr: run.stderr, folder, read };
}

// Batch mode's last line gives the time taken, which differs from run to run.
const withoutTime = (text) => text.replace(/time: [0-9.]+ s$/m, "time: ? s");

function museDataWords(options) {
    const words = options.beamMode ? [options.beamMode] : [];
    if (options.trackComments !== undefined) words.push(options.trackComments ? "pt+" : "pt-");
    if (options.measureNewlines !== undefined) words.push(options.measureNewlines ? "pm+" : "pm-");
    if (options.deferAttributes !== undefined) words.push(options.deferAttributes ? "s+" : "s-");
    if (options.editionMarks !== undefined) words.push(options.editionMarks ? "e+" : "e-");
    return words;
}

const parts = join(shared, "corpus/musedata/parts");
const scores = join(shared, "corpus/musedata/scores");
const allOff = { beamMode: "bm", trackComments: false, measureNewlines: false, deferAttributes: false };

describe("convertMuseData gives what vostrel --batch gives", () => {
    const cases = [
        { file: join(parts, "corelli-op1n01-01-p01.msd"), options: {} },
        { file: join(parts, "corelli-op1n01-01-p01.msd"), options: allOff },
        { file: join(parts, "corelli-op1n01-01-p01.msd"), options: { beamMode: "ba", trackComments: true } },
        { file: join(parts, "corelli-op1n01-01-p01.msd"), options: { beamMode: "bn", deferAttributes: true } },
        { file: join(parts, "corelli-op1n01-01-p04.msd"), options: { editionMarks: false } },
        // back records, chords, grace notes, tuplets
        { file: join(parts, "op018n1-01-p1-violin1.msd"), options: {} },
        { file: join(parts, "op018n1-01-p3-viola.msd"), options: allOff },
        // a parse error (a letter in a numeric column)
        { file: join(parts, "corelli-op1n02-04-p01.msd"), options: {} },
        // a part that only assigns MIDI channels: no music
        { file: join(parts, "corelli-op1n01-01-p05.msd"), options: {} },
        // multi-part files: the parts and their score
        { file: join(scores, "corelli-op1n01-01.msd"), options: {} },
        { file: join(scores, "corelli-op2n09-01.msd"), options: allOff },
        { file: join(scores, "beethoven-op018n1-01.msd"), options: {} },
        // not MuseData at all, and a name that is not .msd
        { name: "notes.txt", bytes: "just some text\n", options: {} },
        { name: "sonata.md", bytes: readFileSync(join(parts, "corelli-op1n03-01-p02.msd")), options: {} },
        { name: "Übung two words.msd", bytes: readFileSync(join(parts, "corelli-op1n02-04-p01.msd")), options: {} },
    ];
    for (const { file, name = basename(file), bytes = readFileSync(file), options } of cases) {
        test(`${name} ${JSON.stringify(options)}`, async () => {
            const result = await guidoconv.convertMuseData(bytes, { ...options, name });
            const native = runNative(environment.VOSTREL, ["--batch", "out", ...museDataWords(options), name], {
                [name]: bytes,
            });
            const stem = name.replace(/\.[^.]*$/, "");
            assert.equal(result.ok, native.status === 0);
            assert.equal(result.gmn, native.read(`out/${stem}.gmn`));
            // Every part has its log; a part without music has no GUIDO file (gmn null).
            const partFiles = readdirSync(join(native.folder, "out"))
                .filter((f) => new RegExp(`^${stem}-p\\d+\\.log$`).test(f))
                .map((f) => f.replace(/\.log$/, ".gmn"))
                .sort();
            assert.deepEqual(result.parts.map((part) => part.name), partFiles);
            let log = "";
            for (const part of result.parts) {
                const partStem = part.name.replace(/\.gmn$/, "");
                assert.equal(part.gmn, native.read(`out/${part.name}`), part.name);
                assert.equal(part.log, native.read(`out/${partStem}.log`), `${partStem}.log`);
                log += `--- ${part.name}\n${part.log}`;
            }
            if (result.parts.length) log += `--- ${stem}.log\n`;
            log += (native.read(`out/${stem}.log`) ?? "") + native.stdout + native.stderr;
            assert.equal(withoutTime(result.log), withoutTime(log));
        });
    }

    test("a text gives what its UTF-8 bytes give", async () => {
        const file = join(parts, "corelli-op1n01-01-p02.msd");
        const text = readFileSync(file, "latin1");
        assert.ok(/^[\x00-\x7f]*$/.test(text), "the file is ASCII");
        const fromText = await guidoconv.convertMuseData(text, { name: "p02.msd" });
        const fromBytes = await guidoconv.convertMuseData(readFileSync(file), { name: "p02.msd" });
        // The run's time in the summary line may differ.
        assert.deepEqual({ ...fromText, log: withoutTime(fromText.log) }, { ...fromBytes, log: withoutTime(fromBytes.log) });
    });

    test("an unknown beam mode is refused before anything runs", async () => {
        await assert.rejects(guidoconv.convertMuseData("", { beamMode: "bx" }), /beamMode must be one of/);
    });
});

describe("convertMuseData's messages name the lines of the file", () => {
    test("a parse error: its line and the program's verdict", async () => {
        const name = "corelli-op1n02-04-p01.msd";
        const result = await guidoconv.convertMuseData(readFileSync(join(parts, name)), { name });
        assert.equal(result.ok, false);
        assert.equal(result.gmn, null);
        assert.deepEqual(result.messages.filter((m) => m.severity !== "information"), [
            { severity: "warning", line: 36, column: 3, text: "footnote feature not supported!", part: null },
            { severity: "error", line: 37, column: null, text: "parse error", part: null },
            { severity: "error", line: 37, column: null, text: `${name}:37: parse error`, part: null },
        ]);
    });

    test("a part's lines count in the multi-part file", async () => {
        const file = join(scores, "corelli-op1n01-01.msd");
        const lines = readFileSync(file, "latin1").split("\r\n");
        // Without the edition's marks, the figure records are passed over with a warning each.
        const result = await guidoconv.convertMuseData(readFileSync(file), { name: "op1n01-01.msd", editionMarks: false });
        const warnings = result.messages.filter((m) => m.severity === "warning");
        assert.ok(warnings.length > 0);
        for (const warning of warnings) {
            // Where the log counts line N of part P, the file's line is N lines after the start of P.
            const logLines = result.parts[warning.part - 1].log.split("\n");
            const from = Number(/ from line (\d+)$/.exec(logLines[0])[1]);
            const inPart = logLines.map((line) => / near line (\d+)/.exec(line)).filter(Boolean).map((m) => Number(m[1]));
            assert.ok(inPart.includes(warning.line - from + 1), `${warning.line} in part ${warning.part}`);
            assert.notEqual(lines[warning.line - 1], undefined);
        }
        // The record types that are not supported are the lines of musical directions (*) and
        // figured bass (f).
        for (const warning of warnings.filter((w) => w.text === "record type not supported"))
            assert.match(lines[warning.line - 1], /^[*fP]/, `line ${warning.line}`);
    });
});

const midi = join(shared, "midi");
const settings = "# sixteenths at the finest\n[grid]\nfinest = 1/16\ntriplets = no\n\n[voices]\ndrums = staff\n";
const badSettings = "[grid]\nfinest = 1/16\ntriplets = maybe\n";

describe("convertMidi gives what tandrel gives", () => {
    const cases = [
        ...readdirSync(join(midi, "corrupt")).sort().map((f) => ({ file: join(midi, "corrupt", f), settings: null })),
        { file: join(midi, "corrupt/00_valid.mid"), settings },
        { file: join(midi, "corrupt/00_valid.mid"), settings: badSettings },
        { file: join(midi, "corrupt/00_valid.mid"), settings: "" },
        { file: join(midi, "pairs/Brassed_Up.mid"), settings: null },
        { file: join(midi, "pairs/Brassed_Up.human.mid"), settings },
        { file: join(midi, "pairs/boys3.nometa.mid"), settings: null },
        ...readdirSync(join(midi, "real")).sort().filter((_, i) => i % 8 === 0)
            .map((f) => ({ file: join(midi, "real", f), settings: null })),
    ];
    for (const { file, settings: text } of cases) {
        const name = basename(file);
        test(`${name} ${text === null ? "without settings" : JSON.stringify(text.slice(0, 20))}`, async () => {
            const bytes = readFileSync(file);
            const result = await guidoconv.convertMidi(bytes, text, { name });
            const output = name.replace(/\.mid$/, ".gmn");
            const native = runNative(environment.TANDREL, ["settings.ini", name, output],
                                     text === null ? { [name]: bytes } : { [name]: bytes, "settings.ini": text });
            assert.equal(result.ok, native.status === 0);
            assert.equal(result.gmn, native.read(output));
            assert.equal(result.log, native.stdout + native.stderr);
        });
    }

    test("a settings error names the settings file's line", async () => {
        const result = await guidoconv.convertMidi(readFileSync(join(midi, "corrupt/00_valid.mid")), badSettings,
                                                   { name: "a.mid" });
        assert.equal(result.ok, false);
        assert.deepEqual(result.messages, [{
            severity: "error", line: 3, column: null, text: "settings.ini:3: 'triplets' must be yes or no, not 'maybe'", part: null,
        }]);
    });
});

const hostExamples = environment.HOST_EXAMPLES_DIR;
const suite = join(shared, "musicxml/test-suite");
const allDialogOptions = {
    beaming: false, comments: false, staffNumbers: false, debugInfo: true, lineBreaks: false, lyrics: false,
    fontSize: "14", dy: "-2.5",
};

function dialogArguments(options) {
    const words = { beaming: "beaming", comments: "comments", staffNumbers: "staff-numbers", debugInfo: "debug-info",
                    lineBreaks: "line-breaks", lyrics: "lyrics" };
    const args = [];
    for (const [option, word] of Object.entries(words)) {
        if (options[option] !== undefined) args.push(options[option] ? `--${word}` : `--no-${word}`);
    }
    if (options.fontSize !== undefined) args.push("--font-size", options.fontSize);
    if (options.dy !== undefined) args.push("--dy", options.dy);
    return args;
}

describe("convertMusicXml gives what kelvane-host gives", () => {
    const examples = readdirSync(hostExamples).filter((f) => /\.(musicxml|mxl)$/.test(f)).sort();
    const cases = [
        ...examples.map((f) => ({ file: join(hostExamples, f), options: {} })),
        ...examples.map((f) => ({ file: join(hostExamples, f), options: allDialogOptions })),
        ...readdirSync(join(hostExamples, "bad")).sort().map((f) => ({ file: join(hostExamples, "bad", f), options: {} })),
        ...readdirSync(suite).sort().filter((_, i) => i % 8 === 0).map((f) => ({ file: join(suite, f), options: {} })),
        { file: join(midi, "pairs/Brassed_Up.gt.musicxml"), options: { lyrics: false } },
    ];
    for (const { file, options } of cases) {
        const name = basename(file);
        test(`${name} ${JSON.stringify(options)}`, async () => {
            const bytes = readFileSync(file);
            const result = await guidoconv.convertMusicXml(bytes, { ...options, name });
            const output = name.replace(/\.(musicxml|xml|mxl)$/, ".gmn");
            const native = runNative(environment.KELVANE_HOST, [name, ...dialogArguments(options), "-o", output],
                                     { [name]: bytes });
            assert.equal(result.ok, native.status === 0);
            assert.equal(result.gmn, native.read(output));
            // The host names where it saved the file by its full path: the module's work folder
            // there, the native run's folder here.
            const log = (native.stdout + native.stderr).replaceAll(`${native.folder}/`, "/files/");
            assert.equal(result.log, log);
        });
    }

    test("a MusicXML fault names its line", async () => {
        const result = await guidoconv.convertMusicXml(readFileSync(join(hostExamples, "bad/short-note.musicxml")),
                                                       { name: "z.musicxml" });
        assert.equal(result.ok, false);
        assert.equal(result.gmn, null);
        assert.equal(result.messages.length, 1);
        assert.equal(result.messages[0].severity, "error");
        assert.equal(result.messages[0].line, 6);
        assert.match(result.messages[0].text, /^z\.musicxml: line 6, \/score-partwise\/part\[1\]\/measure\[1\]\/note\[1\]\/duration\[1\]: /);
    });

    test("a text gives what its UTF-8 bytes give", async () => {
        const file = join(hostExamples, "lyrics.musicxml");
        const fromText = await guidoconv.convertMusicXml(readFileSync(file, "utf8"), { name: "l.musicxml" });
        const fromBytes = await guidoconv.convertMusicXml(readFileSync(file), { name: "l.musicxml" });
        assert.deepEqual(fromText, fromBytes);
        assert.equal(fromText.ok, true);
    });
});
