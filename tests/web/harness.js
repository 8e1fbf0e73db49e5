// What the page's browser tests share: Debian's chromium, headless, with a
// new empty profile for each page; the page opened from its file (or from a
// static host the test plays); every request the browser makes recorded;
// the Linux tool for the armour the page must equal.
//
// The tests take their files from the environment that ctest gives them:
//   SIGILANO_PAGE   build/web/sigilano.html
//   SIGILANO_CLI    the Linux sigilano-cli
//   SIGILANO_OUT    where screenshots and saved files go
'use strict';
const assert = require('node:assert/strict');
const { execFileSync, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { chromium } = require('playwright-core');

function required(name) {
    const value = process.env[name];
    if (!value) throw new Error(`${name} is not set (ctest sets it; see tests/web/CMakeLists.txt)`);
    return value;
}

const pagePath = required('SIGILANO_PAGE');
const outDir = process.env.SIGILANO_OUT || fs.mkdtempSync(path.join(os.tmpdir(), 'sigilano-web-'));
fs.mkdirSync(outDir, { recursive: true });
const pageAddress = pathToFileURL(pagePath).href;

// The flags every run takes: no sandbox (the tests may run as root), no GPU,
// and none of the browser's own traffic (updates, sync, field trials), so
// that every request seen is the page's.
const chromiumFlags = [
    '--headless',
    '--no-sandbox',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
];

// Starts chromium with a profile of its own and opens the page; waits until
// the page shows its window. `address` opens it from elsewhere than its file
// (the caller routes that address, or serves it); `scrollbars` keeps the
// scroll bars that headless chromium hides by default, for pictures of the
// page; `fontSize` is the text size set in the browser's settings (16
// pixels unless given); `javaScript` false turns JavaScript off; `hasTouch`
// gives it a touch screen (a coarse pointer).
async function openPage({
    viewport = { width: 798, height: 656 },
    hasTouch = false,
    address,
    scrollbars,
    deviceScaleFactor = 1,
    fontSize,
    javaScript = true,
} = {}) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'sigilano-chromium-'));
    if (fontSize) {
        fs.mkdirSync(path.join(profile, 'Default'));
        fs.writeFileSync(
            path.join(profile, 'Default', 'Preferences'),
            JSON.stringify({ webkit: { webprefs: { default_font_size: fontSize } } }),
        );
    }
    const context = await chromium.launchPersistentContext(profile, {
        javaScriptEnabled: javaScript,
        executablePath: '/usr/bin/chromium',
        headless: true,
        args: chromiumFlags,
        ignoreDefaultArgs: scrollbars ? ['--hide-scrollbars'] : [],
        viewport,
        deviceScaleFactor,
        hasTouch,
        acceptDownloads: true,
    });
    // A shared machine may take a while to lay out a memo of 16 MiB.
    context.setDefaultTimeout(120000);
    const requests = [];
    context.on('request', (request) => requests.push(request.url()));
    const page = context.pages()[0] || (await context.newPage());
    const problems = [];
    page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
    page.on('console', (message) => {
        if (message.type() === 'error' || message.type() === 'warning')
            problems.push(`console ${message.type()}: ${message.text()}`);
    });
    const browser = {
        context,
        page,
        requests,
        problems,
        profile,
        async open(where = address || pageAddress) {
            await page.goto(where);
            await page.locator('#Form1').waitFor({ state: 'visible', timeout: 20000 });
        },
        async close() {
            await context.close();
            fs.rmSync(profile, { recursive: true, force: true });
        },
    };
    if (!address) await browser.open();
    return browser;
}

// The controls, found by what a screen reader is told.
function controls(page) {
    return {
        memo: page.getByRole('textbox', { name: 'Mensaje', exact: true }),
        password: page.getByLabel('Password', { exact: true }),
        encrypt: page.getByRole('button', { name: 'Encriptar Mensaje', exact: true }),
        decrypt: page.getByRole('button', { name: 'DesEncriptar Mensaje', exact: true }),
        open: page.getByRole('button', { name: 'Abrir Archivo Encriptado', exact: true }),
        save: page.getByRole('button', { name: 'Guardar Archivo Encriptado', exact: true }),
        about: page.getByRole('button', { name: 'Información del Programa', exact: true }),
    };
}

// Waits until the page has ended its step (its busy cursor gone).
async function idle(page) {
    await page.waitForFunction(() => document.getElementById('Form1').getAttribute('aria-busy') !== 'true');
}

// The box showing now: its title, its text, and a way to close it with Enter.
async function box(page) {
    const dialog = page.getByRole('alertdialog');
    await dialog.waitFor({ state: 'visible' });
    const title = await page.evaluate(() => {
        const open = document.querySelector('dialog.box[open]');
        return document.getElementById(open.getAttribute('aria-labelledby')).textContent;
    });
    const text = await dialog.locator('.box-text').textContent();
    const name = await dialog.evaluate((element) => element.id);
    return {
        title,
        text,
        name,
        async pressEnter() {
            await page.keyboard.press('Enter');
            await dialog.waitFor({ state: 'hidden' });
        },
    };
}

