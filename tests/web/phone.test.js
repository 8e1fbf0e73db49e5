// The page on a phone, in the engine SIGILANO_ENGINE names (engines/<name>.js
// drives it):
//
// - at the sizes of phones held upright and sideways (CSS pixels), the
//   phone layout, not the desktop window: every control that takes a tap
//   44 x 44 pixels or more, the fields' text 16 pixels, nothing wider than
//   the screen, and the password, the memo and the two steps' buttons on
//   it (chromium and WebKitGTK);
// - leaving the page (a reload) asks first when the memo holds text typed
//   since the last step, and not when it is empty or untouched (chromium
//   and firefox-esr);
// - at 1024 x 600, a touch screen's phone layout beside a mouse's window
//   (chromium).
'use strict';
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, before, test } = require('node:test');
const { openPage, pageAddress } = require('./harness');
const { waitInPage: waitFor } = require('./engines/wait-in-page');

if (!process.env.SIGILANO_LAYOUT) throw new Error('SIGILANO_LAYOUT is not set (see tests/web/CMakeLists.txt)');
const table = JSON.parse(fs.readFileSync(process.env.SIGILANO_LAYOUT, 'utf8'));
const engine = process.env.SIGILANO_ENGINE || 'chromium';
const { launch } = require(`./engines/${engine}`);

let driver;
let downloads;

before(async () => {
    downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'sigilano-phone-'));
    driver = await launch({ downloads });
    await driver.open(pageAddress);
});
after(async () => {
    await driver.close();
    fs.rmSync(downloads, { recursive: true, force: true });
});

const waitInPage = (check, arg, what) => waitFor(driver, check, arg, what);

const pageShown = () =>
    waitInPage(() => !document.getElementById('Form1').hidden, null, 'the page to show its window');

// Upright, then sideways (the four sizes of phones that showed the desktop
// window before), in CSS pixels.
const phones = [
    [360, 740],
    [390, 844],
    [800, 360],
    [844, 390],
    [915, 412],
    [932, 430],
];

// In the page: what the layout gives at this size.
function measure({ target, fieldText }) {
    const box = (element) => element.getBoundingClientRect();
    const shown = (element) => element.getClientRects().length > 0;
    const taps = [
        ...document.querySelectorAll('#Form1 button, #Form1 input, #Form1 textarea'),
    ].filter(shown);
    const small = taps
        .filter((element) => box(element).width < target || box(element).height < target)
        .map((element) => `${element.id} ${Math.round(box(element).width)} x ${Math.round(box(element).height)}`);
    const fieldTexts = ['TPassword', 'Texto'].map((id) => parseFloat(getComputedStyle(document.getElementById(id)).fontSize));
    const offScreen = ['TPassword', 'Texto', 'BitBtn1', 'BitBtn2']
        .map((id) => [id, box(document.getElementById(id))])
        .filter(([, b]) => b.left < 0 || b.top < 0 || b.right > innerWidth || b.bottom > innerHeight)
        .map(([id, b]) => `${id} at ${Math.round(b.left)},${Math.round(b.top)} ${Math.round(b.width)} x ${Math.round(b.height)}`);
    return {
        desktopWindow: box(document.getElementById('Form1')).width === 798,
        small,
        smallText: fieldTexts.filter((size) => size < fieldText),
        wider: document.documentElement.scrollWidth > innerWidth,
        offScreen,
    };
}

test(`${engine}: at the sizes of phones upright and sideways the page takes the phone layout`, {
    skip: engine === 'firefox' && 'the layout is checked in chromium and WebKitGTK',
}, async () => {
    await pageShown();
    const found = {};
    for (const [width, height] of phones) {
        await driver.resize(width, height);
        await waitInPage(
            ([w, h]) => innerWidth === w && innerHeight === h,
            [width, height],
            `the page to be ${width} x ${height}`,
        );
        found[`${width} x ${height}`] = await driver.evaluate(measure, table.Phone);
    }
    const wanted = { desktopWindow: false, small: [], smallText: [], wider: false, offScreen: [] };
    assert.deepEqual(found, Object.fromEntries(phones.map(([w, h]) => [`${w} x ${h}`, wanted])));
    // And at the window's size, the window.
    await driver.resize(798, 656);
    await waitInPage(() => innerWidth === 798 && innerHeight === 656, null, 'the page to be 798 x 656');
    assert.equal((await driver.evaluate(measure, table.Phone)).desktopWindow, true);
    assert.deepEqual(driver.problems, []);
});

test(`${engine}: leaving the page asks first only when the memo holds text typed since the last step`, {
    skip: engine === 'webkit' && 'the question is checked in chromium and firefox-esr',
}, async () => {
    await pageShown();
    // Untouched, empty.
    assert.equal(await driver.leave(), false, 'an untouched memo asks');
    await pageShown();
    // Typed into.
    await driver.click('textbox', 'Mensaje');
    await driver.type('Hola');
    assert.equal(await driver.leave(), true, 'a memo typed into does not ask');
    await pageShown();
    // Typed into, then encrypted: what was typed is in the armour.
    await driver.click('textbox', 'Password');
    await driver.type('clave');
    await driver.click('textbox', 'Mensaje');
    await driver.type('Hola');
    await driver.click('button', 'Encriptar Mensaje');
    await waitInPage(
        () =>
            document.getElementById('Form1').getAttribute('aria-busy') !== 'true' &&
            document.getElementById('Texto').value !== 'Hola',
        null,
        'the encrypt to end',
    );
    assert.equal(await driver.leave(), false, 'a memo just encrypted asks');
    assert.deepEqual(driver.problems, []);
});

// A screen lower than the window but higher than three quarters of it (a
// tablet on its side, or a laptop's browser): the phone layout under a
// coarse pointer, the window under a fine one.
test(`${engine}: at 1024 x 600 a touch screen takes the phone layout and a mouse the window`, {
    skip: engine !== 'chromium' && 'a coarse pointer is given in chromium only',
}, async () => {
    const found = {};
    for (const hasTouch of [true, false]) {
        const browser = await openPage({ viewport: { width: 1024, height: 600 }, hasTouch });
        try {
            found[hasTouch ? 'touch' : 'mouse'] = await browser.page.evaluate(
                ([media, width]) => ({
                    phone: matchMedia(media).matches,
                    window: document.getElementById('Form1').getBoundingClientRect().width === width,
                }),
                [table.Phone.media, table.Form1.place[2]],
            );
            assert.deepEqual(browser.problems, []);
        } finally {
            await browser.close();
        }
    }
    assert.deepEqual(found, { touch: { phone: true, window: false }, mouse: { phone: false, window: true } });
});
