// The page's layout: at 798 pixels and wider, the desktop window's, control
// for control (the places and sizes of the windows' table, layout/Windows.h,
// as layout-export writes it to SIGILANO_LAYOUT); on a
// phone, 360 x 740, one column with every control on the screen and no text
// cut; on a screen of two dots a pixel, the pictures drawn twice as large in
// the same places. Leaves the pictures of both layouts in SIGILANO_OUT
// (those in docs/ come from here).
'use strict';
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const { box, controls, openPage, outDir } = require('./harness');

const letter = 'Nos vemos mañana a las ocho en el café de la esquina.\nLleva el libro.\n';

// Each control's box relative to the window's top-left corner.
async function boxes(page, ids) {
    return page.evaluate((ids) => {
        const origin = document.getElementById('Form1').getBoundingClientRect();
        const result = {};
        for (const id of ids) {
            const box = document.getElementById(id).getBoundingClientRect();
            result[id] = [box.left - origin.left, box.top - origin.top, box.width, box.height];
        }
        return result;
    }, ids);
}

// Where the desktop windows have them: [left, top, width, height] in the
// window.
if (!process.env.SIGILANO_LAYOUT) throw new Error('SIGILANO_LAYOUT is not set (see tests/web/CMakeLists.txt)');
const table = JSON.parse(fs.readFileSync(process.env.SIGILANO_LAYOUT, 'utf8'));
const form1 = table.Form1.controls;
const form2 = table.Form2.controls;
const desktop = { Form1: table.Form1.place };
for (const name of ['Titulo', 'Minimizar', 'Cerrar', 'Panel2', 'Texto', 'GroupBox1', 'BitBtn1', 'BitBtn2',
    'BitBtn3', 'BitBtn4', 'BitBtn5', 'Image1', 'Status'])
    desktop[name] = form1[name].place;

test('at 798 pixels the page is the desktop window, control for control', async () => {
    const browser = await openPage({ viewport: { width: 798, height: 656 }, scrollbars: true });
    try {
        const { page } = browser;
        assert.deepEqual(await boxes(page, Object.keys(desktop)), desktop);
        // The password field lies inside its group box, as wide as in the window.
        const field = (await boxes(page, ['TPassword'])).TPassword;
        assert.deepEqual(field.slice(0, 3), form1.TPassword.place.slice(0, 3));
        const group = form1.GroupBox1.place;
        assert.ok(field[1] + field[3] <= group[1] + group[3], `the field at ${field} runs out of its group box`);
        // The strips' texts start where the labels do.
        const labels = await boxes(page, ['Label2', 'Label1']);
        assert.deepEqual(labels.Label2.slice(0, 2), form1.Label2.place.slice(0, 2));
        assert.deepEqual(labels.Label1.slice(0, 2), form1.Label1.place.slice(0, 2));

        await controls(page).memo.fill(letter);
        await controls(page).password.fill('clave secreta');
        await page.screenshot({ path: path.join(outDir, 'web-main-window.png') });

        await controls(page).about.click();
        const about = page.getByRole('dialog', { name: 'Acerca del programa' });
        const aboutBox = await about.boundingBox();
        assert.deepEqual([aboutBox.width, aboutBox.height], table.Form2.place.slice(2));
        const inAbout = await page.evaluate(() => {
            const origin = document.getElementById('Form2').getBoundingClientRect();
            return ['Memo1', 'Memo2', 'Form2Image1', 'Form2Cerrar'].map((id) => {
                const box = document.getElementById(id).getBoundingClientRect();
                return [box.left - origin.left, box.top - origin.top, box.width, box.height];
            });
        });
        assert.deepEqual(inAbout, ['Memo1', 'Memo2', 'Image1', 'Cerrar'].map((name) => form2[name].place));
        await page.screenshot({ path: path.join(outDir, 'web-about-window.png') });
        assert.deepEqual(browser.problems, []);
    } finally {
        await browser.close();
    }
});

test('on a larger screen the window keeps its size, centred; on a lower one it starts at the top', async () => {
    const browser = await openPage({ viewport: { width: 1280, height: 900 } });
    try {
        const window = () => browser.page.locator('#Form1').boundingBox();
        const [width, height] = table.Form1.place.slice(2);
        // Centred in the screen, or at its top when the screen is lower.
        const place = (screen) => ({
            x: (screen.width - width) / 2,
            y: Math.max(0, (screen.height - height) / 2),
            width,
            height,
        });
        assert.deepEqual(await window(), place({ width: 1280, height: 900 }));
        await browser.page.setViewportSize({ width: 1000, height: 500 });
        assert.deepEqual(await window(), place({ width: 1000, height: 500 }));
    } finally {
        await browser.close();
    }
});

