// The outlines of the music font's glyphs as polygons, read from the package's Guido2 font (WOFF 1.0
// around TrueType tables): what lets a thumbnail draw the engine's music signs without a font engine.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { inflateSync } from "node:zlib";

const require = createRequire(import.meta.url);

// The font's tables by tag, inflated.
function woffTables(woff) {
    const tables = {};
    for (let i = 0; i < woff.readUInt16BE(12); i++) {
        const entry = 44 + i * 20;
        const tag = woff.toString("latin1", entry, entry + 4);
        const offset = woff.readUInt32BE(entry + 4);
        const stored = woff.readUInt32BE(entry + 8);
        const size = woff.readUInt32BE(entry + 12);
        const data = woff.subarray(offset, offset + stored);
        tables[tag] = stored < size ? inflateSync(data) : data;
    }
    return tables;
}

// The glyph index of every character of the Unicode BMP subtable (format 4).
function characterMap(cmap) {
    const map = new Map();
    for (let i = 0; i < cmap.readUInt16BE(2); i++) {
        const platform = cmap.readUInt16BE(4 + i * 8);
        const offset = cmap.readUInt32BE(8 + i * 8);
        if (platform !== 3 || cmap.readUInt16BE(offset) !== 4) continue;
        const segments = cmap.readUInt16BE(offset + 6) / 2;
        const ends = offset + 14, starts = ends + 2 * segments + 2;
        const deltas = starts + 2 * segments, ranges = deltas + 2 * segments;
        for (let s = 0; s < segments; s++) {
            const end = cmap.readUInt16BE(ends + 2 * s), start = cmap.readUInt16BE(starts + 2 * s);
            const delta = cmap.readInt16BE(deltas + 2 * s), range = cmap.readUInt16BE(ranges + 2 * s);
            for (let c = start; c <= end && c !== 0xffff; c++) {
                const indexed = range === 0 ? c : cmap.readUInt16BE(ranges + 2 * s + range + 2 * (c - start));
                if (range === 0 || indexed !== 0) map.set(c, (indexed + delta) & 0xffff);
            }
        }
        return map;
    }
    return map;
}

// The contours of a simple glyph: lists of { x, y, onCurve } in font units.
function simpleContours(glyf, at, contourCount) {
    const ends = [];
    for (let i = 0; i < contourCount; i++) ends.push(glyf.readUInt16BE(at + 10 + 2 * i));
    const pointCount = contourCount === 0 ? 0 : ends[contourCount - 1] + 1;
    let p = at + 10 + 2 * contourCount;
    p += 2 + glyf.readUInt16BE(p); // the instructions
    const flags = [];
    while (flags.length < pointCount) {
        const flag = glyf[p++];
        flags.push(flag);
        if (flag & 8) for (let repeat = glyf[p++]; repeat > 0; repeat--) flags.push(flag);
    }
    const coordinates = (short, same) => {
        const values = [];
        let value = 0;
        for (const flag of flags) {
            if (flag & short) {
                const d = glyf[p++];
                value += flag & same ? d : -d;
            } else if (!(flag & same)) {
                value += glyf.readInt16BE(p);
                p += 2;
            }
            values.push(value);
        }
        return values;
    };
    const xs = coordinates(2, 16);
    const ys = coordinates(4, 32);
    const contours = [];
    let first = 0;
    for (const end of ends) {
        const contour = [];
        for (let i = first; i <= end; i++) contour.push({ x: xs[i], y: ys[i], onCurve: (flags[i] & 1) !== 0 });
        contours.push(contour);
        first = end + 1;
    }
    return contours;
}

