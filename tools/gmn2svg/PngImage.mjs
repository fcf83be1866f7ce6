// A grey image as a PNG file: 4 bits a pixel (16 greys), white where there is no ink.
import { deflateSync } from "node:zlib";

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
});

function crc32(bytes) {
    let c = 0xffffffff;
    for (const byte of bytes) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
    const body = Buffer.concat([Buffer.from(type, "latin1"), data]);
    const framed = Buffer.alloc(body.length + 8);
    framed.writeUInt32BE(data.length, 0);
    body.copy(framed, 4);
    framed.writeUInt32BE(crc32(body), body.length + 4);
    return framed;
}

// ink: width x height counts from 0 (white) to fullInk (black).
export function pngOfInk(ink, width, height, fullInk) {
    const rowBytes = Math.ceil(width / 2);
    const raw = Buffer.alloc((rowBytes + 1) * height);
    for (let y = 0; y < height; y++) {
        for (let x = 0; x < width; x++) {
            const grey = 15 - Math.round((ink[y * width + x] * 15) / fullInk);
            raw[y * (rowBytes + 1) + 1 + (x >> 1)] |= x & 1 ? grey : grey << 4;
        }
        if (width & 1) raw[y * (rowBytes + 1) + rowBytes] |= 15;
    }
    const header = Buffer.alloc(13);
    header.writeUInt32BE(width, 0);
    header.writeUInt32BE(height, 4);
    header[8] = 4; // bits a sample
    header[9] = 0; // greys
    return Buffer.concat([Buffer.from("89504e470d0a1a0a", "hex"), chunk("IHDR", header),
                          chunk("IDAT", deflateSync(raw)), chunk("IEND", Buffer.alloc(0))]);
}
