// The page keeps nothing and asks nothing of the network. Every feature is
// used once with every request of the browser recorded, and with the
// storage calls a page could make watched from before the page's first
// script; afterwards nothing may have been requested but the page itself,
// nothing stored, and no part of the page may have run into its own policy.
// Then the policy is tried: neither the page nor its worker can reach a
// server listening on this machine. Last, the page served from a static host.
'use strict';
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { after, before, test } = require('node:test');
const {
    assertNoRequests,
    box,
    controls,
    idle,
    openPage,
    pageAddress,
    pagePath,
    saveThrough,
} = require('./harness');

// Records, in the page, every call that would keep something or reach out,
// and every breach of the page's policy.
function watchPage() {
    const used = [];
    window.__used = used;
    const watch = (owner, name, what) => {
        const original = owner[name];
        owner[name] = function (...args) {
            used.push(what);
            return original.apply(this, args);
        };
    };
    watch(Storage.prototype, 'setItem', 'Storage.setItem');
    watch(IDBFactory.prototype, 'open', 'indexedDB.open');
    if (window.CacheStorage) watch(CacheStorage.prototype, 'open', 'caches.open');
    if (window.ServiceWorkerContainer) watch(ServiceWorkerContainer.prototype, 'register', 'serviceWorker.register');
    watch(window, 'fetch', 'fetch');
    watch(XMLHttpRequest.prototype, 'open', 'XMLHttpRequest');
    watch(Navigator.prototype, 'sendBeacon', 'sendBeacon');
    const cookie = Object.getOwnPropertyDescriptor(Document.prototype, 'cookie');
    Object.defineProperty(Document.prototype, 'cookie', {
        get() {
            return cookie.get.call(this);
        },
        set(value) {
            used.push('document.cookie');
            cookie.set.call(this, value);
        },
    });
    document.addEventListener('securitypolicyviolation', (event) =>
        used.push(`policy: ${event.violatedDirective} ${event.blockedURI}`),
    );
}

let browser;
let page;
let c;
let server;
let serverHits = 0;
let serverAddress;
let work;

before(async () => {
    server = http.createServer((request, response) => {
        ++serverHits;
        response.end('hola');
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    serverAddress = `http://127.0.0.1:${server.address().port}/`;
    work = fs.mkdtempSync(path.join(os.tmpdir(), 'sigilano-privacy-'));

    browser = await openPage({ address: pageAddress });
    page = browser.page;
    await browser.context.addInitScript(watchPage);
    await browser.open();
    c = controls(page);
});
after(async () => {
    await browser.close();
    server.close();
    fs.rmSync(work, { recursive: true, force: true });
});

test('using every feature of the page makes no request and keeps nothing', async () => {
    // Encrypt, decrypt, a refusal, the error box, open, drop, save, About.
    await c.memo.fill('Un mensaje.\n');
    await c.password.fill('clave');
    await c.encrypt.click();
    await idle(page);
    await c.decrypt.click();
    await idle(page);
    await c.password.fill('');
    await c.encrypt.click();
    await (await box(page)).pressEnter();
    await c.password.fill('clave');
    await c.memo.fill('@@');
    await c.decrypt.click();
    await (await box(page)).pressEnter();
    fs.writeFileSync(path.join(work, 'carta.txt'), 'Otra carta\r\n');
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), c.open.click()]);
    await chooser.setFiles(path.join(work, 'carta.txt'));
    await idle(page);
    const transfer = await page.evaluateHandle(() => {
        const data = new DataTransfer();
        data.items.add(new File(['Soltada\n'], 'soltada.txt'));
        return data;
    });
    await c.memo.dispatchEvent('drop', { dataTransfer: transfer });
    await page.waitForFunction(() => document.getElementById('Texto').value === 'Soltada\n');
    await idle(page);
    await saveThrough(page, c.save);
    await c.about.click();
    await page.getByRole('button', { name: 'Cerrar', exact: true }).click();

    assertNoRequests(browser, pageAddress);
    assert.deepEqual(await page.evaluate(() => window.__used), []);

    const state = await browser.context.storageState();
    assert.deepEqual(state.cookies, []);
    assert.deepEqual(state.origins, []);
    const kept = async (where) =>
        where.evaluate(async () => ({
            local: typeof localStorage === 'undefined' ? 0 : localStorage.length,
            session: typeof sessionStorage === 'undefined' ? 0 : sessionStorage.length,
            cookie: typeof document === 'undefined' ? '' : document.cookie,
            databases: (await indexedDB.databases()).length,
            caches: self.caches ? (await caches.keys()).length : 0,
        }));
    const none = { local: 0, session: 0, cookie: '', databases: 0, caches: 0 };
    assert.deepEqual(await kept(page), none);
    const workers = page.workers();
    assert.equal(workers.length, await page.evaluate(() => window.sigilano.workers), 'the page\'s workers');
    for (const worker of workers) assert.deepEqual(await kept(worker), none);
    assert.deepEqual(browser.problems, []);
});