test('on a phone, 360 x 740, one column holds every control on the screen, nothing cut', async () => {
    const browser = await openPage({ viewport: { width: 360, height: 740 } });
    try {
        const { page } = browser;
        const c = controls(page);
        await c.memo.fill(letter);
        await c.password.fill('clave secreta');
        const screen = { width: 360, height: 740 };
        // Nothing wider or taller than the screen: no scrolling at all.
        const extent = await page.evaluate(() => [
            document.documentElement.scrollWidth,
            document.documentElement.scrollHeight,
        ]);
        assert.deepEqual(extent, [screen.width, screen.height]);
        for (const [name, control] of Object.entries(c)) {
            const box = await control.boundingBox();
            assert.ok(
                box.x >= 0 && box.y >= 0 && box.x + box.width <= screen.width && box.y + box.height <= screen.height,
                `${name} is not on the screen: ${JSON.stringify(box)}`,
            );
            // Nothing lies over it.
            const onTop = await control.evaluate((element) => {
                const box = element.getBoundingClientRect();
                const top = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
                return element.contains(top);
            });
            assert.ok(onTop, `${name} is covered`);
        }
        // One column: the memo spans the screen, the buttons lie below it.
        const memo = await c.memo.boundingBox();
        const encrypt = await c.encrypt.boundingBox();
        assert.ok(memo.width >= screen.width - 10, `the memo is ${memo.width} wide`);
        assert.ok(encrypt.y >= memo.y + memo.height);
        // Every text is shown whole: none runs out of its box.
        const cut = await page.evaluate(() =>
            ['Label2', 'Label1', 'GroupBox1Caption', ...[1, 2, 3, 4, 5].map((n) => `BitBtn${n}`)]
                .map((id) => document.getElementById(id))
                .filter((element) => element.scrollWidth > element.clientWidth || element.scrollHeight > element.clientHeight)
                .map((element) => element.id),
        );
        assert.deepEqual(cut, []);
        await page.screenshot({ path: path.join(outDir, 'web-phone.png') });

        // The About window fits the screen too.
        await c.about.click();
        const about = await page.getByRole('dialog', { name: 'Acerca del programa' }).boundingBox();
        assert.ok(about.x >= 0 && about.x + about.width <= screen.width, JSON.stringify(about));
        assert.ok(about.y >= 0 && about.y + about.height <= screen.height, JSON.stringify(about));
        await page.screenshot({ path: path.join(outDir, 'web-phone-about.png') });
        // Its paragraphs run on, for the browser to wrap; at the window's
        // width they keep the window's lines.
        const aboutTextHas = (piece) =>
            page.waitForFunction((want) => document.getElementById('Memo1').value.includes(want), piece, {
                timeout: 10000,
            });
        await aboutTextHas('encriptando la información en bloques');
        await page.setViewportSize({ width: 798, height: 656 });
        await aboutTextHas('encriptando la \ninformación en bloques');
        assert.deepEqual(browser.problems, []);
    } finally {
        await browser.close();
    }
});

// The smallest a control that takes a tap may be on a phone, and the
// smallest text a field may have before iOS zooms into it, in CSS pixels.
const tapSize = 44;
const fieldText = 16;

test('on a phone every control that takes a tap is 44 x 44 pixels or more, and the fields\' text 16 or more', async () => {
    const browser = await openPage({ viewport: { width: 360, height: 740 } });
    try {
        const { page } = browser;
        const c = controls(page);
        const small = [];
        const measure = async (name, locator) => {
            const { width, height } = await locator.boundingBox();
            if (width < tapSize || height < tapSize) small.push(`${name}: ${width} x ${height}`);
        };
        for (const [name, control] of Object.entries(c)) await measure(name, control);
        const textSizes = await page.evaluate(() =>
            ['Texto', 'TPassword'].map((id) => parseFloat(getComputedStyle(document.getElementById(id)).fontSize)),
        );
        for (const size of textSizes) assert.ok(size >= fieldText, `a field's text is ${size} pixels`);

        // The About window's close button, and each box's button.
        await c.about.click();
        const close = page.getByRole('button', { name: 'Cerrar', exact: true });
        await measure('the About window\'s close button', close);
        await close.click();
        const shownBoxes = [
            ['the refusal box', async () => {
                await c.password.fill('');
                await c.encrypt.click();
            }],
            ['the error box', async () => {
                await c.memo.fill('@@');
                await c.password.fill('clave');
                await c.decrypt.click();
            }],
        ];
        for (const [name, show] of shownBoxes) {
            await show();
            const shown = await box(page);
            await measure(`${name}'s button`, page.locator(`#${shown.name} .box-button`));
            await shown.pressEnter();
        }
        assert.deepEqual(small, []);
        assert.deepEqual(browser.problems, []);
    } finally {
        await browser.close();
    }
});

