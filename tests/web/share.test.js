// The mail app and back, on a phone, in chromium:
//
// - share out and copy: after an encrypt, "Compartir" hands the armour to
//   another app through the Web Share API (a stand-in the test installs
//   records what it is given: the .txt file a save writes where files can
//   be shared, the text where not) and "Copiar" puts it on the clipboard;
//   after a decrypt, "Deshacer" brings back the armour; at 798 pixels none
//   of the three shows. Leaves the pictures of the phone layout upright and
//   sideways in SIGILANO_OUT (those in docs/ come from here).
// - share in: the installed host copy (SIGILANO_HOST, from a static host on
//   127.0.0.1) given a text and a .txt file by the request a browser makes
//   to its share target: the memo holds it, the password field has the
//   focus, and nothing shared is kept.
'use strict';
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const { controls, idle, linuxTool, openPage, outDir } = require('./harness');
const { startHost } = require('./static-host');

if (!process.env.SIGILANO_LAYOUT) throw new Error('SIGILANO_LAYOUT is not set (see tests/web/CMakeLists.txt)');
const table = JSON.parse(fs.readFileSync(process.env.SIGILANO_LAYOUT, 'utf8'));
const letter = 'Nos vemos mañana a las ocho en el café de la esquina.\nLleva el libro.\n';
const asMemo = (bytes) => bytes.toString('latin1').replace(/\r\n/g, '\n');

// A stand-in for the Web Share API that records what it is given; whether
// it takes files is `files`.
function installShare(page, files) {
    return page.evaluate((files) => {
        window.sharedWith = [];
        navigator.share = async (data) => {
            const given = data.text === undefined ? { files: [] } : { text: data.text, files: [] };
            for (const file of data.files || [])
                given.files.push({ name: file.name, type: file.type, bytes: [...new Uint8Array(await file.arrayBuffer())] });
            window.sharedWith.push(given);
        };
        navigator.canShare = (data) => files || !data.files;
    }, files);
}

const phoneButtons = (page) =>
    page.evaluate((names) => Object.fromEntries(names.map((name) => {
        const button = document.getElementById(name);
        const box = button.getBoundingClientRect();
        return [name, box.width > 0 ? { caption: button.textContent, width: box.width, height: box.height } : null];
    })), Object.keys(table.Phone.controls));

test('after an encrypt on a phone the armour is shared and copied, and a decrypt undone', async () => {
    const browser = await openPage({ viewport: { width: 390, height: 844 } });
    try {
        const { page, context } = browser;
        await context.grantPermissions(['clipboard-read', 'clipboard-write']);
        const c = controls(page);
        await installShare(page, true);
        assert.deepEqual(await phoneButtons(page), { Compartir: null, Copiar: null, Deshacer: null });
        await c.memo.fill(letter);
        await c.password.fill('clave secreta');
        await c.encrypt.click();
        await idle(page);
        const armourBytes = linuxTool('encrypt', Buffer.from(letter.replace(/\n/g, '\r\n'), 'latin1'), 'clave secreta');
        const armour = await c.memo.inputValue();
        assert.equal(armour, asMemo(armourBytes));
        const shown = await phoneButtons(page);
        assert.equal(shown.Deshacer, null, 'Deshacer shows after an encrypt');
        for (const name of ['Compartir', 'Copiar']) {
            assert.ok(shown[name], `${name} is not shown`);
            assert.equal(shown[name].caption, table.Phone.controls[name].caption);
            assert.ok(shown[name].width >= table.Phone.target && shown[name].height >= table.Phone.target,
                `${name} is ${shown[name].width} x ${shown[name].height}`);
        }
        await page.screenshot({ path: path.join(outDir, 'web-phone-portrait.png') });
        await page.setViewportSize({ width: 844, height: 390 });
        await page.screenshot({ path: path.join(outDir, 'web-phone-landscape.png') });
        await page.setViewportSize({ width: 390, height: 844 });

        // As the file a save writes, where files can be shared; as text
        // where not.
        const share = page.getByRole('button', { name: 'Compartir', exact: true });
        await share.click();
        await installShare(page, false);
        await share.click();
        const shared = await page.waitForFunction(() => window.sharedWith.length === 1 && window.sharedWith);
        assert.deepEqual(await shared.jsonValue(), [{ text: armour, files: [] }]);
        await installShare(page, true);
        await share.click();
        const sharedFile = await (await page.waitForFunction(() => window.sharedWith.length === 1 && window.sharedWith)).jsonValue();
        assert.deepEqual(sharedFile, [
            { files: [{ name: 'Mensaje.txt', type: 'text/plain', bytes: [...armourBytes] }] },
        ]);

        await page.getByRole('button', { name: 'Copiar', exact: true }).click();
        await page.waitForFunction((want) => navigator.clipboard.readText().then((got) => got === want), armour);

        // A decrypt: Deshacer, and the two others gone; Deshacer brings the
        // armour back, and goes.
        await c.decrypt.click();
        await idle(page);
        assert.equal(await c.memo.inputValue(), letter);
        const afterDecrypt = await phoneButtons(page);
        assert.deepEqual([afterDecrypt.Compartir, afterDecrypt.Copiar], [null, null]);
        assert.ok(afterDecrypt.Deshacer && afterDecrypt.Deshacer.height >= table.Phone.target);
        await page.getByRole('button', { name: 'Deshacer', exact: true }).click();
        assert.equal(await c.memo.inputValue(), armour);
        assert.equal((await phoneButtons(page)).Deshacer, null);

        // The desktop layout has none of them.
        await page.setViewportSize({ width: 798, height: 656 });
        assert.deepEqual(await phoneButtons(page), { Compartir: null, Copiar: null, Deshacer: null });
        assert.deepEqual(browser.problems, []);
    } finally {
        await browser.close();
    }
});

