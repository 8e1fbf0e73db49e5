// The copy of the page for a web host (SIGILANO_HOST) as hosts serve it, in
// the engine SIGILANO_ENGINE names (engines/<name>.js drives it), from a
// static host the test starts on 127.0.0.1 (static-host.js):
//
// - a new build arrives where the host lets the browser cache its files
//   (only an old Last-Modified, or Cache-Control: max-age=600): the visit
//   after the one that finds it shows the new page, online and then with
//   the host gone;
// - a host that answers index.html with a 308 to the folder: the page
//   opens online, and again with the host gone.
'use strict';
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, before, test } = require('node:test');
const { waitInPage: waitFor } = require('./engines/wait-in-page');
const { startHost } = require('./static-host');

if (!process.env.SIGILANO_HOST) throw new Error('SIGILANO_HOST is not set (see tests/web/CMakeLists.txt)');
const engine = process.env.SIGILANO_ENGINE || 'chromium';
const { launch } = require(`./engines/${engine}`);

let work;
let firstBuild;
let secondBuild;

// Another build of the host copy, as a new release makes it: its page
// differs (here by a mark on its root element), and its service worker
// names the page's new digest and a new cache.
function makeSecondBuild(from, to) {
    fs.cpSync(from, to, { recursive: true });
    const pagePath = path.join(to, 'index.html');
    const before = fs.readFileSync(pagePath);
    const after = Buffer.from(before.toString('utf8').replace('<html lang="es">', '<html lang="es" data-build="2">'));
    assert.notDeepEqual(after, before, 'index.html has no <html lang="es"> to mark');
    fs.writeFileSync(pagePath, after);
    const digest = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');
    const workerPath = path.join(to, 'service-worker.js');
    const worker = fs.readFileSync(workerPath, 'utf8');
    assert.ok(worker.includes(digest(before)), "the service worker does not name index.html's digest");
    fs.writeFileSync(
        workerPath,
        worker.replace(digest(before), digest(after)).replace(/sigilano-[0-9a-f]{16}/, 'sigilano-0000000000000002'),
    );
}

before(() => {
    work = fs.mkdtempSync(path.join(os.tmpdir(), 'sigilano-hosting-'));
    firstBuild = process.env.SIGILANO_HOST;
    secondBuild = path.join(work, 'second');
    makeSecondBuild(firstBuild, secondBuild);
});
after(() => fs.rmSync(work, { recursive: true, force: true }));

const waitInPage = (driver, check, what) => waitFor(driver, check, null, what);

// The page shown now, once its window is up: which build it is, and
// whether a service worker answers for it.
const shownPage = (driver) =>
    waitInPage(
        driver,
        () => {
            const window = document.getElementById('Form1');
            if (!window || window.hidden) return null;
            return {
                build: document.documentElement.dataset.build || '1',
                controlled: Boolean(navigator.serviceWorker && navigator.serviceWorker.controller),
            };
        },
        'the page to show its window',
    );

// The caches the page's origin holds, once their names are `names`.
const cachesAre = (driver, wanted) =>
    waitInPage(
        driver,
        `async () => {
            const names = await caches.keys();
            return JSON.stringify(names.sort()) === ${JSON.stringify(JSON.stringify(wanted))} && names;
        }`,
        `the caches ${wanted.join(', ')}`,
    );

const cacheOf = (dir) => /sigilano-[0-9a-f]{16}/.exec(fs.readFileSync(path.join(dir, 'service-worker.js'), 'utf8'))[0];

async function withHostAndBrowser(configure, body) {
    const host = await startHost(firstBuild);
    configure(host);
    const downloads = fs.mkdtempSync(path.join(work, 'downloads-'));
    const driver = await launch({ downloads });
    try {
        await body(host, driver);
        assert.deepEqual(driver.problems, []);
    } finally {
        await driver.close();
        await host.stop();
    }
}

const tenDaysAgo = new Date(Date.now() - 10 * 24 * 3600 * 1000).toUTCString();
const cachingHosts = [
    ['files ten days old, with only Last-Modified', { 'last-modified': tenDaysAgo }],
    ['Cache-Control: max-age=600', { 'cache-control': 'max-age=600', 'last-modified': tenDaysAgo }],
];

for (const [name, headers] of cachingHosts)
    test(`${engine}: a new build arrives from a host that lets the browser cache (${name})`, async () => {
        await withHostAndBrowser(
            (host) => (host.headers = headers),
            async (host, driver) => {
                // The first visit keeps the first build.
                await driver.open(host.address);
                assert.equal((await shownPage(driver)).build, '1');
                await waitInPage(
                    driver,
                    async () => (await navigator.serviceWorker.ready) && navigator.serviceWorker.controller !== null,
                    'the service worker to take over',
                );
                await cachesAre(driver, [cacheOf(firstBuild)]);

                // The host gets the second build. The next visit still shows
                // the kept page, and finds the new build, whose service
                // worker keeps its files in their cache and takes over.
                host.dir = secondBuild;
                await driver.open(host.address);
                assert.equal((await shownPage(driver)).build, '1');
                await cachesAre(driver, [cacheOf(secondBuild)]);

                // The visit after shows the new page, online and offline.
                await driver.open(host.address);
                assert.deepEqual(await shownPage(driver), { build: '2', controlled: true });
                host.down = true;
                await driver.open(host.address);
                assert.deepEqual(await shownPage(driver), { build: '2', controlled: true });
            },
        );
    });

test(`${engine}: a host that redirects index.html to the folder gives a copy that opens online and offline`, async () => {
    await withHostAndBrowser(
        (host) => (host.redirectIndex = true),
        async (host, driver) => {
            await driver.open(host.address);
            await shownPage(driver);
            await waitInPage(
                driver,
                async () => (await navigator.serviceWorker.ready) && navigator.serviceWorker.controller !== null,
                'the service worker to take over',
            );
            await cachesAre(driver, [cacheOf(firstBuild)]);
            // The page, from the kept files; then from them alone.
            for (const down of [false, true]) {
                host.down = down;
                await driver.open(host.address);
                assert.deepEqual(await shownPage(driver), { build: '1', controlled: true }, `host down: ${down}`);
                await driver.open(`${host.address}index.html`);
                assert.deepEqual(await shownPage(driver), { build: '1', controlled: true }, `host down: ${down}`);
            }
            // It works: a letter goes into its armour and back.
            const result = await driver.evaluate(async () => {
                const { steps } = window.sigilano;
                const encrypted = await steps.encrypt('Hola.\n', 'clave');
                return (await steps.decrypt(encrypted.text, 'clave')).text;
            });
            assert.equal(result, 'Hola.\n');
        },
    );
});
