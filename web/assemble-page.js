// Makes the one file of the web page from web/page.html: the style sheet,
// the page's script, the worker's script (the WebAssembly module, itself
// holding its binary in base64, and web/worker.js) and every picture go
// inline, so the page loads nothing from anywhere. Its Content-Security-Policy
// then names the hash of each inline script and style element, and nothing
// else may run.
//
//   node assemble-page.js WEB-DIR RESOURCES-DIR MODULE.js LAYOUT.css WORDS.txt OUTPUT.html [HOST-DIR]
//
// LAYOUT.css holds the controls' places, written from the windows' table
// (layout/Windows.h) by layout-export; WORDS.txt the sentences the page
// shows before its WebAssembly runs, and its name, written by page-words.
//
// With HOST-DIR, it also makes there the copy of the page for a web host:
// the same page as index.html, which also links a web manifest
// (manifest.webmanifest) and registers a service worker
// (service-worker.js, from web/service-worker.js) that keeps the folder's
// files for use with no network. HOST-DIR must hold the icons already:
// icon-192.png, icon-512.png, icon-maskable-512.png and apple-touch-icon.png
// (180 pixels).
//
// Markers in page.html and page.css:
//   {{style}} {{script}} {{worker}} {{csp}} {{host}}
//   {{word:NAME}}     (page.html) a sentence of WORDS.txt
//   {{layout}}        (page.css) LAYOUT.css
//   (--phone)         (page.css, LAYOUT.css) the phone layout's media query,
//                     which LAYOUT.css names as "@custom-media --phone ...;"
//   {{phone}}         (page.js) the same
//   {{actions}}       (page.js) what each control does, from LAYOUT.css
//   {{picture:NAME}}  resources/NAME as a data: address (a BMP becomes a PNG)
//   {{glyph:NAME}}    the same, with the colour of the lower-left pixel
//                     transparent, as a button's glyph is drawn
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const [webDir, resourcesDir, modulePath, layoutPath, wordsPath, outputPath, hostDir] = process.argv.slice(2);
if (!outputPath) {
    console.error('usage: assemble-page.js WEB-DIR RESOURCES-DIR MODULE.js LAYOUT.css WORDS.txt OUTPUT.html [HOST-DIR]');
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
// The phone layout's media query comes with the places, as
// "@custom-media --phone QUERY;": it stands where the style says
// "(--phone)" and the script "{{phone}}".
const customMedia = /^@custom-media --phone ([^;\n]+);\n/m;
const givenLayout = fs.readFileSync(layoutPath, 'utf8');
const phoneMedia = (customMedia.exec(givenLayout) || fail(`${layoutPath} names no --phone media`))[1];
const layout = givenLayout.replace(customMedia, '');
const style = withPictures(sheet.replace('{{layout}}', () => layout)).replace(/\(--phone\)/g, () => phoneMedia);
if (/<\/style/i.test(style)) fail('page.css holds "</style"');
// What each of the main window's controls does, from the windows' table as
// layout-export wrote it into LAYOUT.css; page.js takes it as "{{actions}}".
const actions = /\/\* actions: (\{.*\}) \*\//.exec(layout);
if (!actions) fail(`${layoutPath} names no actions`);
const pageScript = read('page.js');
if (pageScript.split('{{phone}}').length !== 2) fail('page.js must hold {{phone}} once');
const script = inlineable(
    pageScript.replace('{{phone}}', () => phoneMedia).replace('{{actions}}', () => actions[1]),
    'page.js',
);
const worker = inlineable(
    fs.readFileSync(modulePath, 'utf8') + '\n' + read('worker.js'),
    'the worker script',
);

// --- The words ----------------------------------------------------------------

const words = new Map(
    fs
        .readFileSync(wordsPath, 'utf8')
        .split('\n')
        .filter((line) => line)
        .map((line) => {
            const tab = line.indexOf('\t');
            if (tab < 0) fail(`${wordsPath}: no tab in "${line}"`);
            return [line.slice(0, tab), line.slice(tab + 1)];
        }),
);
function word(name) {
    if (!words.has(name)) fail(`${wordsPath} has no sentence "${name}"`);
    return words.get(name);
}
const escaped = (text) =>
    text.replace(/[&<>"]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' })[c]);

// --- The page -----------------------------------------------------------------

const template = withPictures(read('page.html')).replace(/\{\{word:([^}]+)\}\}/g, (_, name) =>
    escaped(word(name)),
);
for (const marker of ['{{style}}', '{{script}}', '{{worker}}', '{{csp}}', '{{host}}'])
    if (template.split(marker).length !== 2) fail(`page.html must hold ${marker} once`);

const hash = (text) => `'sha256-${crypto.createHash('sha256').update(text, 'utf8').digest('base64')}'`;

// The page, with `head` added to its head and `scripts` (the text of each
// inline script there) and `allowed` (more of the policy's directives) for
// its policy.
function makePage({ head = '', scripts = [], allowed = [] } = {}) {
    // Functions as replacements: "$" in the scripts is taken literally.
    let page = template.replace('{{host}}', () => head);
    page = page.replace('{{style}}', () => style);
    page = page.replace('{{script}}', () => script);
    page = page.replace('{{worker}}', () => worker);
    // The worker's script is run from a blob: address made of the text
    // above; it keeps the page's policy, under which it may compile
    // WebAssembly and no more.
    const policy = [
        "default-src 'none'",
        `script-src ${[script, ...scripts].map(hash).join(' ')} 'wasm-unsafe-eval'`,
        `style-src ${hash(style)}`,
        'img-src data:',
        'worker-src blob:',
        "base-uri 'none'",
        "form-action 'none'",
    ];
    for (const [directive, source] of allowed) {
        const at = policy.findIndex((entry) => entry.startsWith(`${directive} `));
        if (at < 0) policy.splice(policy.length - 2, 0, `${directive} ${source}`);
        else policy[at] += ` ${source}`;
    }
    return page.replace('{{csp}}', () => policy.join('; '));
}

fs.writeFileSync(outputPath, makePage());

// --- The copy for a web host ----------------------------------------------------

if (hostDir) {
    const icons = [
        ['icon-192.png', 192],
        ['icon-512.png', 512],
    ];
    // Drawn at its size by resources/artwork/draw-artwork.cpp, and copied
    // here by the build.
    const maskableIcon = 'icon-maskable-512.png';
    for (const name of [...icons.map(([name]) => name), maskableIcon, 'apple-touch-icon.png'])
        if (!fs.existsSync(path.join(hostDir, name))) fail(`no ${name} in ${hostDir}`);
    // The page's colours: the strips' maroon for the browser's bar (the
    // windows' table's, as layout-export wrote it), the page's grey behind
    // the window while it starts.
    const maroon = /--maroon: (#[0-9a-f]{6});/.exec(layout);
    if (!maroon) fail(`${layoutPath} names no --maroon`);
    const themeColour = maroon[1];
    const manifest = {
        name: word('appName'),
        short_name: word('appName'),
        description: word('description'),
        lang: 'es',
        start_url: './',
        scope: './',
        display: 'standalone',
        background_color: '#808080',
        theme_color: themeColour,
        // The same app whatever its start address becomes.
        id: './',
        icons: [
            ...icons.map(([name, size]) => ({ src: name, sizes: `${size}x${size}`, type: 'image/png' })),
            { src: maskableIcon, sizes: '512x512', type: 'image/png', purpose: 'maskable' },
        ],
        // Opened with a .txt file on a desktop (the page takes it from its
        // launchQueue, as a file dropped on the memo).
        file_handlers: [{ action: './', accept: { 'text/plain': ['.txt'] } }],
        // Another app's text or .txt file shared with it (a mail's text or
        // its attachment): the service worker takes it, and the page asks
        // it for what it took.
        share_target: {
            action: './?share',
            method: 'POST',
            enctype: 'multipart/form-data',
            params: {
                title: 'title',
                text: 'text',
                url: 'url',
                files: [{ name: 'file', accept: ['text/plain', '.txt'] }],
            },
        },
    };
    fs.writeFileSync(path.join(hostDir, 'manifest.webmanifest'), `${JSON.stringify(manifest, null, 2)}\n`);

    const register = inlineable(read('host.js'), 'host.js');
    const head = [
        `<meta name="theme-color" content="${themeColour}">`,
        '<link rel="manifest" href="manifest.webmanifest">',
        '<link rel="apple-touch-icon" href="apple-touch-icon.png">',
        `<script>${register}</script>`,
    ].join('\n');
    // Its manifest, its service worker and its icons (which the browser
    // loads under the page's policy) come from its own host; every other
    // connection stays forbidden.
    const hosted = makePage({
        head,
        scripts: [register],
        allowed: [
            ['img-src', "'self'"],
            ['manifest-src', "'self'"],
            ['worker-src', "'self'"],
        ],
    });
    fs.writeFileSync(path.join(hostDir, 'index.html'), hosted);

    // The files the service worker keeps, and a cache named after what
    // they hold, so that another build keeps its files in another cache.
    // Each file goes with the SHA-256 of its bytes, which the service
    // worker checks what the host serves against.
    const files = ['index.html', 'manifest.webmanifest', ...icons.map(([name]) => name), maskableIcon,
        'apple-touch-icon.png'];
    const content = crypto.createHash('sha256');
    const digests = {};
    for (const file of files) {
        const bytes = fs.readFileSync(path.join(hostDir, file));
        content.update(bytes);
        digests[file] = crypto.createHash('sha256').update(bytes).digest('hex');
    }
    const serviceWorker = read('service-worker.js')
        .replace('{{cacheName}}', () => `sigilano-${content.digest('hex').slice(0, 16)}`)
        .replace('{{files}}', () => JSON.stringify(digests, null, 4));
    fs.writeFileSync(path.join(hostDir, 'service-worker.js'), serviceWorker);
}
