// guidoconv: the project's three converters, built for WebAssembly, called from JavaScript (a web
// page's worker, or node). Each call runs the converter's own program (vostrel, tandrel or
// kelvane-host, exactly as built for Linux) once, in a fresh instance of its module with an
// in-memory file system: the input is written there, the program runs with a command line, and its
// GUIDO file, log and messages are read back. No call shares state with another, so a result is
// the native program's for the same input and options.
//
// Every function returns a promise of { gmn, log, messages, ok }:
//   gmn       the GUIDO text written (a string, its bytes read as Latin-1 so that none is lost),
//             or null when none was written
//   log       what the program wrote: its log file(s) and its standard output and error
//   messages  [{ severity, line, column, text, part }]: one per diagnostic; line and column count
//             in the input file (null when the message names none), severity "error", "warning" or
//             "information", part the number of a multi-part file's part (or null)
//   ok        true when the program reports success (exit status 0)
// and further fields of its own converter where said.
(function (root, define) {
    // The global names of the modules' factories where they are loaded as scripts.
    const factoryNames = { vostrel: "VostrelModule", tandrel: "TandrelModule", "kelvane-host": "KelvaneHostModule" };
    if (typeof module === "object" && module.exports) {
        module.exports = define((name) => require(`./${name}.js`));
    } else {
        root.guidoconv = define((name) => root[factoryNames[name]]);
    }
})(typeof self !== "undefined" ? self : this, function (loadFactory) {
    "use strict";

    // The input is written here, and the program runs in this folder.
    const workFolder = "/files";

    // Runs the program of module NAME with ARGS in a fresh instance, after writing FILES (path
    // relative to the work folder -> bytes or text). Returns the exit status, its standard output
    // and error (as Latin-1 text, byte for byte), and the instance's file system to read the results
    // from.
    async function runProgram(name, args, files) {
        // Devices that are not a terminal, as for a program whose output goes into a pipe.
        const stdout = [];
        const stderr = [];
        const recorder = (bytes) => (code) => {
            if (code !== null && code !== undefined) bytes.push(code & 0xff);
        };
        const instance = await loadFactory(name)({
            stdout: recorder(stdout),
            stderr: recorder(stderr),
            // End of input at once: nobody answers a prompt.
            stdin: () => null,
            // The program ends by returning from main; its status comes back from callMain.
            quit: (status, toThrow) => {
                throw toThrow;
            },
        });
        const fs = instance.FS;
        fs.mkdir(workFolder);
        fs.chdir(workFolder);
        for (const [path, content] of Object.entries(files)) fs.writeFile(path, content);
        let status;
        let stopped = "";
        try {
            status = instance.callMain(args);
        } catch (e) {
            // A trap (out of memory, a fault in the code) ends the instance, not the caller.
            stopped = `${name}: the program stopped: ${e && e.message ? e.message : e}\n`;
            status = -1;
        }
        return {
            status,
            stdout: latin1(Uint8Array.from(stdout)),
            stderr: latin1(Uint8Array.from(stderr)) + stopped,
            fs,
        };
    }

    function readText(fs, path) {
        try {
            return latin1(fs.readFile(path));
        } catch {
            return null;
        }
    }

    // Bytes as a string of the same length, one character per byte.
    function latin1(bytes) {
        let text = "";
        for (let i = 0; i < bytes.length; i += 8192)
            text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
        return text;
    }

    // The input's name as the programs get it: its last path part, never read as an option.
    function inputName(name, fallback) {
        const base = String(name || fallback).split(/[\\/]/).pop() || fallback;
        return base.startsWith("-") ? `./${base}` : base;
    }

    function bytesOf(input) {
        return typeof input === "string" ? new TextEncoder().encode(input) : new Uint8Array(input);
    }

    function message(severity, line, column, text, part = null) {
        return {
            severity,
            line: line === undefined || line === null ? null : Number(line),
            column: column === undefined || column === null ? null : Number(column),
            text,
            part,
        };
    }

    // ---- vostrel: MuseData -> GUIDO ----

    const beamModes = ["bs", "bm", "ba", "bn"];

    // The conversion options as vostrel's option words.
    function museDataWords(options) {
        const words = [];
        if (options.beamMode !== undefined) {
            if (!beamModes.includes(options.beamMode))
                throw new Error(`beamMode must be one of ${beamModes.join(", ")}, not ${options.beamMode}`);
            words.push(options.beamMode);
        }
        const switches = { trackComments: "pt", measureNewlines: "pm", deferAttributes: "s", editionMarks: "e" };
        for (const [option, word] of Object.entries(switches)) {
            if (options[option] !== undefined) words.push(word + (options[option] ? "+" : "-"));
        }
        return words;
    }

    // The lines of one vostrel log as messages; a part's lines are moved by the lines before it.
    function museDataMessages(log, part) {
        const from = /^reading file: .* from line (\d+)$/m.exec(log);
        const offset = part !== null && from ? Number(from[1]) - 1 : 0;
        const messages = [];
        const pattern = /^(ERROR|WARNING|INFORMATION)(?: near line (\d+))?(?: column (\d+))?:(.*)$/gm;
        for (let match; (match = pattern.exec(log)) !== null; ) {
            const line = match[2] === undefined ? null : Number(match[2]) + offset;
            messages.push(message(match[1].toLowerCase(), line, match[3], match[4].trim(), part));
        }
        return messages;
    }

    // Converts one MuseData file (bytes, or text, which is written as UTF-8) with vostrel's batch
    // mode, as `vostrel --batch out WORDS NAME` does: a single part gives one GUIDO file; a
    // multi-part file gives its parts and, when every part converted, their score as gmn.
    // options: beamMode ("bs", "bm", "ba" or "bn"), trackComments, measureNewlines, deferAttributes,
    // editionMarks (true or false: the words pt+/pt-, pm+/pm-, s+/s-, e+/e-; left out, the program's
    // default, which writes the edition's marks), name
    // (the file's name, used in the log; default "input.msd").
    // Further fields: parts, [{ name, gmn, log }] of a multi-part file (else empty).
    async function convertMuseData(input, options = {}) {
        const name = inputName(options.name, "input.msd");
        const run = await runProgram("vostrel", ["--batch", "out", ...museDataWords(options), name], {
            [name]: bytesOf(input),
        });
        // Batch mode names the outputs after the input's stem, its parts STEM-pNN.
        const stem = name.replace(/^\.\//, "").replace(/^(.+)\.[^.]*$/, "$1");
        const partPattern = new RegExp(`^${escapeRegExp(stem)}-p\\d+\\.log$`);
        const parts = run.fs
            .readdir(`${workFolder}/out`)
            .filter((file) => partPattern.test(file))
            .sort()
            .map((file) => {
                const partName = file.slice(0, -".log".length);
                return {
                    name: `${partName}.gmn`,
                    gmn: readText(run.fs, `out/${partName}.gmn`),
                    log: readText(run.fs, `out/${file}`),
                };
            });
        const mainLog = readText(run.fs, `out/${stem}.log`) || "";
        const messages = parts.length
            ? parts.flatMap((part, i) => museDataMessages(part.log || "", i + 1))
            : museDataMessages(mainLog, null);
        // The program's own lines: its verdict on each file, and what went wrong around the library.
        for (const line of (run.stdout + run.stderr).split("\n")) {
            const failed = /^failed {2}.*?\.gmn {2}(.*)$/.exec(line);
            const problem = /^vostrel: (.*)$/.exec(line);
            if (failed || problem) {
                const text = (failed || problem)[1];
                const place = /^[^:]*:(\d+)(?::(\d+))?: /.exec(text);
                messages.push(message("error", place && place[1], place && place[2], text));
            }
        }
        const logs = parts.map((part) => `--- ${part.name}\n${part.log || ""}`).join("");
        return {
            gmn: readText(run.fs, `out/${stem}.gmn`),
            log: logs + (parts.length ? `--- ${stem}.log\n` : "") + mainLog + run.stdout + run.stderr,
            messages,
            ok: run.status === 0,
            parts,
        };
    }

    function escapeRegExp(text) {
        return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
    }

    // ---- tandrel (plimsor): MIDI -> GUIDO ----

    // Converts one Standard MIDI File (bytes) as `tandrel settings.ini NAME OUT` does, with the
    // settings file's text (null or undefined: no settings file, the defaults).
    // options: name (the file's name, used in messages; default "input.mid").
    async function convertMidi(bytes, settingsText, options = {}) {
        const name = inputName(options.name, "input.mid");
        const output = name.replace(/\.(mid|midi|smf|kar)$/i, "") + ".gmn";
        const files = { [name]: bytesOf(bytes) };
        if (settingsText !== null && settingsText !== undefined) files["settings.ini"] = bytesOf(settingsText);
        const run = await runProgram("tandrel", ["settings.ini", name, output], files);
        const messages = [];
        for (const line of run.stderr.split("\n")) {
            if (!line.startsWith(`${name}: `)) continue;
            const text = line.slice(name.length + 2);
            const place = /^settings\.ini:(\d+): /.exec(text);
            const severity = /^(not converted|cannot )/.test(text) || place ? "error" : "information";
            messages.push(message(severity, place && place[1], null, text));
        }
        return { gmn: readText(run.fs, output), log: run.stdout + run.stderr, messages, ok: run.status === 0 };
    }

    // ---- kelvane-host with the kelvane plug-in: MusicXML -> GUIDO ----

    // The options dialog's check boxes, as kelvane-host's options name them.
    const checkBoxes = {
        beaming: "beaming",
        comments: "comments",
        staffNumbers: "staff-numbers",
        debugInfo: "debug-info",
        lineBreaks: "line-breaks",
        lyrics: "lyrics",
    };

    function dialogArguments(options) {
        const args = [];
        for (const [option, word] of Object.entries(checkBoxes)) {
            if (options[option] !== undefined) args.push(options[option] ? `--${word}` : `--no-${word}`);
        }
        if (options.fontSize !== undefined) args.push("--font-size", String(options.fontSize));
        if (options.dy !== undefined) args.push("--dy", String(options.dy));
        return args;
    }

    // Converts one MusicXML score (.musicxml or .xml text or bytes, or compressed .mxl bytes) through
    // the kelvane plug-in, as `kelvane-host NAME OPTIONS -o OUT` does: the options dialog answered
    // with the options, the save dialog with OUT.
    // options: beaming, comments, staffNumbers, debugInfo, lineBreaks, lyrics (true or false: tick
    // or clear the box; left out, as the dialog opens), fontSize, dy (text typed into the lyric
    // fields), name (the file's name, used in messages; default "input.musicxml").
    async function convertMusicXml(input, options = {}) {
        const name = inputName(options.name, "input.musicxml");
        const output = name.replace(/\.(musicxml|xml|mxl)$/i, "") + ".gmn";
        const run = await runProgram("kelvane-host", [name, ...dialogArguments(options), "-o", output], {
            [name]: bytesOf(input),
        });
        const messages = [];
        for (const line of run.stderr.split("\n")) {
            const said = /^kelvane-host: (.*)$/.exec(line);
            if (!said || said[1].startsWith("exported ")) continue;
            const text = said[1];
            const place = /(?:^|: )line (\d+)(?::|,)/.exec(text);
            const severity = /^[^:]*: left out /.test(text) ? "warning" : "error";
            messages.push(message(severity, place && place[1], null, text));
        }
        return { gmn: readText(run.fs, output), log: run.stdout + run.stderr, messages, ok: run.status === 0 };
    }

    return { convertMuseData, convertMidi, convertMusicXml };
});

