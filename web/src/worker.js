// The page's worker: converts files with guidoconv and draws GUIDO files with the GUIDO engine, so
// that a long conversion or drawing never blocks the page, and one that does not end can be stopped
// by ending the worker. The page builds it from one text (worker-source.js) that holds the modules,
// guidoconv, the engine and its WebAssembly code (guidoEngineWasm, base64), gmn2svg's rewriting of
// what the engine cannot lay out (chordTagOrder), and this file last.
//
// Requests: { id, task: "convert", kind: "musedata" | "midi" | "musicxml", bytes, name, options,
// settingsText } answers { id, result } (guidoconv's result); { id, task: "draw", gmn } answers
// { id, pages: [svg...], note, problem }: problem null, or why there is no picture; note null, or
// what was changed for drawing. A request that fails answers { id, error }.
"use strict";

// The engine, made at the first drawing and made again after it failed.
let engine = null;

function bytesOfBase64(text) {
    const raw = atob(text);
    const bytes = new Uint8Array(raw.length);
    for (let i = 0; i < raw.length; i++) bytes[i] = raw.charCodeAt(i);
    return bytes;
}

async function readyEngine() {
    if (engine === null) {
        const module = await GuidoModule({
            wasmBinary: bytesOfBase64(guidoEngineWasm),
            print: () => {},
            printErr: () => {},
        });
        engine = new GuidoEngine(module);
    }
    return engine;
}

// The engine's message without the advice of its build and the "Aborted(...)" around it.
function engineMessage(error) {
    const first = String((error && error.message) || error).split("\n")[0];
    return first.replace(/\. Build with -s\w+ for more info\.?$/, "").replace(/^Aborted\((.*)\)$/, "$1");
}

// Draws every page of the GUIDO text as gmn2svg does: the construct on which the engine's layout is
// known to fail rewritten to the same music (gmn2svg's chordTagsInFront, with the note its pages then
// carry), parsed, laid out, one SVG per page without the engine's embedded font (the page gives the
// Guido2 web font).
async function draw(gmn) {
    const moved = chordTagOrder.chordTagsInFront(gmn);
    const chords = moved.changed === 1 ? "1 chord" : `${moved.changed} chords`;
    const note = moved.changed === 0 ? null
        : `drawn with a workaround for the GUIDO engine: the tags of ${chords} moved to the chord's front`;
    const guido = await readyEngine();
    let stage = "reading";
    try {
        const parser = guido.openParser();
        const ar = guido.string2AR(parser, moved.text);
        const error = guido.parserGetErrorCode(parser);
        guido.closeParser(parser);
        if (!ar) {
            return { pages: [], note, problem: `the GUIDO engine rejects the file: line ${error.line}, column ${error.col}: ${error.msg}` };
        }
        stage = "laying out";
        const gr = guido.ar2gr(ar);
        if (!gr) throw new Error("the engine gave no layout");
        const pages = [];
        for (let page = 1; page <= guido.getPageCount(gr); page++) pages.push(guido.gr2SVG(gr, page, false, 0));
        guido.freeGR(gr);
        guido.freeAR(ar);
        return { pages, note, problem: null };
    } catch (e) {
        // The engine's own assertions and memory faults end its WebAssembly instance; a new one
        // draws the next file.
        engine = null;
        return { pages: [], note, problem: `the GUIDO engine failed while ${stage} the music (${engineMessage(e)})` };
    }
}

async function convert(request) {
    const options = Object.assign({ name: request.name }, request.options);
    switch (request.kind) {
        case "musedata":
            return guidoconv.convertMuseData(request.bytes, options);
        case "midi":
            return guidoconv.convertMidi(request.bytes, request.settingsText, options);
        case "musicxml":
            return guidoconv.convertMusicXml(request.bytes, options);
        default:
            throw new Error(`no converter for ${request.kind}`);
    }
}

onmessage = async (event) => {
    const request = event.data;
    try {
        if (request.task === "convert") postMessage({ id: request.id, result: await convert(request) });
        else if (request.task === "draw") postMessage(Object.assign({ id: request.id }, await draw(request.gmn)));
        else throw new Error(`unknown task ${request.task}`);
    } catch (e) {
        postMessage({ id: request.id, error: String((e && e.message) || e) });
    }
};
