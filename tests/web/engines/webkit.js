// WebKitGTK, on an X display of its own (Xvfb), in the GTK window of
// webkit.py, which /usr/bin/python3 runs with Debian's gir1.2-webkit2-4.1.
// The engine has no remote protocol of its own: webkit.py answers JSON
// lines. Its accessibility tree is reached only through the desktop's
// accessibility bus, so controls are found in the page by the names the
// page gives them (aria-labelledby, aria-label, the label, the text) and
// their role (findInPage below), and pressed with the window system's
// clicks and keys at the places the page lays them out.
'use strict';
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const readline = require('node:readline');
const { handOver } = require('./hand-over');

// Starts Xvfb, which picks a free display number and says which.
function startXvfb() {
    const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'], {
        stdio: ['ignore', 'ignore', 'inherit', 'pipe'],
    });
    return new Promise((resolve, reject) => {
        let said = '';
        xvfb.stdio[3].on('data', (data) => {
            said += data;
            if (said.includes('\n')) resolve({ xvfb, display: `:${said.trim()}` });
        });
        xvfb.on('error', reject);
        xvfb.on('exit', (code) => reject(new Error(`Xvfb ended (${code}) before it gave a display`)));
    });
}

// In the page: the centre of the one shown control of `role` named `name`,
// or null.
function findInPage({ role, name, what }) {
    const selectors = {
        button: 'button, [role=button]',
        textbox: 'textarea, input:not([type]), input[type=text], input[type=password], [role=textbox]',
        dialog: 'dialog:not([role]), [role=dialog]',
        alertdialog: '[role=alertdialog]',
    };
    const text = (element) => element.textContent.replace(/\s+/g, ' ').trim();
    const nameOf = (element) => {
        const by = element.getAttribute('aria-labelledby');
        if (by) return by.split(/\s+/).map((id) => text(document.getElementById(id))).join(' ');
        const label = element.getAttribute('aria-label');
        if (label) return label.trim();
        if (element.labels && element.labels.length) return [...element.labels].map(text).join(' ');
        return text(element);
    };
    const shown = (element) =>
        element.getClientRects().length > 0 && getComputedStyle(element).visibility !== 'hidden';
    const found = [...document.querySelectorAll(selectors[role])].filter(
        (element) => shown(element) && nameOf(element) === name,
    );
    if (found.length !== 1) return found.length;
    const element = found[0];
    if (what === 'value') return { value: element.value };
    element.scrollIntoView({ block: 'nearest' });
    const box = element.getBoundingClientRect();
    return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
}

async function launch({ downloads }) {
    const { xvfb, display } = await startXvfb();
    const python = spawn('/usr/bin/python3', [path.join(__dirname, 'webkit.py')], {
        env: { ...process.env, DISPLAY: display, GDK_BACKEND: 'x11', NO_AT_BRIDGE: '1' },
        stdio: ['pipe', 'pipe', 'inherit'],
    });
    const waiting = new Map();
    const downloadsDone = handOver();
    const problems = [];
    let lastId = 0;
    let ready;
    const started = new Promise((resolve) => (ready = resolve));
    const ended = new Promise((resolve) => python.on('exit', resolve));
    python.on('exit', (code) => {
        for (const { reject } of waiting.values()) reject(new Error(`webkit.py ended (${code})`));
        waiting.clear();
    });
    readline.createInterface({ input: python.stdout }).on('line', (line) => {
        const message = JSON.parse(line);
        if (message.event === 'ready') return ready();
        if (message.event === 'download') return downloadsDone.put(message);
        if (message.event === 'problem') return problems.push(message.text);
        const request = waiting.get(message.id);
        waiting.delete(message.id);
        if (message.error) request.reject(new Error(`WebKitGTK: ${message.error}`));
        else request.resolve(JSON.parse(message.value));
    });
    const command = (op, fields = {}) =>
        new Promise((resolve, reject) => {
            const id = ++lastId;
            waiting.set(id, { resolve, reject });
            python.stdin.write(`${JSON.stringify({ id, op, ...fields })}\n`);
        });
    await started;
    await command('downloads', { dir: downloads });

    const evaluate = (fn, arg = null) => command('call', { body: String(fn), arg: JSON.stringify(arg) });
    async function locate(role, name, what) {
        const found = await evaluate(findInPage, { role, name, what });
        if (typeof found === 'number') throw new Error(`${found} shown ${role} controls named "${name}"`);
        return found;
    }
    return {
        name: 'webkit',
        problems,
        open: (url) => command('open', { url }),
        evaluate,
        async click(role, name) {
            const { x, y } = await locate(role, name, 'place');
            await command('click', { x, y });
        },
        value: async (role, name) => (await locate(role, name, 'value')).value,
        type: (text) => command('type', { text }),
        press: (key, { alt = false } = {}) => command('key', { key, alt }),
        pickFile: (file) => command('files', { paths: [file] }),
        resize: (width, height) => command('size', { width, height }),
        nextDownload() {
            return downloadsDone.take().then((message) => {
                if (message.error) throw new Error(`download failed: ${message.error}`);
                return { name: message.name, bytes: fs.readFileSync(message.path) };
            });
        },
        async close() {
            python.stdin.end();
            await ended;
            xvfb.kill();
        },
    };
}

module.exports = { launch };