// A contour as a polygon: its quadratic curves cut into straight pieces, with the implied on-curve
// points between two off-curve ones; y turned downwards and everything scaled by k.
function contourPolygon(contour, k) {
    const n = contour.length;
    const mid = (a, b) => ({ x: (a.x + b.x) / 2, y: (a.y + b.y) / 2, onCurve: true });
    let start = contour.findIndex((p) => p.onCurve);
    const begin = start < 0 ? mid(contour[0], contour[1 % n]) : contour[start];
    if (start < 0) start = 0;
    const polygon = [[begin.x * k, -begin.y * k]];
    let from = begin;
    for (let i = 1; i <= n; i++) {
        const p = contour[(start + i) % n];
        if (p.onCurve) {
            polygon.push([p.x * k, -p.y * k]);
            from = p;
            continue;
        }
        const next = contour[(start + i + 1) % n];
        const to = next.onCurve ? next : mid(p, next);
        for (let step = 1; step <= CURVE_PIECES; step++) {
            const t = step / CURVE_PIECES, u = 1 - t;
            polygon.push([(u * u * from.x + 2 * u * t * p.x + t * t * to.x) * k,
                          -(u * u * from.y + 2 * u * t * p.y + t * t * to.y) * k]);
        }
        from = to;
        if (next.onCurve) i++;
    }
    return polygon;
}

// Straight pieces of a quadratic curve: enough for signs a few pixels high.
const CURVE_PIECES = 4;

export class GlyphOutlines {
    constructor() {
        const tables = woffTables(readFileSync(require.resolve("@grame/guidolib/guido2-webfont/guido2-webfont.woff")));
        this.glyf = tables.glyf;
        this.loca = tables.loca;
        this.longLoca = tables.head.readInt16BE(50) === 1;
        this.unitsPerEm = tables.head.readUInt16BE(18);
        this.characters = characterMap(tables.cmap);
        this.hmtx = tables.hmtx;
        this.metricCount = tables.hhea.readUInt16BE(34);
        // Polygons already made, by character and font size.
        this.polygons = new Map();
    }

    glyphRange(glyph) {
        if (this.longLoca) return [this.loca.readUInt32BE(4 * glyph), this.loca.readUInt32BE(4 * glyph + 4)];
        return [2 * this.loca.readUInt16BE(2 * glyph), 2 * this.loca.readUInt16BE(2 * glyph + 2)];
    }

    // The glyph's contours in font units, its components' moved by their offsets.
    glyphContours(glyph) {
        const [start, end] = this.glyphRange(glyph);
        if (end <= start) return [];
        const count = this.glyf.readInt16BE(start);
        if (count >= 0) return simpleContours(this.glyf, start, count);
        const contours = [];
        let p = start + 10;
        for (let more = true; more;) {
            const flags = this.glyf.readUInt16BE(p);
            const component = this.glyf.readUInt16BE(p + 2);
            const words = (flags & 1) !== 0;
            const dx = words ? this.glyf.readInt16BE(p + 4) : this.glyf.readInt8(p + 4);
            const dy = words ? this.glyf.readInt16BE(p + 6) : this.glyf.readInt8(p + 5);
            p += 4 + (words ? 4 : 2) + (flags & 8 ? 2 : flags & 0x40 ? 4 : flags & 0x80 ? 8 : 0);
            for (const contour of this.glyphContours(component))
                contours.push(contour.map((q) => ({ x: q.x + dx, y: q.y + dy, onCurve: q.onCurve })));
            more = (flags & 0x20) !== 0;
        }
        return contours;
    }

    // The polygons of the character's glyph at the font size, its origin at 0 0 (where the text
    // stands), or null when the font has no glyph for it.
    contours(character, fontSize) {
        const key = `${character} ${fontSize}`;
        if (!this.polygons.has(key)) {
            const glyph = this.characters.get(character);
            this.polygons.set(key, glyph === undefined ? null
                : this.glyphContours(glyph).map((contour) => contourPolygon(contour, fontSize / this.unitsPerEm)));
        }
        return this.polygons.get(key);
    }

    // How far the character's glyph moves the pen at the font size.
    advance(character, fontSize) {
        const glyph = this.characters.get(character) ?? 0;
        const metric = Math.min(glyph, this.metricCount - 1);
        return (this.hmtx.readUInt16BE(4 * metric) * fontSize) / this.unitsPerEm;
    }
}
