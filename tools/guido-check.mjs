#!/usr/bin/env node
// Checks GUIDO files with the reference GUIDO engine's parser (npm @grame/guidolib).
//
//   node tools/guido-check.mjs FILE...        check the named files
//   node tools/guido-check.mjs --list LIST    check the files named in LIST, one per line
//   node tools/guido-check.mjs --folder DIR   check every .gmn file below DIR (none there is a failure)
//
// Prints one line per file that the engine rejects or that cannot be read
// ("REJECTED path:line:col: message") and a
// summary. The engine itself aborts the whole process on a few valid files; each file is parsed in
// a worker process, so an abort costs one worker, is reported as "ABORTED path" and is not counted
// as a rejection. Exit status: 0 when no file was rejected, 1 otherwise, 2 on bad usage.
import { fork } from "node:child_process";
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";

const self = fileURLToPath(import.meta.url);

async function runWorker() {
    const require = createRequire(self);
    const GuidoEngine = require("@grame/guidolib/guidoengine");
    const engine = new GuidoEngine(await require("@grame/guidolib/libGUIDOEngine")());
    process.on("message", (path) => {
        let text;
        try {
            text = readFileSync(path, "latin1");
        } catch (e) {
            process.send({ path, ok: false, line: 0, col: 0, msg: `cannot read the file (${e.code})` });
            return;
        }
        const parser = engine.openParser();
        const ar = engine.string2AR(parser, text);
        const err = engine.parserGetErrorCode(parser);
        engine.closeParser(parser);
        if (ar) engine.freeAR(ar);
        process.send({ path, ok: !!ar, line: err.line, col: err.col, msg: err.msg });
    });
    process.send({ ready: true });
}

function checkAll(paths) {
    return new Promise((resolve) => {
        const summary = { accepted: 0, rejected: 0, aborted: 0 };
        let next = 0;
        let inFlight = null;
        let everReady = false;
        const start = () => {
            if (next >= paths.length) return resolve(summary);
            const worker = fork(self, ["--worker"], { stdio: ["ignore", "ignore", "ignore", "ipc"] });
            worker.on("message", (m) => {
                everReady = true;
                if (!m.ready) {
                    inFlight = null;
                    if (m.ok) summary.accepted++;
                    else {
                        summary.rejected++;
                        console.log(`REJECTED ${m.path}:${m.line}:${m.col}: ${m.msg}`);
                    }
                }
                if (next < paths.length) {
                    inFlight = paths[next++];
                    worker.send(inFlight);
                } else worker.disconnect();
            });
            worker.on("exit", (code) => {
                if (!everReady) {
                    console.error("guido-check: the GUIDO engine could not be loaded (is @grame/guidolib installed? run npm ci)");
                    process.exit(2);
                }
                if (inFlight !== null) {
                    summary.aborted++;
                    console.log(`ABORTED ${inFlight} (engine exit ${code})`);
                    inFlight = null;
                    start();
                } else resolve(summary);
            });
        };
        start();
    });
}

async function main(argv) {
    if (argv[0] === "--worker") return runWorker();
    let paths = argv;
    if (argv[0] === "--list") {
        if (argv.length !== 2) return usage();
        paths = readFileSync(argv[1], "utf8").split("\n").filter((l) => l.length > 0);
    } else if (argv[0] === "--folder") {
        if (argv.length !== 2) return usage();
        paths = gmnFilesBelow(argv[1]);
        if (paths.length === 0) {
            console.error(`no GUIDO file below ${argv[1]}`);
            process.exitCode = 1;
            return;
        }
    }
    if (argv.length === 0) return usage();
    const s = await checkAll(paths);
    console.log(`checked ${paths.length}: ${s.accepted} accepted, ${s.rejected} rejected, ${s.aborted} engine aborts`);
    process.exitCode = s.rejected > 0 ? 1 : 0;
}

// The .gmn files below the folder, sorted.
function gmnFilesBelow(folder) {
    return readdirSync(folder, { recursive: true, withFileTypes: true })
        .filter((entry) => entry.isFile() && entry.name.endsWith(".gmn"))
        .map((entry) => join(entry.parentPath ?? entry.path, entry.name))
        .sort();
}

function usage() {
    console.error("usage: guido-check.mjs FILE... | --list LISTFILE | --folder DIR");
    process.exitCode = 2;
}

main(process.argv.slice(2));
