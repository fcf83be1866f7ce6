// The page as gmn2svg writes it: the engine's SVG with the music font as a data URL, and, when the
// text was changed for drawing, a title and a line at the top of the page that say so.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";

const require = createRequire(import.meta.url);

// The @font-face rule that gives the engine's music font family "Guido2" its glyphs. The engine's
// own embedded font is an SVG <font> element, which current browsers do not draw.
export function fontStyle() {
    const font = readFileSync(require.resolve("@grame/guidolib/guido2-webfont/guido2-webfont.woff2"));
    return `<style>@font-face { font-family: "Guido2"; ` +
           `src: url(data:font/woff2;base64,${font.toString("base64")}) format("woff2"); }</style>`;
}

function xmlText(text) {
    return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
}

// The page with the font's style as the first element inside <svg>, then the note, if any.
export function pageSvg(svg, style, note) {
    const start = svg.indexOf("<svg");
    const end = start < 0 ? -1 : svg.indexOf(">", start);
    if (end < 0) throw new Error("the engine wrote a page without an <svg> element");
    const noted = note
        ? `\n<title>${xmlText(note)}</title>\n<text x="12" y="16" font-family="sans-serif" font-size="8" ` +
          `fill="#666">${xmlText(note)}</text>`
        : "";
    return svg.slice(0, end + 1) + "\n" + style + noted + svg.slice(end + 1);
}

// The width and height of the page in its own units (the engine writes a viewBox, no size).
export function pageSize(svg) {
    const box = /viewBox="\s*[-\d.]+\s+[-\d.]+\s+([\d.]+)\s+([\d.]+)\s*"/.exec(svg);
    return box ? { width: Number(box[1]), height: Number(box[2]) } : { width: 622, height: 890 };
}
