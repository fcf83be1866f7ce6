#!/usr/bin/env node
// Assembles the web page and the JavaScript module into one folder that works opened from the file
// system and from any static host:
//
//   build-site.mjs --modules DIR --engine DIR --web DIR --tools DIR --out DIR
//
// DIR of --modules holds the converters' modules (vostrel.js, tandrel.js, kelvane-host.js), --engine
// the GUIDO engine's package, --web the page's sources, --tools the project's tools/ (the page draws
// as gmn2svg draws, with its rewriting of what the engine cannot lay out, gmn2svg/ChordTagOrder.mjs). The page loads index.html, page.css,
// font.css (the Guido2 web font as a data URL), page.js and worker-source.js, the text its worker is
// made from (a page opened from file:// may load neither a worker script nor a WebAssembly file by
// its address, so everything the worker runs is one text, the engine's WebAssembly code in base64).
// guidoconv.js and the three modules beside them are the JavaScript module for node and scripts.
import { copyFileSync, mkdirSync, readFileSync, renameSync, writeFileSync } from "node:fs";
import { join } from "node:path";

const modules = ["vostrel.js", "tandrel.js", "kelvane-host.js"];

function parseArguments(args) {
    const parsed = {};
    for (let i = 0; i < args.length; i += 2) {
        if (!["--modules", "--engine", "--web", "--tools", "--out"].includes(args[i]) || i + 1 >= args.length)
            throw new Error(`usage: build-site.mjs --modules DIR --engine DIR --web DIR --tools DIR --out DIR (at ${args[i]})`);
        parsed[args[i].slice(2)] = args[i + 1];
    }
    for (const key of ["modules", "engine", "web", "tools", "out"]) {
        if (!parsed[key]) throw new Error(`build-site.mjs: --${key} is missing`);
    }
    return parsed;
}

// Written under a temporary name and renamed, so that a failed build leaves no half file.
function writeFile(path, content) {
    writeFileSync(`${path}.tmp`, content);
    renameSync(`${path}.tmp`, path);
}

// gmn2svg's module as a script: its exports become the fields of the object chordTagOrder.
function chordTagOrderScript(tools) {
    const path = join(tools, "gmn2svg", "ChordTagOrder.mjs");
    const source = readFileSync(path, "utf8");
    if (/^\s*import\b/m.test(source)) throw new Error(`${path} imports other modules; the worker takes it as a script`);
    const names = [...source.matchAll(/^export\s+(?:function|const|let|class)\s+([A-Za-z_$][\w$]*)/gm)].map((m) => m[1]);
    return `var chordTagOrder = (function () {\n${source.replace(/^export\s+/gm, "")}\nreturn { ${names.join(", ")} };\n})();`;
}

function workerSource(folders) {
    const parts = [
        ...modules.map((name) => readFileSync(join(folders.modules, name), "utf8")),
        readFileSync(join(folders.web, "src", "guidoconv.js"), "utf8"),
        readFileSync(join(folders.engine, "libGUIDOEngine.js"), "utf8"),
        readFileSync(join(folders.engine, "guidoengine.js"), "utf8"),
        `var guidoEngineWasm = "${readFileSync(join(folders.engine, "libGUIDOEngine.wasm")).toString("base64")}";`,
        chordTagOrderScript(folders.tools),
        readFileSync(join(folders.web, "src", "worker.js"), "utf8"),
    ];
    return `// The text of the page's worker (made by web/tools/build-site.mjs).\nvar guidoconvWorkerSource = ${JSON.stringify(parts.join("\n;\n"))};\n`;
}

function fontStyle(engine) {
    const font = readFileSync(join(engine, "guido2-webfont", "guido2-webfont.woff2")).toString("base64");
    return `/* The GUIDO engine's music font (made by web/tools/build-site.mjs). */\n` +
        `@font-face { font-family: "Guido2"; src: url(data:font/woff2;base64,${font}) format("woff2"); }\n`;
}

function main() {
    const folders = parseArguments(process.argv.slice(2));
    mkdirSync(folders.out, { recursive: true });
    for (const name of ["index.html", "page.css", "page.js"]) copyFileSync(join(folders.web, name), join(folders.out, name));
    copyFileSync(join(folders.web, "src", "guidoconv.js"), join(folders.out, "guidoconv.js"));
    for (const name of modules) copyFileSync(join(folders.modules, name), join(folders.out, name));
    writeFile(join(folders.out, "font.css"), fontStyle(folders.engine));
    writeFile(join(folders.out, "worker-source.js"), workerSource(folders));
}

try {
    main();
} catch (e) {
    console.error(`build-site.mjs: ${e.message}`);
    process.exit(1);
}
