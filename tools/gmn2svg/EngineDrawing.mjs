// One instance of the GUIDO engine (npm @grame/guidolib, WebAssembly) and what gmn2svg asks of it:
// the SVG pages of a GUIDO text. The engine's own assertions and memory faults end its instance with
// an exception; drawText reports them as a failure with engineLost set, and the instance must not be
// used again.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";

const require = createRequire(import.meta.url);

// The engine's compiled code, compiled once per process and shared by every instance.
export function compileEngine() {
    return WebAssembly.compile(readFileSync(require.resolve("@grame/guidolib/libGUIDOEngine.wasm")));
}

// A new engine instance of the compiled code; the engine's own printing goes nowhere.
export async function createEngine(compiled) {
    const GuidoEngine = require("@grame/guidolib/guidoengine");
    const factory = require("@grame/guidolib/libGUIDOEngine");
    const module = await factory({
        print: () => {},
        printErr: () => {},
        instantiateWasm: (imports, receive) => {
            WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance));
            return {};
        },
    });
    return new GuidoEngine(module);
}

// The engine's message without the advice of its build ("Build with -sASSERTIONS ...") and the
// "Aborted(...)" around it.
function engineMessage(error) {
    const first = String(error?.message ?? error).split("\n")[0];
    return first.replace(/\. Build with -s\w+ for more info\.?$/, "").replace(/^Aborted\((.*)\)$/, "$1");
}

// The pages first..last of the text (null: every page), as the engine writes them:
//   { status: "drawn", pageCount, first, pages: [svg, ...] }
//   { status: "rejected", line, col, message }              the parser's syntax error
//   { status: "failed", stage: "reading"|"laying out", message, engineLost: true }
export function drawText(engine, text, range) {
    let stage = "reading";
    try {
        const parser = engine.openParser();
        const ar = engine.string2AR(parser, text);
        const error = engine.parserGetErrorCode(parser);
        engine.closeParser(parser);
        if (!ar) return { status: "rejected", line: error.line, col: error.col, message: error.msg };
        stage = "laying out";
        const gr = engine.ar2gr(ar);
        if (!gr) throw new Error("the engine gave no layout");
        const pageCount = engine.getPageCount(gr);
        const first = range ? range.first : 1;
        const last = Math.min(range ? range.last : pageCount, pageCount);
        const pages = [];
        for (let page = first; page <= last; page++) pages.push(engine.gr2SVG(gr, page, false, 0));
        engine.freeGR(gr);
        engine.freeAR(ar);
        return { status: "drawn", pageCount, first, pages };
    } catch (error) {
        return { status: "failed", stage, message: engineMessage(error), engineLost: true };
    }
}
