// Debian's firefox-esr, headless, with a new empty profile, driven through
// its remote protocol (WebDriver BiDi, on --remote-debugging-port) by the
// small client below over `ws`. Controls are found in the browser's own
// accessibility tree (browsingContext.locateNodes by role and name) and
// pressed with the protocol's pointer and key actions; the file picker is
// answered through input.fileDialogOpened and input.setFiles (see pickFile
// for the one event that takes); downloads go
// to a folder of the test's, told by browsingContext.downloadEnd.
'use strict';
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const WebSocket = require('ws');
const { handOver } = require('./hand-over');

// What the profile takes: downloads into the test's folder without asking,
// and none of the browser's own traffic (the protocol's recommended
// settings, which the browser applies itself, do the rest).
function preferences(downloads) {
    const prefs = {
        'browser.download.dir': downloads,
        'browser.download.folderList': 2,
        'browser.download.useDownloadDir': true,
        'browser.download.always_ask_before_handling_new_types': false,
        'browser.download.start_downloads_in_tmp_dir': false,
        'browser.download.alwaysOpenPanel': false,
        'app.update.auto': false,
        'app.update.enabled': false,
        'browser.shell.checkDefaultBrowser': false,
        'datareporting.policy.dataSubmissionEnabled': false,
        'toolkit.telemetry.enabled': false,
    };
    return Object.entries(prefs)
        .map(([name, value]) => `user_pref(${JSON.stringify(name)}, ${JSON.stringify(value)});\n`)
        .join('');
}

// Starts the browser; gives it with the address its protocol listens at.
function startFirefox(profile) {
    const firefox = spawn(
        '/usr/bin/firefox-esr',
        ['--headless', '--no-remote', '--profile', profile, '--remote-debugging-port=0', 'about:blank'],
        { stdio: ['ignore', 'ignore', 'pipe'], env: { ...process.env, MOZ_CRASHREPORTER_DISABLE: '1' } },
    );
    return new Promise((resolve, reject) => {
        let said = '';
        firefox.stderr.on('data', (data) => {
            said += data;
            const address = /WebDriver BiDi listening on (ws:\/\/\S+)/.exec(said);
            if (address) resolve({ firefox, address: address[1] });
        });
        firefox.on('error', reject);
        firefox.on('exit', (code) => reject(new Error(`firefox-esr ended (${code}) before it listened:\n${said}`)));
    });
}

// The protocol's commands and events over one WebSocket.
async function connect(address) {
    const socket = new WebSocket(`${address}/session`);
    await new Promise((resolve, reject) => {
        socket.once('open', resolve);
        socket.once('error', reject);
    });
    const waiting = new Map();
    const listeners = new Map();
    let lastId = 0;
    socket.on('message', (data) => {
        const message = JSON.parse(data);
        if (message.type === 'event') {
            for (const listener of listeners.get(message.method) || []) listener(message.params);
            return;
        }
        const request = waiting.get(message.id);
        waiting.delete(message.id);
        if (message.type === 'error') request.reject(new Error(`${message.error}: ${message.message}`));
        else request.resolve(message.result);
    });
    socket.on('close', () => {
        for (const { reject } of waiting.values()) reject(new Error('the browser closed its protocol'));
        waiting.clear();
    });
    return {
        send: (method, params = {}) =>
            new Promise((resolve, reject) => {
                const id = ++lastId;
                waiting.set(id, { resolve, reject, method });
                socket.send(JSON.stringify({ id, method, params }));
            }),
        on(method, listener) {
            if (!listeners.has(method)) listeners.set(method, []);
            listeners.get(method).push(listener);
        },
        close: () => socket.close(),
    };
}

// Keys by the protocol's code points for them.
const KEYS = { Tab: '\uE004', Enter: '\uE007', Escape: '\uE00C', '\n': '\uE007' };
const ALT = '\uE00A';

