// Shapes filled into a grey image: each pixel sampled on a grid of SAMPLES x SAMPLES points, a shape's
// contours filled together by the nonzero rule, and a pixel's ink the share of its points inside any
// shape.
const SAMPLES = 3;

// The most ink a pixel holds: every sample point inside.
export const FULL_INK = SAMPLES * SAMPLES;

// The edges of a shape's contours in sample units, each with the rows of sample points it crosses.
function edgesOf(shape, scale) {
    const edges = [];
    for (const contour of shape) {
        for (let i = 0; i < contour.length; i++) {
            const [x0, y0] = contour[i], [x1, y1] = contour[(i + 1) % contour.length];
            const ay = y0 * scale, by = y1 * scale;
            if (ay === by) continue;
            const up = ay > by;
            const top = up ? by : ay, bottom = up ? ay : by;
            const first = Math.ceil(top - 0.5), last = Math.ceil(bottom - 0.5) - 1;
            if (last < first) continue;
            const ax = x0 * scale, bx = x1 * scale;
            edges.push({ first, last, x0: ax, y0: ay, slope: (bx - ax) / (by - ay), winding: up ? -1 : 1 });
        }
    }
    return edges;
}

// Fills the shapes (in units of the page) into a width x height image of ink counts, scale pixels a
// unit of the page.
export function rasterize(shapes, width, height, scale) {
    const sampleWidth = width * SAMPLES, sampleHeight = height * SAMPLES;
    const covered = new Uint8Array(sampleWidth * sampleHeight);
    for (const shape of shapes) {
        const edges = edgesOf(shape, scale * SAMPLES);
        if (edges.length === 0) continue;
        let first = sampleHeight, last = -1;
        for (const e of edges) {
            first = Math.min(first, e.first);
            last = Math.max(last, e.last);
        }
        for (let row = Math.max(0, first); row <= Math.min(sampleHeight - 1, last); row++) {
            const y = row + 0.5;
            const crossings = [];
            for (const e of edges)
                if (row >= e.first && row <= e.last) crossings.push([e.x0 + (y - e.y0) * e.slope, e.winding]);
            crossings.sort((a, b) => a[0] - b[0]);
            let winding = 0;
            for (let i = 0; i < crossings.length - 1; i++) {
                winding += crossings[i][1];
                if (winding === 0) continue;
                const from = Math.max(0, Math.ceil(crossings[i][0] - 0.5));
                const to = Math.min(sampleWidth - 1, Math.ceil(crossings[i + 1][0] - 0.5) - 1);
                if (to >= from) covered.fill(1, row * sampleWidth + from, row * sampleWidth + to + 1);
            }
        }
    }
    const ink = new Uint8Array(width * height);
    for (let row = 0; row < sampleHeight; row++) {
        const line = Math.floor(row / SAMPLES) * width;
        for (let column = 0; column < sampleWidth; column++)
            ink[line + Math.floor(column / SAMPLES)] += covered[row * sampleWidth + column];
    }
    return ink;
}
