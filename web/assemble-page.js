// Makes the one file of the web page from web/page.html: the style sheet,
// the page's script, the worker's script (the WebAssembly module, itself
// holding its binary in base64, and web/worker.js) and every picture go
// inline, so the page loads nothing from anywhere. Its Content-Security-Policy
// then names the hash of each inline script and style element, and nothing
// else may run.
//
//   node assemble-page.js WEB-DIR RESOURCES-DIR MODULE.js LAYOUT.css OUTPUT.html
//
// LAYOUT.css holds the controls' places, written from the windows' table
// (layout/Windows.h) by layout-export.
//
// Markers in page.html and page.css:
//   {{style}} {{script}} {{worker}} {{csp}}
//   {{layout}}        (page.css) LAYOUT.css
//   {{picture:NAME}}  resources/NAME as a data: address (a BMP becomes a PNG)
//   {{glyph:NAME}}    the same, with the colour of the lower-left pixel
//                     transparent, as a button's glyph is drawn
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const [webDir, resourcesDir, modulePath, layoutPath, outputPath] = process.argv.slice(2);
if (!outputPath) {
    console.error('usage: assemble-page.js WEB-DIR RESOURCES-DIR MODULE.js LAYOUT.css OUTPUT.html');
    process.exit(2);
}

function fail(message) {
    console.error(`assemble-page.js: ${message}`);
    process.exit(1);
}

// --- Pictures ---------------------------------------------------------------

// An uncompressed 24- or 32-bit BMP as top-down RGBA rows.
function readBmp(bytes, name) {
    if (bytes.toString('latin1', 0, 2) !== 'BM') fail(`${name} is not a BMP`);
    const offset = bytes.readUInt32LE(10);
    const width = bytes.readInt32LE(18);
    const storedHeight = bytes.readInt32LE(22);
    const bits = bytes.readUInt16LE(28);
    const compression = bytes.readUInt32LE(30);
    if ((bits !== 24 && bits !== 32) || compression !== 0)
        fail(`${name}: only uncompressed 24- and 32-bit BMP files are taken`);
    const height = Math.abs(storedHeight);
    const stride = Math.ceil((width * bits) / 32) * 4;
    const rgba = Buffer.alloc(width * height * 4);
    for (let y = 0; y < height; ++y) {
        // Rows are stored bottom-up unless the height is negative.
        const row = offset + (storedHeight > 0 ? height - 1 - y : y) * stride;
        for (let x = 0; x < width; ++x) {
            const from = row + (x * bits) / 8;
            const to = (y * width + x) * 4;
            rgba[to] = bytes[from + 2];
            rgba[to + 1] = bytes[from + 1];
            rgba[to + 2] = bytes[from];
            rgba[to + 3] = 255;
        }
    }
    return { width, height, rgba };
}

// Makes every pixel of the lower-left pixel's colour transparent.
function keyOutLowerLeft(picture) {
    const { width, height, rgba } = picture;
    const key = (height - 1) * width * 4;
    for (let at = 0; at < rgba.length; at += 4)
        if (rgba[at] === rgba[key] && rgba[at + 1] === rgba[key + 1] && rgba[at + 2] === rgba[key + 2])
            rgba[at + 3] = 0;
    return picture;
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
});

function crc32(bytes) {
    let c = 0xffffffff;
    for (const byte of bytes) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
}

function pngChunk(type, data) {
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(body));
    return Buffer.concat([length, body, crc]);
}

function writePng({ width, height, rgba }) {
    const header = Buffer.alloc(13);
    header.writeUInt32BE(width, 0);
    header.writeUInt32BE(height, 4);
    header[8] = 8; // bits per channel
    header[9] = 6; // RGBA
    const raw = Buffer.alloc(height * (1 + width * 4));
    for (let y = 0; y < height; ++y) {
        raw[y * (1 + width * 4)] = 0; // no filter
        rgba.copy(raw, y * (1 + width * 4) + 1, y * width * 4, (y + 1) * width * 4);
    }
    return Buffer.concat([
        Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
        pngChunk('IHDR', header),
        pngChunk('IDAT', zlib.deflateSync(raw, { level: 9 })),
        pngChunk('IEND', Buffer.alloc(0)),
    ]);
}

function pictureAddress(name, glyph) {
    const file = path.join(resourcesDir, name);
    if (!fs.existsSync(file)) fail(`no picture ${file}`);
    const bytes = fs.readFileSync(file);
    const extension = path.extname(name).toLowerCase();
    let type;
    let data;
    if (extension === '.bmp') {
        const picture = readBmp(bytes, name);
        type = 'image/png';
        data = writePng(glyph ? keyOutLowerLeft(picture) : picture);
    } else if (glyph) {
        fail(`${name}: a glyph must be a BMP`);
    } else if (extension === '.jpg' || extension === '.jpeg') {
        type = 'image/jpeg';
        data = bytes;
    } else if (extension === '.png') {
        type = 'image/png';
        data = bytes;
    } else {
        fail(`${name}: unknown kind of picture`);
    }
    return `data:${type};base64,${data.toString('base64')}`;
}

function withPictures(text) {
    return text.replace(/\{\{(picture|glyph):([^}]+)\}\}/g, (_, kind, name) =>
        pictureAddress(name, kind === 'glyph'),
    );
}

// --- Inline scripts -----------------------------------------------------------

// What goes inside a script element must not end it early, nor open the
// parser's "escaped" state that a comment opener starts there.
function inlineable(text, what) {
    if (/<\/script|<!--/i.test(text)) fail(`${what} holds "</script" or "<!--"`);
    return text;
}

function read(name) {
    return fs.readFileSync(path.join(webDir, name), 'utf8');
}

const sheet = read('page.css');
if (sheet.split('{{layout}}').length !== 2) fail('page.css must hold {{layout}} once');
const layout = fs.readFileSync(layoutPath, 'utf8');
const style = withPictures(sheet.replace('{{layout}}', () => layout));
if (/<\/style/i.test(style)) fail('page.css holds "</style"');
const script = inlineable(read('page.js'), 'page.js');
const worker = inlineable(
    fs.readFileSync(modulePath, 'utf8') + '\n' + read('worker.js'),
    'the worker script',
);

let page = withPictures(read('page.html'));
for (const marker of ['{{style}}', '{{script}}', '{{worker}}', '{{csp}}'])
    if (page.split(marker).length !== 2) fail(`page.html must hold ${marker} once`);
// Functions as replacements: "$" in the scripts is taken literally.
page = page.replace('{{style}}', () => style);
page = page.replace('{{script}}', () => script);
page = page.replace('{{worker}}', () => worker);

const hash = (text) => `'sha256-${crypto.createHash('sha256').update(text, 'utf8').digest('base64')}'`;
// The worker's script is run from a blob: address made of the text above; it
// keeps the page's policy, under which it may compile WebAssembly and no more.
const policy = [
    "default-src 'none'",
    `script-src ${hash(script)} 'wasm-unsafe-eval'`,
    `style-src ${hash(style)}`,
    'img-src data:',
    'worker-src blob:',
    "base-uri 'none'",
    "form-action 'none'",
].join('; ');
page = page.replace('{{csp}}', () => policy);

fs.writeFileSync(outputPath, page);
