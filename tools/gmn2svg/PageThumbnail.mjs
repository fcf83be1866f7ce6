// A small PNG picture of a page, drawn from the engine's SVG without a browser or a font engine.
import { FULL_INK, rasterize } from "./CoverageRaster.mjs";
import { pageBox, pageShapes } from "./PageShapes.mjs";
import { pngOfInk } from "./PngImage.mjs";

// The page's picture, width pixels wide.
export function pageThumbnail(svg, width) {
    const box = pageBox(svg);
    const scale = width / box.width;
    const height = Math.max(1, Math.round(box.height * scale));
    // Staff lines and stems stay visible: no line is drawn thinner than half a pixel.
    const shapes = pageShapes(svg, 0.5 / scale);
    return pngOfInk(rasterize(shapes, width, height, scale), width, height, FULL_INK);
}
