// The engine's SVG page as filled shapes in the units of the page: every line a thin quadrilateral,
// every polygon itself, every music sign the outline of its glyph, every other text a bar where its
// letters stand. What a thumbnail draws; it needs no font and no browser.
import { GlyphOutlines } from "./GlyphOutlines.mjs";

let outlines = null;

const ATTRIBUTES = new Map();

function attribute(attributes, name) {
    if (!ATTRIBUTES.has(name)) ATTRIBUTES.set(name, new RegExp(`(?:^|\\s)${name}="([^"]*)"`));
    const match = ATTRIBUTES.get(name).exec(attributes);
    return match ? match[1] : null;
}

function numbers(text) {
    return (text.match(/-?\d*\.?\d+(?:e-?\d+)?/gi) ?? []).map(Number);
}

// The transform [a, b, c, d, e, f] of a transform attribute's translate, scale and matrix steps.
function transformOf(text) {
    let m = [1, 0, 0, 1, 0, 0];
    for (const [, kind, values] of (text ?? "").matchAll(/(translate|scale|matrix)\s*\(([^)]*)\)/g)) {
        const v = numbers(values);
        const step = kind === "translate" ? [1, 0, 0, 1, v[0] ?? 0, v[1] ?? 0]
                   : kind === "scale" ? [v[0], 0, 0, v[1] ?? v[0], 0, 0]
                   : v;
        m = multiply(m, step);
    }
    return m;
}

function multiply(m, n) {
    return [m[0] * n[0] + m[2] * n[1], m[1] * n[0] + m[3] * n[1], m[0] * n[2] + m[2] * n[3],
            m[1] * n[2] + m[3] * n[3], m[0] * n[4] + m[2] * n[5] + m[4], m[1] * n[4] + m[3] * n[5] + m[5]];
}

function apply(m, x, y) {
    return [m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]];
}

// A line of the given width as the quadrilateral around it, at least minWidth wide on the page.
function lineShape(m, x1, y1, x2, y2, width, minWidth) {
    const [ax, ay] = apply(m, x1, y1);
    const [bx, by] = apply(m, x2, y2);
    const length = Math.hypot(bx - ax, by - ay) || 1;
    const half = Math.max(width * Math.hypot(m[0], m[1]), minWidth) / 2;
    const nx = (-(by - ay) / length) * half, ny = ((bx - ax) / length) * half;
    return [[[ax + nx, ay + ny], [bx + nx, by + ny], [bx - nx, by - ny], [ax - nx, ay - ny]]];
}

// The width and height of the page, from its viewBox.
export function pageBox(svg) {
    const box = numbers(/viewBox="([^"]*)"/.exec(svg)?.[1] ?? "");
    return box.length === 4 ? { width: box[2], height: box[3] } : { width: 622, height: 890 };
}

// The page's shapes: each a list of closed contours, filled together by the nonzero rule.
// minWidth: the narrowest a line may be drawn, in units of the page.
export function pageShapes(svg, minWidth) {
    outlines ??= new GlyphOutlines();
    const shapes = [];
    const stack = [{ m: [1, 0, 0, 1, 0, 0], width: 1, family: null }];
    let text = null;
    for (const [, closing, name, attributes, selfClosing, content] of svg.matchAll(/<(\/?)([A-Za-z]+)([^>]*?)(\/?)>|([^<]+)/g)) {
        const top = stack[stack.length - 1];
        if (content !== undefined) {
            if (text) text.content += content;
        } else if (name === "g" && !closing && !selfClosing) {
            const width = /stroke-width:\s*([\d.]+)/.exec(attribute(attributes, "style") ?? "");
            stack.push({ m: multiply(top.m, transformOf(attribute(attributes, "transform"))),
                         width: width ? Number(width[1]) : top.width,
                         family: attribute(attributes, "font-family") ?? top.family });
        } else if (name === "g" && closing) {
            if (stack.length > 1) stack.pop();
        } else if (name === "line" && !closing) {
            const [x1, y1, x2, y2] = ["x1", "y1", "x2", "y2"].map((n) => Number(attribute(attributes, n) ?? 0));
            shapes.push(lineShape(top.m, x1, y1, x2, y2, top.width, minWidth));
        } else if (name === "polygon" && !closing) {
            const v = numbers(attribute(attributes, "points") ?? "");
            const contour = [];
            for (let i = 0; i + 1 < v.length; i += 2) contour.push(apply(top.m, v[i], v[i + 1]));
            if (contour.length >= 3) shapes.push([contour]);
        } else if (name === "text" && !closing && !selfClosing) {
            text = { attributes, content: "", state: top };
        } else if (name === "text" && closing && text) {
            shapes.push(textShape(text));
            text = null;
        }
    }
    return shapes;
}

// A music sign as its glyph's outline; any other text as a thin bar along its letters, a mark of
// where it stands.
// The text stands at x, or around it or before it as its text-anchor says.
function textShape({ attributes, content, state }) {
    const x = Number(attribute(attributes, "x") ?? 0), y = Number(attribute(attributes, "y") ?? 0);
    const fontSize = Number(attribute(attributes, "font-size") ?? 12);
    const anchor = { middle: 0.5, end: 1 }[attribute(attributes, "text-anchor")] ?? 0;
    const sign = /^\s*&#(\d+);\s*$/.exec(content);
    if (sign && state.family === "Guido2") {
        const character = Number(sign[1]);
        const contours = outlines.contours(character, fontSize);
        const left = x - anchor * outlines.advance(character, fontSize);
        if (contours) return contours.map((contour) => contour.map(([px, py]) => apply(state.m, left + px, y + py)));
    }
    const length = content.replace(/&#?\w+;/g, "x").trim().length * fontSize * 0.5;
    const left = x - anchor * length, right = left + length, top = y - fontSize * 0.4, bottom = y - fontSize * 0.25;
    return [[[left, top], [right, top], [right, bottom], [left, bottom]].map(([px, py]) => apply(state.m, px, py))];
}
