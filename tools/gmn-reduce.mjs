#!/usr/bin/env node
// Cuts a GUIDO file on which the GUIDO engine fails down to a smallest text that fails the same way,
// by delta debugging (ddmin) over its tokens: events, tags, bar lines, chord and sequence brackets.
// A text counts as failing when the engine's parser accepts it and the engine then fails with the
// same message; every try runs in a new engine instance, since the engine's failures can depend on
// what an instance drew before. Prints the text, one line.
//
//   gmn-reduce.mjs FILE.gmn
//
// Exit status: 0 with the text printed, 1 when the engine draws the file (nothing to reduce) or it
// cannot be read, 2 on bad usage.
import { readFileSync } from "node:fs";
import { compileEngine, createEngine, drawText } from "./gmn2svg/EngineDrawing.mjs";

// Tags with their ids and parameters, brackets, commas and bar lines, and everything else between blanks.
const TOKEN = /\\[A-Za-z]+(:\d+)?(<[^>]*>)?|[{}[\],|()]|[^\s{}[\],|()\\]+/g;

function tokensOf(text) {
    return text.replace(/%[^\n]*/g, "").replace(/\(\*[\s\S]*?\*\)/g, "").match(TOKEN) ?? [];
}

// The engine's message for the text, "drawn" when it draws it, or "rejected" when its parser does not
// accept it.
async function outcomeOf(compiled, text) {
    const result = drawText(await createEngine(compiled), text, null);
    return result.status === "failed" ? result.message : result.status;
}

// The smallest list of tokens found whose text still fails with the message (1-minimal: no single
// token can go).
async function reduce(compiled, tokens, message) {
    const fails = async (candidate) => candidate.length > 0 && (await outcomeOf(compiled, candidate.join(" "))) === message;
    let current = tokens;
    let parts = 2;
    while (current.length >= 2) {
        const size = Math.ceil(current.length / parts);
        let smaller = null;
        for (let start = 0; start < current.length && !smaller; start += size) {
            const rest = current.slice(0, start).concat(current.slice(start + size));
            if (await fails(rest)) smaller = rest;
        }
        if (smaller) {
            current = smaller;
            parts = Math.max(parts - 1, 2);
        } else if (parts >= current.length) break;
        else parts = Math.min(current.length, parts * 2);
    }
    return current;
}

async function main(args) {
    if (args.length !== 1 || args[0].startsWith("-")) {
        console.error("usage: gmn-reduce.mjs FILE.gmn");
        return 2;
    }
    let text;
    try {
        text = readFileSync(args[0], "latin1");
    } catch (error) {
        console.error(`gmn-reduce: ${args[0]}: cannot read the file: ${error.message}`);
        return 1;
    }
    const compiled = await compileEngine();
    const message = await outcomeOf(compiled, text);
    if (message === "drawn" || message === "rejected") {
        console.error(`gmn-reduce: ${args[0]}: the GUIDO engine ${message === "drawn" ? "draws" : "rejects"} it; nothing to reduce`);
        return 1;
    }
    console.error(`gmn-reduce: ${args[0]}: the engine fails with: ${message}`);
    console.log((await reduce(compiled, tokensOf(text), message)).join(" "));
    return 0;
}

process.exitCode = await main(process.argv.slice(2));