test('on a phone the text follows the browser\'s text size; at 798 pixels the window does not change', async () => {
    const sizes = {};
    for (const fontSize of [16, 24]) {
        const phone = await openPage({ viewport: { width: 360, height: 740 }, fontSize });
        try {
            sizes[fontSize] = await phone.page.evaluate(() =>
                Object.fromEntries(
                    ['Texto', 'TPassword', 'GroupBox1Caption', 'Label2', 'Label1'].map((id) => [
                        id,
                        parseFloat(getComputedStyle(document.getElementById(id)).fontSize),
                    ]),
                ),
            );
            sizes[fontSize].caption = await phone.page.evaluate(() =>
                parseFloat(getComputedStyle(document.querySelector('#BitBtn1 .caption')).fontSize),
            );
        } finally {
            await phone.close();
        }
        const desktopWindow = await openPage({ fontSize });
        try {
            assert.deepEqual(await boxes(desktopWindow.page, Object.keys(desktop)), desktop, `at text size ${fontSize}`);
        } finally {
            await desktopWindow.close();
        }
    }
    for (const [id, size] of Object.entries(sizes[16]))
        assert.equal(sizes[24][id], size * 1.5, `${id} is ${sizes[24][id]} pixels at text size 24, ${size} at 16`);
});

// Each picture that has a twice-as-large version: whether the browser shows
// that one, the width the picture shown is laid out at, and the widths in
// pixels of the ordinary picture and of the larger one.
async function shownPictures(page) {
    return page.evaluate(() => {
        const width = (address) => {
            const picture = new Image();
            picture.src = address;
            return picture.decode().then(() => picture.naturalWidth);
        };
        return Promise.all(
            [...document.querySelectorAll('picture')].map(async (picture) => {
                const img = picture.querySelector('img');
                const larger = picture.querySelector('source').srcset.replace(/ 2x$/, '');
                return {
                    id: img.id || picture.closest('[id]').id,
                    twice: img.currentSrc === larger,
                    shown: img.getBoundingClientRect().width,
                    ordinaryWidth: await width(img.src),
                    largerWidth: await width(larger),
                };
            }),
        );
    });
}

test('on a screen of two dots a pixel the pictures drawn twice as large show, at the same size', async () => {
    const shown = {};
    for (const deviceScaleFactor of [1, 2]) {
        const browser = await openPage({ deviceScaleFactor });
        try {
            const { page } = browser;
            // The About window's pictures load once it is laid out.
            await controls(page).about.click();
            await page.waitForFunction(() => [...document.images].every((img) => img.complete && img.naturalWidth > 0));
            shown[deviceScaleFactor] = await shownPictures(page);
            assert.deepEqual(browser.problems, []);
        } finally {
            await browser.close();
        }
    }
    // The main window's strip pictures, the five glyphs and the About
    // window's close picture. (The emblem is drawn at 400 pixels and shown
    // at 161: it is sharp on such a screen as it is.)
    assert.equal(shown[1].length, 8);
    for (const [at1, at2] of shown[1].map((picture, i) => [picture, shown[2][i]])) {
        assert.equal(at1.twice, false, `${at1.id} takes the larger picture at scale 1`);
        assert.equal(at2.twice, true, `${at2.id} does not take the larger picture at scale 2`);
        assert.equal(at2.largerWidth, 2 * at2.ordinaryWidth, `${at2.id}'s larger picture is not twice as wide`);
        assert.equal(at2.shown, at1.shown, `${at2.id} is laid out at another size`);
        assert.equal(at1.shown, at1.ordinaryWidth, `${at1.id} is not laid out at its own size`);
    }
});