// The Linux tool on `input` (bytes), with `password`; gives its output's bytes.
function linuxTool(command, input, password) {
    const cli = required('SIGILANO_CLI');
    if (!fs.existsSync(cli)) throw new Error(`no Linux tool at ${cli}: build it first (scripts/build.sh)`);
    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'sigilano-cli-'));
    try {
        fs.writeFileSync(path.join(work, 'password'), `${password}\n`);
        fs.writeFileSync(path.join(work, 'input'), input);
        return execFileSync(cli, [
            command,
            '--password-file',
            path.join(work, 'password'),
            path.join(work, 'input'),
        ], { maxBuffer: 1 << 30 });
    } finally {
        fs.rmSync(work, { recursive: true, force: true });
    }
}

// What the Linux tool says on standard error of `input` under `password`,
// a line a message without its "sigilano-cli: ", whatever its status:
// the words every copy shows.
function linuxToolSays(command, input, password) {
    const cli = required('SIGILANO_CLI');
    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'sigilano-cli-'));
    try {
        fs.writeFileSync(path.join(work, 'password'), `${password}\n`);
        const run = spawnSync(cli, [command, '--password-file', path.join(work, 'password')], {
            input,
            maxBuffer: 1 << 30,
        });
        return run.stderr
            .toString('utf8')
            .split('\n')
            .filter((line) => line)
            .map((line) => line.replace(/^sigilano-cli: /, ''));
    } finally {
        fs.rmSync(work, { recursive: true, force: true });
    }
}

// The first `lines` lines of armour (a Buffer), as a mail program that cut it
// short left it.
const firstLines = (armour, lines) =>
    armour.toString('latin1').split('\r\n').slice(0, lines).join('\r\n') + '\r\n';

// What the user saves: the page's download, as bytes, with the name offered.
async function saveThrough(page, button) {
    const [download] = await Promise.all([page.waitForEvent('download'), button.click()]);
    const file = path.join(outDir, `saved-${Date.now()}-${download.suggestedFilename()}`);
    await download.saveAs(file);
    const bytes = fs.readFileSync(file);
    fs.rmSync(file);
    return { name: download.suggestedFilename(), bytes };
}

// Only the page itself, and the blob: address its worker's script is handed
// over at (made from the page's own text, never fetched), may appear.
function assertNoRequests(browser, pageItself) {
    const others = browser.requests.filter(
        (url) => url !== pageItself && !url.startsWith('blob:'),
    );
    assert.deepEqual(others, [], 'the page made requests');
}

// The known-answer vectors (tests/data/vectors, made with openssl by
// make-vectors.sh): their names, and one vector's files as bytes.
const vectorsDir = path.join(__dirname, '..', 'data', 'vectors');
const vectorNames = fs
    .readdirSync(vectorsDir)
    .filter((file) => file.endsWith('.armoured'))
    .map((file) => file.replace(/\.armoured$/, ''));
const vectorFile = (name, extension) => [...fs.readFileSync(path.join(vectorsDir, `${name}.${extension}`))];
const vectorFiles = (name) => ({
    text: vectorFile(name, 'text'),
    password: vectorFile(name, 'password'),
    armoured: vectorFile(name, 'armoured'),
});

// Run in the page (by any engine's driver) with vectorFiles(name): the
// vector's 8-bit text, read by the browser's own Windows-1252 decoder as
// the memo would hold it (LF lines), through the page's encrypt, decrypt
// and save steps; gives their answers beside the memo's text and the
// vector's armour as the memo would hold it.
async function vectorThroughSteps({ text, password, armoured }) {
    const decode = (bytes) => new TextDecoder('windows-1252').decode(new Uint8Array(bytes));
    const memo = decode(text).replace(/\r\n/g, '\n');
    const { steps } = window.sigilano;
    const encrypted = await steps.encrypt(memo, decode(password));
    const decrypted = await steps.decrypt(encrypted.text, decode(password));
    const saved = await steps.save(encrypted.text);
    return {
        encrypted,
        expected: decode(armoured).replace(/\r\n/g, '\n'),
        decrypted,
        memo,
        saved: [...saved.bytes],
    };
}

module.exports = {
    assertNoRequests,
    box,
    controls,
    firstLines,
    idle,
    linuxTool,
    linuxToolSays,
    openPage,
    outDir,
    pageAddress,
    pagePath,
    saveThrough,
    vectorFile,
    vectorFiles,
    vectorNames,
    vectorsDir,
    vectorThroughSteps,
};
