// What a screen reader's user meets: axe-core (pinned in package.json)
// finds no violation on the main window (before and after an encrypt), the
// About window, the refusal box and the error box, at 798 pixels and at
// phones' sizes upright and sideways.
'use strict';
const assert = require('node:assert/strict');
const fs = require('node:fs');
const { test } = require('node:test');
const { box, controls, idle, openPage } = require('./harness');

const axeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

// Each view: how to reach it from the main window, and how to leave it.
const views = {
    'the main window': { show: async () => {}, leave: async () => {} },
    'the About window': {
        show: async (page) => {
            await controls(page).about.click();
            await page.getByRole('dialog', { name: 'Acerca del programa' }).waitFor();
        },
        leave: (page) => page.getByRole('button', { name: 'Cerrar', exact: true }).click(),
    },
    'the refusal box': {
        show: async (page) => {
            const c = controls(page);
            await c.password.fill('');
            await c.encrypt.click();
            assert.equal((await box(page)).name, 'InformationBox');
        },
        leave: async (page) => (await box(page)).pressEnter(),
    },
    'the main window after an encrypt (on a phone, with Compartir and Copiar)': {
        show: async (page) => {
            const c = controls(page);
            await c.memo.fill('Un mensaje.\n');
            await c.password.fill('clave');
            await c.encrypt.click();
            await idle(page);
        },
        leave: async () => {},
    },
    'the error box': {
        show: async (page) => {
            const c = controls(page);
            await c.memo.fill('@@');
            await c.password.fill('clave');
            await c.decrypt.click();
            assert.equal((await box(page)).name, 'ErrorBox');
        },
        leave: async (page) => (await box(page)).pressEnter(),
    },
};

// The window's size, and phones' upright and sideways.
const phones = [[360, 740], [390, 844], [800, 360], [844, 390], [915, 412], [932, 430]];
for (const [screen, viewport] of Object.entries({
    'at 798 pixels': { width: 798, height: 656 },
    ...Object.fromEntries(phones.map(([width, height]) => [`on a phone, ${width} x ${height}`, { width, height }])),
}))
    test(`axe-core finds no violation ${screen}`, async () => {
        const browser = await openPage({ viewport });
        try {
            const { page } = browser;
            await page.evaluate(axeSource);
            const found = {};
            for (const [name, view] of Object.entries(views)) {
                await view.show(page);
                const { violations } = await page.evaluate(() => axe.run(document, { resultTypes: ['violations'] }));
                found[name] = violations.map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target).join(', ')}`);
                await view.leave(page);
            }
            assert.deepEqual(found, Object.fromEntries(Object.keys(views).map((name) => [name, []])));
        } finally {
            await browser.close();
        }
    });