test('after encrypting and decrypting, no copy of the password is left in any worker\'s WebAssembly memory', async () => {
    const password = 'Zq9#contraseña-única';
    const text = 'Un texto que no se borra de la memoria: sirve de control.';
    // Long enough that its block work goes to every worker; set whole, as
    // typing it would take minutes.
    await page.evaluate((text) => {
        document.getElementById('Texto').value = `${text}\n${'Relleno para repartir los bloques.\n'.repeat(8000)}`;
    }, text);
    await c.password.fill(password);
    await c.encrypt.click();
    await idle(page);
    await c.decrypt.click();
    await idle(page);
    const search = (worker) => worker.evaluate(
        async ([password, text]) => {
            const heap = (await modulePromise).HEAPU8;
            const utf16 = (s) => new Uint8Array(Uint16Array.from(s, (ch) => ch.charCodeAt(0)).buffer);
            const latin1 = (s) => Uint8Array.from(s, (ch) => ch.charCodeAt(0)); // Windows-1252 here
            const at = (needle) => {
                search: for (let i = 0; i + needle.length <= heap.length; ++i) {
                    for (let j = 0; j < needle.length; ++j) if (heap[i + j] !== needle[j]) continue search;
                    return true;
                }
                return false;
            };
            return {
                password16: at(utf16(password)),
                password8: at(latin1(password)),
                // The decrypted text's 8-bit copy is freed, not wiped: the
                // search finds what is there.
                text8: at(latin1(text)),
            };
        },
        [password, text],
    );
    const [first, ...others] = page.workers();
    assert.deepEqual(await search(first), { password16: false, password8: false, text8: true });
    assert.ok(others.length > 0 || (await page.evaluate(() => window.sigilano.workers)) === 1);
    for (const worker of others) {
        const { password16, password8 } = await search(worker);
        assert.deepEqual({ password16, password8 }, { password16: false, password8: false });
    }
});

test('the fields ask the browser to remember and check nothing', async () => {
    assert.equal(await c.password.getAttribute('autocomplete'), 'off');
    assert.equal(await c.memo.getAttribute('spellcheck'), 'false');
    assert.equal(await c.memo.getAttribute('autocomplete'), 'off');
    assert.equal(await page.locator('form').count(), 0, 'a form would be offered to a password manager');
});

test('the policy lets run only the page\'s own script and style, and forbids every connection', async () => {
    const html = fs.readFileSync(pagePath, 'utf8');
    const policy = html.match(/<meta http-equiv="Content-Security-Policy" content="([^"]*)">/)[1];
    const inline = (tag) =>
        [...html.matchAll(new RegExp(`<${tag}>([\\s\\S]*?)</${tag}>`, 'g'))].map(
            (match) => `'sha256-${crypto.createHash('sha256').update(match[1]).digest('base64')}'`,
        );
    const [script] = inline('script');
    const [style] = inline('style');
    assert.deepEqual(policy.split('; '), [
        "default-src 'none'",
        `script-src ${script} 'wasm-unsafe-eval'`,
        `style-src ${style}`,
        'img-src data:',
        'worker-src blob:',
        "base-uri 'none'",
        "form-action 'none'",
    ]);
    // Every other script element is the worker's text, which does not run.
    assert.equal(html.match(/<script[ >]/g).length, 2);
    assert.match(html, /<script id="worker-source" type="text\/plain">/);
});

test('neither the page nor its worker can reach a server on this machine', async () => {
    const tries = (address) => {
        const outcomes = {};
        const attempt = async (name, start) => {
            try {
                await start();
                outcomes[name] = 'reached';
            } catch {
                outcomes[name] = 'refused';
            }
        };
        return Promise.all([
            attempt('fetch', () => fetch(address)),
            attempt('WebSocket', () =>
                new Promise((resolve, reject) => {
                    const socket = new WebSocket(address.replace(/^http/, 'ws'));
                    socket.onopen = resolve;
                    socket.onerror = reject;
                }),
            ),
            typeof Image === 'undefined'
                ? attempt('importScripts', () => importScripts(address))
                : attempt('Image', () =>
                      new Promise((resolve, reject) => {
                          const image = new Image();
                          image.onload = resolve;
                          image.onerror = reject;
                          image.src = address;
                      }),
                  ),
        ]).then(() => outcomes);
    };
    const fromPage = await page.evaluate(tries, serverAddress);
    const fromWorker = await page.workers()[0].evaluate(tries, serverAddress);
    assert.deepEqual(fromPage, { fetch: 'refused', WebSocket: 'refused', Image: 'refused' });
    assert.deepEqual(fromWorker, { fetch: 'refused', WebSocket: 'refused', importScripts: 'refused' });
    assert.equal(serverHits, 0);
});

test('served from a static host, the page works and asks for nothing more', async () => {
    const hosted = await openPage({ address: 'http://sigilano.test/cifrado/sigilano.html' });
    try {
        await hosted.context.route('**/*', (route) => {
            if (route.request().url() === 'http://sigilano.test/cifrado/sigilano.html')
                return route.fulfill({ contentType: 'text/html; charset=utf-8', body: fs.readFileSync(pagePath) });
            return route.abort();
        });
        await hosted.open();
        const hostedControls = controls(hosted.page);
        await hostedControls.memo.fill('Desde un servidor.');
        await hostedControls.password.fill('clave');
        await hostedControls.encrypt.click();
        await idle(hosted.page);
        assert.match(await hostedControls.memo.inputValue(), /^EgAAA/);
        assertNoRequests(hosted, 'http://sigilano.test/cifrado/sigilano.html');
        assert.deepEqual(hosted.problems, []);
    } finally {
        await hosted.close();
    }
});
