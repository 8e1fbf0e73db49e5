// The copy of the page for a web host (SIGILANO_HOST, build/web/host/),
// served from this machine by a small static server: the browser's own
// check finds nothing that keeps it from being installed; after the first
// visit it opens and works with the network gone; the browser then keeps
// only the page's own files, in one cache; and its policy, which lets in
// its manifest and service worker, still forbids every connection.
'use strict';
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { after, before, test } = require('node:test');
const { controls, idle, openPage } = require('./harness');
const { startHost } = require('./static-host');

if (!process.env.SIGILANO_HOST) throw new Error('SIGILANO_HOST is not set (see tests/web/CMakeLists.txt)');
const hostDir = process.env.SIGILANO_HOST;

// The host (static-host.js): the folder's files under /cifrado/; every path
// asked for is recorded, and while `down` it answers nothing (the connection
// is dropped), but still records what it was asked.
let host;
let other;
let otherHits = 0;
let address;
let folder;
let files;

before(async () => {
    host = await startHost(hostDir);
    ({ address, folder, files } = host);
    for (const file of files) assert.ok(fs.existsSync(path.join(hostDir, file)), `no ${file} in ${hostDir}`);
    // Another server on this machine, which the page must not reach.
    other = http.createServer((request, response) => {
        ++otherHits;
        response.end('hola');
    });
    await new Promise((resolve) => other.listen(0, '127.0.0.1', resolve));
});
after(async () => {
    await host.stop();
    other.close();
});

// Opens the host copy with a new profile, and waits until its service
// worker has kept the files and controls the page.
async function firstVisit(options = {}) {
    const browser = await openPage({ address, ...options });
    await browser.open(address);
    await browser.page.waitForFunction(async () => {
        await navigator.serviceWorker.ready;
        return navigator.serviceWorker.controller !== null;
    });
    return browser;
}

test('the browser finds nothing that keeps the host copy from being installed', async () => {
    const browser = await firstVisit();
    try {
        const cdp = await browser.context.newCDPSession(browser.page);
        const manifest = await cdp.send('Page.getAppManifest');
        assert.deepEqual(manifest.errors, []);
        assert.equal(JSON.parse(manifest.data).name, 'Sigilano');
        const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
        assert.deepEqual(installabilityErrors, []);
        const head = await browser.page.evaluate(() => ({
            theme: document.querySelector('meta[name="theme-color"]').content,
            touchIcon: document.querySelector('link[rel="apple-touch-icon"]').href,
        }));
        assert.deepEqual(head, { theme: '#800000', touchIcon: `${address}apple-touch-icon.png` });
        assert.deepEqual(browser.problems, []);
    } finally {
        await browser.close();
    }
});

test('after the first visit the host copy opens and works with no network, and keeps only its own files', async () => {
    const browser = await firstVisit();
    try {
        const { page, context } = browser;
        const message = 'Sin red: nos vemos mañana en el café.\n';
        host.paths = [];
        host.down = true;
        await context.setOffline(true);
        await page.reload();
        await page.locator('#Form1').waitFor({ state: 'visible' });
        const c = controls(page);
        await c.memo.fill(message);
        await c.password.fill('clave secreta');
        await c.encrypt.click();
        await idle(page);
        const armour = await c.memo.inputValue();
        assert.match(armour, /^[A-Za-z0-9+/=\n]+$/);
        await c.decrypt.click();
        await idle(page);
        assert.equal(await c.memo.inputValue(), message);
        // The page asks for nothing. The browser itself may look for a new
        // service worker after a page it controls has opened (chromium
        // does, a moment later, past the page's own emulated network):
        // that one request, dropped here, is no part of the page's.
        const asked = host.paths.filter((wanted) => wanted !== `${folder}service-worker.js`);
        assert.deepEqual(asked, [], 'the host was asked for something while offline');

        // What the browser keeps for the page: one cache, of its own files,
        // none of them holding what was typed; nothing else.
        const kept = await page.evaluate(
            async ([message, armour]) => {
                const names = await caches.keys();
                const entries = [];
                for (const name of names)
                    for (const request of await (await caches.open(name)).keys()) {
                        const body = await (await caches.match(request)).text();
                        entries.push({
                            path: new URL(request.url).pathname,
                            typed: body.includes(message.trim()) || body.includes(armour.slice(0, 40)),
                        });
                    }
                return {
                    names,
                    entries,
                    local: localStorage.length,
                    session: sessionStorage.length,
                    cookie: document.cookie,
                    databases: (await indexedDB.databases()).length,
                };
            },
            [message, armour],
        );
        assert.equal(kept.names.length, 1, JSON.stringify(kept.names));
        assert.match(kept.names[0], /^sigilano-[0-9a-f]{16}$/);
        assert.deepEqual(
            kept.entries.sort((a, b) => a.path.localeCompare(b.path)),
            files
                .filter((file) => file !== 'service-worker.js')
                .map((file) => ({ path: folder + file, typed: false }))
                .sort((a, b) => a.path.localeCompare(b.path)),
        );
        assert.deepEqual(
            { local: kept.local, session: kept.session, cookie: kept.cookie, databases: kept.databases },
            { local: 0, session: 0, cookie: '', databases: 0 },
        );
        assert.deepEqual((await context.storageState()).cookies, []);
        assert.deepEqual(browser.problems, []);
    } finally {
        host.down = false;
        await browser.close();
    }
});

test('the host copy asks its host for its own files only, and reaches no other server', async () => {
    host.paths = [];
    const browser = await firstVisit();
    try {
        const { page } = browser;
        const c = controls(page);
        await c.memo.fill('Un mensaje.\n');
        await c.password.fill('clave');
        await c.encrypt.click();
        await idle(page);
        const asked = [...new Set(host.paths)].filter((p) => p !== folder).sort();
        const own = files.map((file) => folder + file);
        assert.deepEqual(asked.filter((p) => !own.includes(p)), [], 'the host was asked for other files');

        const target = `http://127.0.0.1:${other.address().port}/`;
        const outcomes = await page.evaluate(async ([target, ownFile]) => {
            const attempt = (start) => start().then(() => 'reached', () => 'refused');
            const image = (where) =>
                new Promise((resolve, reject) => {
                    const picture = new Image();
                    picture.onload = resolve;
                    picture.onerror = reject;
                    picture.src = where;
                });
            return {
                fetchOther: await attempt(() => fetch(target)),
                fetchOwn: await attempt(() => fetch(ownFile)),
                imageOther: await attempt(() => image(target)),
                socketOther: await attempt(
                    () =>
                        new Promise((resolve, reject) => {
                            const socket = new WebSocket(target.replace(/^http/, 'ws'));
                            socket.onopen = resolve;
                            socket.onerror = reject;
                        }),
                ),
            };
        }, [target, `${address}icon-192.png`]);
        assert.deepEqual(outcomes, {
            fetchOther: 'refused',
            fetchOwn: 'refused',
            imageOther: 'refused',
            socketOther: 'refused',
        });
        assert.equal(otherHits, 0);
    } finally {
        await browser.close();
    }
});
