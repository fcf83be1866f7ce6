#!/usr/bin/env node
// Checks that every score in a folder sounds the notes of its parts, as the GUIDO engine reads them:
// NAME.gmn against NAME-p01.gmn, NAME-p02.gmn, ... (every sounding note by pitch, onset and
// duration; ties merged, grace and cue notes left out). Notes that the engine draws but that stand
// nowhere in the text are left out and counted: with the viola and cello parts of the Beethoven quartet
// in one document, the engine's piano roll draws a pitch-0 note in every measure from the end of the
// music on.
//
//   node score-notes.mjs READER FOLDER
//
// READER is the shared GUIDO note reader (tools/gmn2midi/lib/readerB.mjs of the shared data). Exit
// status 0 when every score matches and there was at least one, 1 otherwise.
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";

const [readerPath, folder] = process.argv.slice(2);
const { loadGuidoEngine, readGuido, guidoSounding } = await import(pathToFileURL(readerPath));
const engine = await loadGuidoEngine();
let engineOnly = 0;

// The sounding notes of a GUIDO file, counted by pitch, onset and duration.
function notesOf(path) {
    const read = readGuido(engine, readFileSync(path, "latin1"));
    if (!read.parse.ok) throw new Error(`${path}:${read.parse.line}:${read.parse.col}: ${read.parse.msg}`);
    const counts = new Map();
    const sounding = guidoSounding(read.notes).sounding;
    engineOnly += sounding.filter((note) => note.engineOnly).length;
    for (const note of sounding.filter((n) => !n.engineOnly)) {
        const key = `pitch ${note.pitch} at ${note.on} for ${note.dur}`;
        counts.set(key, (counts.get(key) || 0) + 1);
    }
    return counts;
}

function differences(score, parts) {
    const keys = new Set([...score.keys(), ...parts.keys()]);
    return [...keys].filter((k) => score.get(k) !== parts.get(k))
        .map((k) => `${k}: ${score.get(k) || 0} in the score, ${parts.get(k) || 0} in the parts`);
}

const files = readdirSync(folder);
const scores = files.filter((f) => f.endsWith(".gmn") && files.includes(f.replace(/\.gmn$/, "-p01.gmn")));
let failed = 0;
for (const score of scores) {
    const stem = score.replace(/\.gmn$/, "");
    const parts = files.filter((f) => new RegExp(`^${stem.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")}-p\\d+\\.gmn$`).test(f));
    const union = new Map();
    for (const part of parts)
        for (const [key, count] of notesOf(join(folder, part))) union.set(key, (union.get(key) || 0) + count);
    engineOnly = 0;
    const scoreNotes = notesOf(join(folder, score));
    const wrong = differences(scoreNotes, union);
    const total = [...union.values()].reduce((a, b) => a + b, 0);
    if (wrong.length === 0 && total > 0) {
        console.log(`ok      ${score}: ${total} notes of ${parts.length} parts (${engineOnly} drawn by the engine only)`);
        continue;
    }
    failed++;
    console.log(`failed  ${score}: ${total} notes of ${parts.length} parts; ${wrong.length} differ`);
    for (const line of wrong.slice(0, 20)) console.log(`  ${line}`);
}
console.log(`${scores.length - failed} passed, ${failed} failed`);
process.exit(failed === 0 && scores.length > 0 ? 0 : 1);