async function launch({ downloads }) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'sigilano-firefox-'));
    fs.writeFileSync(path.join(profile, 'user.js'), preferences(downloads));
    const { firefox, address } = await startFirefox(profile);
    const ended = new Promise((resolve) => firefox.on('exit', resolve));
    const bidi = await connect(address);
    await bidi.send('session.new', {
        capabilities: { alwaysMatch: { unhandledPromptBehavior: { file: 'ignore', beforeUnload: 'ignore' } } },
    });
    const { contexts } = await bidi.send('browsingContext.getTree', { maxDepth: 0 });
    const context = contexts[0].context;
    await bidi.send('browsingContext.setViewport', { context, viewport: { width: 798, height: 656 } });

    const problems = [];
    bidi.on('log.entryAdded', (entry) => {
        if (entry.level === 'error' || entry.level === 'warn') problems.push(`console ${entry.level}: ${entry.text}`);
    });
    const picked = [];
    bidi.on('input.fileDialogOpened', ({ element }) => {
        const files = picked.shift();
        if (files && element) bidi.send('input.setFiles', { context, element, files }).catch((error) => problems.push(String(error)));
    });
    const finished = handOver();
    bidi.on('browsingContext.downloadEnd', finished.put);
    // A page's question before it is left is answered "leave", and counted.
    let leaveQuestions = 0;
    bidi.on('browsingContext.userPromptOpened', (prompt) => {
        if (prompt.type !== 'beforeunload') return;
        ++leaveQuestions;
        bidi.send('browsingContext.handleUserPrompt', { context: prompt.context, accept: true }).catch((error) =>
            problems.push(String(error)),
        );
    });
    await bidi.send('session.subscribe', {
        events: [
            'log.entryAdded',
            'input.fileDialogOpened',
            'browsingContext.downloadEnd',
            'browsingContext.userPromptOpened',
        ],
    });

    async function call(functionDeclaration, args) {
        const answer = await bidi.send('script.callFunction', {
            functionDeclaration,
            arguments: args,
            target: { context },
            awaitPromise: true,
        });
        if (answer.type === 'exception') throw new Error(`Firefox: ${answer.exceptionDetails.text}`);
        return answer.result;
    }
    const evaluate = async (fn, arg = null) => {
        const wrapped = `async (argText) => {
            const result = await (${fn})(JSON.parse(argText));
            return result === undefined ? 'null' : JSON.stringify(result);
        }`;
        return JSON.parse((await call(wrapped, [{ type: 'string', value: JSON.stringify(arg) }])).value);
    };
    const nodesOf = async (value) =>
        (await bidi.send('browsingContext.locateNodes', { context, locator: { type: 'accessibility', value } })).nodes;
    // The one control of `role` named `name` in the accessibility tree. A
    // password field has no ARIA role (none is given to it in HTML's
    // mapping, and Firefox gives none), where chromium calls it a textbox:
    // a textbox named so may be one.
    async function locate(role, name) {
        let nodes = await nodesOf({ role, name });
        if (role === 'textbox' && nodes.length === 0)
            nodes = (await nodesOf({ name })).filter(
                (node) => node.value.localName === 'input' && node.value.attributes.type === 'password',
            );
        if (nodes.length !== 1) throw new Error(`${nodes.length} ${role} controls named "${name}"`);
        return { sharedId: nodes[0].sharedId };
    }
    const keys = (actions) =>
        bidi.send('input.performActions', {
            context,
            actions: [{ type: 'key', id: 'keyboard', actions }],
        });
    const stroke = (key) => [
        { type: 'keyDown', value: KEYS[key] || key },
        { type: 'keyUp', value: KEYS[key] || key },
    ];
    return {
        name: 'firefox',
        problems,
        async open(url) {
            await bidi.send('browsingContext.navigate', { context, url, wait: 'complete' });
        },
        evaluate,
        async click(role, name) {
            const element = await locate(role, name);
            await bidi.send('input.performActions', {
                context,
                actions: [
                    {
                        type: 'pointer',
                        id: 'mouse',
                        parameters: { pointerType: 'mouse' },
                        actions: [
                            { type: 'pointerMove', x: 0, y: 0, origin: { type: 'element', element } },
                            { type: 'pointerDown', button: 0 },
                            { type: 'pointerUp', button: 0 },
                        ],
                    },
                ],
            });
        },
        async value(role, name) {
            const element = await locate(role, name);
            return (await call('(element) => element.value', [element])).value;
        },
        type: (text) => keys([...text].flatMap(stroke)),
        press: (key, { alt = false } = {}) =>
            keys(alt ? [{ type: 'keyDown', value: ALT }, ...stroke(key), { type: 'keyUp', value: ALT }] : stroke(key)),
        async pickFile(file) {
            picked.push([file]);
            // The picker the protocol keeps closed still ends with a
            // "cancel", before or after the files are set, which no user's
            // picker gives for a choice: that one is stopped before the
            // page hears it.
            await evaluate(() => {
                const stop = (event) => {
                    if (event.target.type !== 'file') return;
                    event.stopImmediatePropagation();
                    window.removeEventListener('cancel', stop, true);
                };
                window.addEventListener('cancel', stop, true);
            });
        },
        resize: (width, height) =>
            bidi.send('browsingContext.setViewport', { context, viewport: { width, height } }),
        async leave() {
            const before = leaveQuestions;
            await bidi.send('browsingContext.reload', { context, wait: 'complete' });
            return leaveQuestions > before;
        },
        async nextDownload() {
            const end = await finished.take();
            if (end.status !== 'complete') throw new Error(`download ${end.status}`);
            return { name: path.basename(end.filepath), bytes: fs.readFileSync(end.filepath) };
        },
        async close() {
            await bidi.send('browser.close').catch(() => {});
            bidi.close();
            await ended;
            fs.rmSync(profile, { recursive: true, force: true });
        },
    };
}

module.exports = { launch };
