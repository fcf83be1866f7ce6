#!/usr/bin/env node
// Checks the pictures of exports: kelvane-host exports each score, the project's renderer
// (tools/gmn2svg.mjs, the GUIDO engine) draws it, and the first page must show as many staves as the
// score has, and, where asked, the stems of voices that share a staff pointing apart.
//
//   picture-check.mjs HOST GMN2SVG FOLDER [--staves N] [--voices-apart] SCORE ...
//
// Each --staves N (and --voices-apart) applies to the score that follows it. Exit status 0 when
// every picture is right, 1 otherwise.
//
// In the engine's SVG a staff is five horizontal <line> elements 50 units apart, and a system's
// staves all begin at x 0; elements stand in groups moved by translate(x, y). A stem is drawn with
// the music font: its segments are the glyphs U+0078 (a stem going up from its note) and U+0068 (a
// stem going down), one column of them at the note's x. Two voices of a staff point apart where, at
// one x on that staff, a stem goes up and one goes down below it.
import { spawnSync } from "node:child_process";
import { mkdirSync, readFileSync, rmSync } from "node:fs";
import { basename, join } from "node:path";

const [host, gmn2svg, folder, ...rest] = process.argv.slice(2);
const checks = [];
let pending = {};
for (let i = 0; i < rest.length; i++) {
    if (rest[i] === "--staves") pending.staves = Number(rest[++i]);
    else if (rest[i] === "--voices-apart") pending.voicesApart = true;
    else {
        checks.push({ score: rest[i], ...pending });
        pending = {};
    }
}

// The lines and glyphs of a page with their places on it (the groups' translations added up).
function elementsOf(svg) {
    const offsets = [{ x: 0, y: 0 }];
    const lines = [];
    const glyphs = [];
    for (const [, closing, tag, attributes] of svg.matchAll(/<(\/?)(g|line|text)\b([^>]*)>/g)) {
        const at = offsets[offsets.length - 1];
        if (tag === "g") {
            if (closing) offsets.pop();
            else {
                const moved = /translate\(([-\d.e]+),\s*([-\d.e]+)\)/.exec(attributes);
                offsets.push(moved ? { x: at.x + Number(moved[1]), y: at.y + Number(moved[2]) } : at);
            }
            continue;
        }
        const number = (name) => Number(new RegExp(`\\b${name}="([-\\d.e]+)"`).exec(attributes)?.[1]);
        if (tag === "line" && !closing) {
            lines.push({ x1: number("x1"), y1: number("y1") + at.y, x2: number("x2"), y2: number("y2") + at.y });
        }
        if (tag === "text" && !closing) glyphs.push({ x: number("x") + at.x, y: number("y") + at.y, attributes });
    }
    for (const [index, [, code]] of [...svg.matchAll(/<text\b[^>]*>&#(\d+);/g)].entries()) glyphs[index].code = code;
    return { lines, glyphs };
}

// The staves of the first system, top first: runs of five lines at x 0, each 50 below the one before.
function stavesOf({ lines }) {
    const ys = [...new Set(lines.filter((l) => l.x1 === 0 && l.y1 === l.y2).map((l) => l.y1))].sort((a, b) => a - b);
    const staves = [];
    for (let i = 0; i + 4 < ys.length; ) {
        const five = ys.slice(i, i + 5);
        if (five.every((y, k) => k === 0 || Math.abs(y - five[k - 1] - 50) < 0.01)) {
            staves.push({ top: five[0], bottom: five[4] });
            i += 5;
        } else i++;
    }
    return staves;
}

// Whether, on the first staff, a stem goes up at some x where another one goes down below it.
function voicesApart({ glyphs }, staves) {
    const limit = staves.length > 1 ? (staves[0].bottom + staves[1].top) / 2 : Infinity;
    const columns = new Map();
    for (const glyph of glyphs.filter((g) => g.y < limit)) {
        const column = columns.get(glyph.x) ?? { up: [], down: [] };
        if (glyph.code === "120") column.up.push(glyph.y);
        if (glyph.code === "104") column.down.push(glyph.y);
        columns.set(glyph.x, column);
    }
    return [...columns.values()].some((c) => c.up.length > 0 && c.down.length > 0 && Math.max(...c.up) < Math.min(...c.down));
}

rmSync(folder, { recursive: true, force: true });
mkdirSync(folder, { recursive: true });
let failed = false;
const fail = (message) => {
    console.error(message);
    failed = true;
};
for (const check of checks) {
    const name = basename(check.score).replace(/\.[^.]+$/, "");
    const gmn = join(folder, `${name}.gmn`);
    const exported = spawnSync(host, [check.score, "--no-comments", "-o", gmn], { encoding: "utf8" });
    if (exported.status !== 0) {
        fail(`${check.score}: kelvane-host failed: ${exported.error ?? exported.stderr}`);
        continue;
    }
    const drawn = spawnSync(process.execPath, [gmn2svg, "-o", folder, gmn], { encoding: "utf8" });
    if (drawn.status !== 0) {
        fail(`${gmn}: gmn2svg failed: ${drawn.stderr}`);
        continue;
    }
    const page = elementsOf(readFileSync(join(folder, `${name}-1.svg`), "utf8"));
    const staves = stavesOf(page);
    const faults = [];
    if (staves.length !== check.staves) faults.push(`the picture shows ${staves.length} staves, the score has ${check.staves}`);
    if (check.voicesApart && !voicesApart(page, staves))
        faults.push("on the first staff no stem goes up where another goes down below it");
    if (faults.length > 0) fail(`${gmn}: ${faults.join("; ")}`);
    else console.log(`${gmn}: ${staves.length} staves${check.voicesApart ? ", the voices' stems apart" : ""}`);
}
process.exit(failed ? 1 : 0);