// Submits, from a page of no origin, the form a browser posts to a share
// target: `fields` as text, `file` ({name, bytes}) as the file.
function postShare(page, action, fields, file) {
    return page.evaluate(
        ([action, fields, file]) => {
            const form = document.createElement('form');
            form.method = 'POST';
            form.enctype = 'multipart/form-data';
            form.action = action;
            // A text area, which keeps line ends (a text field drops them).
            for (const [name, value] of Object.entries(fields)) {
                const text = document.createElement('textarea');
                text.name = name;
                text.value = value;
                form.append(text);
            }
            const input = document.createElement('input');
            input.type = 'file';
            input.name = 'file';
            if (file) {
                const files = new DataTransfer();
                files.items.add(new File([new Uint8Array(file.bytes)], file.name, { type: 'text/plain' }));
                input.files = files.files;
            }
            form.append(input);
            document.body.append(form);
            form.submit();
        },
        [action, fields, file],
    );
}

test('the installed host copy takes a text and a .txt file shared from another app', async () => {
    const host = await startHost(process.env.SIGILANO_HOST);
    const browser = await openPage({ address: host.address, viewport: { width: 390, height: 844 } });
    try {
        const { page } = browser;
        const manifest = JSON.parse(fs.readFileSync(path.join(process.env.SIGILANO_HOST, 'manifest.webmanifest'), 'utf8'));
        const action = new URL(manifest.share_target.action, host.address).href;
        await browser.open(host.address);
        await page.waitForFunction(async () => (await navigator.serviceWorker.ready) && navigator.serviceWorker.controller !== null);

        const armour = asMemo(linuxTool('encrypt', Buffer.from('Hola.\r\n', 'latin1'), 'clave'));
        const mail = `Hola, te mando el mensaje:\n\n${armour}\nUn saludo.\n`;
        const accented = 'Carta con acentos: canción, año.\r\n';
        const cases = [
            ['a mail\'s text', { title: 'Asunto', text: mail }, null, mail],
            ['a .txt attachment in UTF-8', { title: 'Asunto' }, { name: 'carta.txt', bytes: [...Buffer.from(accented, 'utf8')] },
                accented.replace(/\r\n/g, '\n')],
        ];
        for (const [name, fields, file, memo] of cases) {
            await page.goto('about:blank');
            await postShare(page, action, fields, file);
            await page.waitForURL(host.address);
            await page.locator('#Form1').waitFor({ state: 'visible' });
            await page.waitForFunction((want) => document.getElementById('Texto').value === want, memo);
            await idle(page);
            assert.equal(await page.evaluate(() => document.activeElement.id), 'TPassword', name);
        }
        // What was shared is in no cache.
        const kept = await page.evaluate(async () => {
            const bodies = [];
            for (const name of await caches.keys())
                for (const request of await (await caches.open(name)).keys())
                    bodies.push(await (await caches.match(request)).text());
            return bodies;
        });
        assert.ok(kept.length > 0);
        for (const body of kept) assert.ok(!body.includes('Carta con acentos') && !body.includes('te mando'));
        assert.deepEqual(browser.problems, []);
    } finally {
        await browser.close();
        await host.stop();
    }
});
