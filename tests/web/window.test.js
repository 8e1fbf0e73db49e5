// The main window of the page, driven as a user drives it: controls found by
// their screen-reader names, keys typed and buttons pressed. Its armour must
// be the Linux tool's byte for byte; its refusals and errors the windows'.
// Its memo undoes a decrypt or a load, never an encrypt, and holds no NUL.
'use strict';
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { after, before, test } = require('node:test');
const {
    box,
    controls,
    firstLines,
    idle,
    linuxTool,
    linuxToolSays,
    openPage,
    saveThrough,
} = require('./harness');

// The letter as a Linux editor has it, typed into the memo.
const letter = 'Nos vemos mañana a las ocho en el café de la esquina.\nLleva el libro.\n';

let browser;
let page;
let c;
before(async () => {
    browser = await openPage();
    page = browser.page;
    c = controls(page);
});
after(() => browser.close());

// What a screen reader would say of the focused control.
const focusedName = () =>
    page.evaluate(() => {
        const element = document.activeElement;
        return element.getAttribute('aria-label') || element.textContent.trim();
    });

// The control the focus comes to rest on: a box hands the focus back once
// it has closed, a moment after it is gone.
async function settledFocus(expected) {
    await page
        .waitForFunction(
            (name) => {
                const element = document.activeElement;
                return (element.getAttribute('aria-label') || element.textContent.trim()) === name;
            },
            expected,
            { timeout: 5000 },
        )
        .catch(() => {});
    return focusedName();
}

async function setTexts(memo, password) {
    await c.memo.fill(memo);
    await c.password.fill(password);
}

test('the focus starts in the password field and Tab goes round as in the window', async () => {
    assert.equal(await focusedName(), 'Password');
    const order = [];
    for (let i = 0; i < 6; ++i) {
        await page.keyboard.press('Tab');
        order.push(await focusedName());
    }
    assert.deepEqual(order, [
        'Encriptar Mensaje',
        'DesEncriptar Mensaje',
        'Abrir Archivo Encriptado',
        'Guardar Archivo Encriptado',
        'Información del Programa',
        'Mensaje',
    ]);
    await page.keyboard.press('Shift+Tab');
    assert.equal(await focusedName(), 'Información del Programa');
});

test('each caption underlines its access key, and the hints are the windows\'', async () => {
    const keys = await page.$$eval('.bitbtn', (buttons) =>
        buttons.map((button) => [button.querySelector('u').textContent, button.getAttribute('aria-keyshortcuts')]),
    );
    assert.deepEqual(keys, [
        ['E', 'Alt+E'],
        ['D', 'Alt+D'],
        ['A', 'Alt+A'],
        ['G', 'Alt+G'],
        ['I', 'Alt+I'],
    ]);
    assert.equal(await c.password.getAttribute('title'), 'El password de Cifrado/Descifrado debera ser siempre el mismo');
    assert.equal(
        await c.memo.getAttribute('title'),
        'Escribe cualquier mensaje en esta área y oprime el botón de cifrado/descifrado para realizar la acción seleccionada',
    );
});

test('a letter typed in encrypts to the Linux tool\'s armour, saves as it, and decrypts back', async () => {
    await setTexts('', '');
    await c.memo.click();
    await page.keyboard.type(letter);
    await c.password.click();
    await page.keyboard.type('clave secreta');
    // Tab reaches the encrypt button; Enter presses it.
    await page.keyboard.press('Tab');
    await page.keyboard.press('Enter');
    await idle(page);

    const armour = linuxTool('encrypt', letter, 'clave secreta');
    assert.equal(await c.memo.inputValue(), armour.toString('latin1').replace(/\r\n/g, '\n'));
    const saved = await saveThrough(page, c.save);
    assert.equal(saved.name, 'Mensaje.txt');
    assert.deepEqual(saved.bytes, armour);

    await page.keyboard.press('Alt+D');
    await idle(page);
    assert.equal(await c.memo.inputValue(), letter);
    assert.equal(await focusedName(), 'DesEncriptar Mensaje');
});

test('armour made by the Linux tool decrypts in the page', async () => {
    const armour = linuxTool('encrypt', 'Ayer, a las 8:\n¿llegó el paquete? €\n', 'otra clave');
    await setTexts(armour.toString('latin1'), 'otra clave');
    await c.decrypt.click();
    await idle(page);
    assert.equal(await c.memo.inputValue(), 'Ayer, a las 8:\n¿llegó el paquete? €\n');
});

// Every refusal shows in the information box, and leaves the memo alone.
const refusals = [
    {
        what: 'an empty password',
        memo: 'hola',
        password: '',
        press: 'Alt+E',
        text: 'Se requiere de un password para continuar',
        focusAfter: 'Password',
    },
    {
        what: 'a character of the memo outside Windows-1252, named by line and column',
        memo: 'Hola\n\tmundo 中文',
        password: 'clave',
        press: 'Alt+E',
        text:
            'El carácter «中» (U+4E2D) de la línea 2, columna 8 no existe en el juego de caracteres ' +
            'de 8 bits (Windows-1252).\n\nCambie o quite ese carácter y vuelva a intentarlo.',
        focusAfter: 'Encriptar Mensaje',
    },
    {
        what: 'a character beyond the 16-bit plane, counted as one',
        memo: 'a😀b😀',
        password: 'clave',
        press: 'Alt+D',
        text:
            'El carácter «😀» (U+1F600) de la línea 1, columna 2 no existe en el juego de caracteres ' +
            'de 8 bits (Windows-1252).\n\nCambie o quite ese carácter y vuelva a intentarlo.',
        focusAfter: 'DesEncriptar Mensaje',
    },
    {
        what: 'a character of the password outside Windows-1252, not named',
        memo: 'hola',
        password: 'contraseña中',
        press: 'Alt+E',
        text:
            'El password tiene un carácter que no existe en el juego de caracteres de 8 bits ' +
            '(Windows-1252). Cámbielo para continuar.',
        focusAfter: 'Encriptar Mensaje',
    },
];

for (const refusal of refusals) {
    test(`refused: ${refusal.what}`, async () => {
        await setTexts(refusal.memo, refusal.password);
        await page.keyboard.press(refusal.press);
        const shown = await box(page);
        assert.equal(shown.name, 'InformationBox');
        assert.equal(shown.title, 'sigilano'); // the page file's name, by the windows' rule
        assert.equal(shown.text, refusal.text);
        assert.equal(await focusedName(), 'OK');
        await shown.pressEnter();
        assert.equal(await settledFocus(refusal.focusAfter), refusal.focusAfter);
        assert.equal(await c.memo.inputValue(), refusal.memo);
    });
}

// A wrong password on a message whose length leaves fill is refused with
// the tool's words, the memo kept: for a short text, and for one long enough
// that its blocks go to the workers, the last one among them.
test('a wrong password is refused and the memo kept, also when the workers decrypt the blocks', async () => {
    const long = `${'Una l\u00ednea de una carta larga, con su final.\n'.repeat(8000)}Fin.`; // 352 KiB
    for (const text of ['Nos vemos ma\u00f1ana.\n', long]) {
        const armour = linuxTool('encrypt', Buffer.from(text, 'latin1'), 'clave');
        const [refusal] = linuxToolSays('decrypt', armour, 'otra clave');
        const held = armour.toString('latin1').replace(/\r\n/g, '\n');
        // Put in at once, as a paste does: typing 470 KB of armour takes minutes.
        await page.evaluate((value) => {
            const field = document.getElementById('Texto');
            field.value = value;
            field.dispatchEvent(new Event('input', { bubbles: true }));
        }, held);
        await c.password.fill('otra clave');
        await c.decrypt.click();
        const shown = await box(page);
        assert.equal(shown.name, 'InformationBox');
        assert.equal(shown.text, refusal);
        await shown.pressEnter();
        assert.equal(await settledFocus('Password'), 'Password');
        assert.equal(await c.memo.inputValue(), held);
    }
});

// Armour that lost its last lines gives what it holds, and once that is in
// the memo a box says how much is missing, in the tool's words.
test('cut armour gives what it holds, then a box says how much is missing', async () => {
    const cut = firstLines(linuxTool('encrypt', Buffer.from('c'.repeat(300)), 'clave'), 5);
    const [notice] = linuxToolSays('decrypt', cut, 'clave');
    const held = linuxTool('decrypt', cut, 'clave').toString('utf8');
    await setTexts(cut.replace(/\r\n/g, '\n'), 'clave');
    await c.decrypt.click();
    const shown = await box(page);
    const underTheBox = await c.memo.inputValue();
    assert.equal(shown.name, 'InformationBox');
    assert.equal(shown.text, notice);
    await shown.pressEnter();
    assert.equal(underTheBox, held);
    assert.equal(await c.memo.inputValue(), held);
});

test('an error of the format shows in the error box, with its period', async () => {
    await setTexts('@@', 'clave');
    await c.decrypt.click();
    const shown = await box(page);
    assert.equal(shown.name, 'ErrorBox');
    assert.equal(shown.title, 'sigilano'); // the page file's name, by the windows' rule
    assert.equal(shown.text, 'Stream read error.');
    // Its button is worded as the Linux window's error box words it.
    assert.equal(await focusedName(), 'Aceptar');
    await shown.pressEnter();
    assert.equal(await c.memo.inputValue(), '@@');
});

// However a step ends (an error of the format, a refusal, its text in the
// memo), the busy state ends with it: the veil and the busy sign go, and
// the next press runs a step.
test('the busy sign goes once a step has ended, with an error, a refusal or its text', async () => {
    const rows = [
        { what: 'an error of the format', memo: '@@', password: 'clave', press: c.decrypt, box: 'ErrorBox' },
        { what: 'a refusal', memo: 'hola', password: '', press: c.encrypt, box: 'InformationBox' },
        { what: 'its text', memo: 'hola', password: 'clave', press: c.encrypt, box: null },
    ];
    const state = () =>
        page.evaluate(() => ({
            busy: document.getElementById('Form1').getAttribute('aria-busy'),
            veilHidden: document.getElementById('BusyVeil').hidden,
        }));
    for (const row of rows) {
        await setTexts(row.memo, row.password);
        await row.press.click();
        if (row.box) {
            const shown = await box(page);
            assert.equal(shown.name, row.box, row.what);
            await shown.pressEnter();
        }
        await page
            .waitForFunction(
                () =>
                    document.getElementById('Form1').getAttribute('aria-busy') === 'false' &&
                    document.getElementById('BusyVeil').hidden,
                null,
                { timeout: 10000 },
            )
            .catch(() => {});
        assert.deepEqual(await state(), { busy: 'false', veilHidden: true }, `after ${row.what}`);
        await setTexts('otra', 'clave');
        await c.encrypt.click();
        await idle(page);
        assert.notEqual(await c.memo.inputValue(), 'otra', `after ${row.what}, the next press ran no step`);
    }
});

test('the About window: its text, its focus, and only its close picture closes it', async () => {
    await page.keyboard.press('Alt+I');
    const about = page.getByRole('dialog', { name: 'Acerca del programa' });
    await about.waitFor({ state: 'visible' });
    const text = await about.getByRole('textbox', { name: 'Acerca del programa' }).inputValue();
    const lines = text.split('\n');
    assert.equal(lines.length, 31); // 30 lines, each ending in LF
    assert.equal(lines[0], 'Programación y diseño:');
    assert.equal(lines[7], 'cifrado  de 256 bits (el mas alto), adoptado por el gobierno de los Estados Unidos de Norte ');
    assert.equal(lines[29], 'A mi familia, por su paciencia de siempre.');
    const sample = await about.getByRole('textbox', { name: 'Mensaje encriptado de ejemplo' }).inputValue();
    assert.match(sample, /^kwAAAB0GS2d6/);
    assert.equal(await focusedName(), 'Acerca del programa');

    await page.keyboard.press('Tab');
    assert.equal(await focusedName(), 'Mensaje encriptado de ejemplo');
    // Enter does not close it, as in the windows; nor do access keys reach
    // the main window meanwhile. Esc closes it, as in the windows.
    await page.keyboard.press('Enter');
    await page.keyboard.press('Alt+E');
    assert.ok(await about.isVisible());
    assert.equal(await page.getByRole('alertdialog').count(), 0);
    await page.keyboard.press('Escape');
    await about.waitFor({ state: 'hidden' });
    assert.equal(await settledFocus('Información del Programa'), 'Información del Programa');

    // Shown again, it keeps the control that had the focus; its close
    // picture closes it too.
    await c.about.click();
    await about.waitFor({ state: 'visible' });
    assert.equal(await focusedName(), 'Mensaje encriptado de ejemplo');
    await about.getByRole('button', { name: 'Cerrar', exact: true }).click();
    await about.waitFor({ state: 'hidden' });
    assert.equal(await settledFocus('Información del Programa'), 'Información del Programa');
});

test('a 16 MiB text encrypts in the worker while the page answers, with the busy cursor', async () => {
    // Made and kept in the page: 16 MiB of text is not sent to and fro.
    await page.evaluate(() => {
        const line = 'Nos vemos mañana a las ocho en el café de la esquina. Lleva el libro.\n';
        window.bigText = line.repeat(Math.ceil((16 << 20) / line.length)).slice(0, 16 << 20);
        document.getElementById('Texto').value = window.bigText;
    });
    await c.password.fill('clave');
    await c.encrypt.click();
    // Each of these is the page answering in the middle of the step.
    const during = [];
    for (;;) {
        const state = await page.evaluate(() => {
            // Typing is refused meanwhile: the memo's text is being encrypted.
            const memo = document.getElementById('Texto');
            const typed = new InputEvent('beforeinput', { inputType: 'insertText', data: 'x', cancelable: true });
            memo.dispatchEvent(typed);
            // The cursor over the memo and over a button.
            const cursors = [memo, document.getElementById('BitBtn1')].map((element) => {
                const box = element.getBoundingClientRect();
                const over = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
                return getComputedStyle(over).cursor;
            });
            return {
                busy: document.getElementById('Form1').getAttribute('aria-busy') === 'true',
                cursors,
                typingRefused: typed.defaultPrevented,
            };
        });
        if (!state.busy) break;
        during.push(state);
    }
    assert.ok(during.length > 0, 'the page did not answer while it encrypted');
    for (const state of during) assert.deepEqual(state, { busy: true, cursors: ['wait', 'wait'], typingRefused: true });
    const after = await page.evaluate(() =>
        ['Texto', 'BitBtn1'].map((id) => {
            const box = document.getElementById(id).getBoundingClientRect();
            return document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2).closest('[id]').id;
        }),
    );
    assert.deepEqual(after, ['Texto', 'BitBtn1'], 'the busy cursor stayed');

    // The armour's length field, its first four bytes: every LF of the
    // memo is CR LF in the 8-bit text.
    const lengths = await page.evaluate(() => {
        const start = atob(document.getElementById('Texto').value.slice(0, 8));
        return {
            field: new DataView(Uint8Array.from(start, (ch) => ch.charCodeAt(0)).buffer).getInt32(0, true),
            text: window.bigText.length + window.bigText.split('\n').length - 1,
        };
    });
    assert.equal(lengths.field, lengths.text);
});

test('keys, a paste, text from an input method and clicks during a 16 MiB encrypt change nothing', async () => {
    // 16 MiB: the step, then the memo taking its armour (seconds of laying
    // out, in which the page runs nothing else) and drawing it. The page is
    // given one input after another throughout; those that come while it is
    // held up are queued, and given to it once it runs again.
    const line = 'Nos vemos mañana a las ocho en el café de la esquina. Lleva el libro.\n';
    const size = 16 << 20;
    const text = line.repeat(Math.ceil(size / line.length)).slice(0, size);
    const expected = linuxTool('encrypt', text, 'clave').toString('latin1').replace(/\r\n/g, '\n');

    // The clipboard holds a word, and pastes it when the page is not busy.
    await c.memo.fill('PEGADO');
    await c.memo.press('Control+A');
    await c.memo.press('Control+C');
    await c.memo.press('End');
    await c.memo.press('Control+V');
    assert.equal(await c.memo.inputValue(), 'PEGADOPEGADO', 'the clipboard does not paste');

    // Every key and press the page is given: whether it was busy, and
    // whether the memo held the armour already.
    await page.evaluate(
        ({ armourLength }) => {
            const memo = document.getElementById('Texto');
            const window1 = document.getElementById('Form1');
            window.inputs = [];
            for (const type of ['keydown', 'mousedown'])
                window.addEventListener(
                    type,
                    () =>
                        window.inputs.push({
                            busy: window1.getAttribute('aria-busy') === 'true',
                            armoured: memo.value.length === armourLength,
                        }),
                    true,
                );
            // Once the step is over the page takes input again, as it
            // should: what is still on its way from the rounds below is
            // held off, so that only what came during the step counts.
            let over = false;
            new MutationObserver(() => {
                over = window1.getAttribute('aria-busy') === 'false';
            }).observe(window1, { attributes: true, attributeFilter: ['aria-busy'] });
            for (const type of ['keydown', 'keypress', 'mousedown', 'beforeinput', 'paste'])
                window.addEventListener(
                    type,
                    (event) => {
                        if (!over || window.inputsTaken) return;
                        event.preventDefault();
                        event.stopPropagation();
                    },
                    true,
                );
        },
        { armourLength: expected.length },
    );
    const memoBox = await c.memo.boundingBox();
    const passwordBox = await c.password.boundingBox();
    const centre = (box) => [box.x + box.width / 2, box.y + box.height / 2];

    // Whether an input lands in the spell in which the memo takes the
    // armour depends on how the machine shares its cores: the step is
    // taken again until one has (five times at most).
    for (let attempt = 1; ; ++attempt) {
        await c.password.fill('clave');
        await page.evaluate(
            ({ line, size }) => {
                document.getElementById('Texto').value = line.repeat(Math.ceil(size / line.length)).slice(0, size);
                window.inputs = [];
                window.inputsTaken = false;
            },
            { line, size },
        );
        await c.encrypt.click();
        let over = false;
        const stepOver = idle(page).then(() => {
            over = true;
        });
        while (!over) {
            await page.keyboard.type('Z');
            await page.keyboard.press('Control+V');
            await page.keyboard.insertText('ñ');
            await page.keyboard.press('Tab');
            await page.mouse.click(...centre(passwordBox));
            await page.mouse.click(...centre(memoBox));
        }
        await stepOver;
        assert.equal(await c.memo.inputValue(), expected);
        assert.equal(await c.password.inputValue(), 'clave');
        // Every round has ended: the page takes input as usual again.
        const inputs = await page.evaluate(() => {
            window.inputsTaken = true;
            return window.inputs;
        });
        assert.ok(
            inputs.some((input) => input.busy && !input.armoured),
            'no input came while the step ran',
        );
        if (inputs.some((input) => input.busy && input.armoured)) break;
        assert.ok(attempt < 5, 'in five steps no input came while the memo took its new text');
    }
});

// ---- The memo: undo and NUL ------------------------------------------------------
// Ctrl+Z brings back the text a decrypt or a load replaced (a wrong
// password costs nothing), no undo brings back an encrypted message, and
// the memo holds no NUL, whether typed or pasted.

const vectors = path.join(__dirname, '..', 'data', 'vectors');
// A known-answer vector as the memo holds it: LF between lines.
const vector = (name, part) =>
    fs.readFileSync(path.join(vectors, `${name}.${part}`), 'latin1').replace(/\r\n/g, '\n');
const armour = vector('four-lines', 'armoured');
const message = vector('four-lines', 'text');
const password = vector('four-lines', 'password');
// A message whose length is a multiple of 16: no fill tells a wrong password
// apart, and what it decrypts to is given.
const sixteens = 'Treinta y dos bytes, sin relleno';
const sixteensArmour = linuxTool('encrypt', Buffer.from(sixteens), password)
    .toString('latin1')
    .replace(/\r\n/g, '\n');

// Waits until the memo holds `text`; fails with what it holds.
async function memoHolds(text, what) {
    await page
        .waitForFunction((want) => document.getElementById('Texto').value === want, text, {
            timeout: 10000,
        })
        .catch(() => {});
    assert.equal(await c.memo.inputValue(), text, what);
}

async function pressStep(button) {
    await button.click();
    await idle(page);
}

test('Ctrl+Z after a wrong-password decrypt brings back the armour, Ctrl+Y the text it gave', async () => {
    await c.memo.fill(sixteensArmour);
    await c.password.fill('otra clave');
    await pressStep(c.decrypt);
    const garbage = await c.memo.inputValue();
    assert.notEqual(garbage, sixteensArmour);

    await c.memo.press('Control+Z');
    await memoHolds(sixteensArmour, 'undone');
    await c.memo.press('Control+Y');
    await memoHolds(garbage, 'redone with Ctrl+Y');
    await c.memo.press('Control+Z');
    await memoHolds(sixteensArmour, 'undone again');
    await c.memo.press('Control+Shift+Z');
    await memoHolds(garbage, 'redone with Ctrl+Shift+Z');
    await c.memo.press('Control+Z');

    // Undone, the armour decrypts as it would have.
    await c.password.fill(password);
    await pressStep(c.decrypt);
    await memoHolds(sixteens, 'decrypted with the right password');
    await c.memo.press('Control+Z');
    await memoHolds(sixteensArmour, 'the right password undone');
});

test("the user's own edits after a decrypt are undone first, then the decrypt", async () => {
    await c.memo.fill(armour);
    await c.password.fill(password);
    await pressStep(c.decrypt);
    await c.memo.press('Control+End');
    await c.memo.pressSequentially(' y algo');
    await memoHolds(`${message} y algo`, 'typed after the decrypt');
    for (let press = 0; press < 10 && (await c.memo.inputValue()) !== message; ++press)
        await c.memo.press('Control+Z');
    await memoHolds(message, "the user's typing undone");
    await c.memo.press('Control+Z');
    await memoHolds(armour, 'then the decrypt');
});

test('after an encrypt no undo brings the message back', async () => {
    await c.memo.fill('');
    await c.memo.pressSequentially(message);
    await c.password.fill(password);
    await pressStep(c.encrypt);
    await memoHolds(armour, 'encrypted to the known armour');
    // Typed after the undo keys, the mark shows once they have been handled.
    for (const key of ['Control+Z', 'Control+Z', 'Control+Shift+Z', 'Control+Y', 'Control+Z'])
        await c.memo.press(key);
    await c.memo.press('Home');
    await c.memo.press('#');
    await memoHolds(`#${armour}`, 'undo keys after an encrypt, then # typed');

    // A wrong password is refused, and undo goes no further than the armour.
    await c.memo.press('Backspace');
    await c.password.fill('otra clave');
    await c.decrypt.click();
    await (await box(page)).pressEnter();
    await c.memo.focus();
    for (let press = 0; press < 4; ++press) await c.memo.press('Control+Z');
    await c.memo.press('Home');
    await c.memo.press('#');
    await memoHolds(`#${armour}`, 'a wrong decrypt refused, undo keys, then # typed');
});

test('Ctrl+Z after a load brings back the draft the file replaced', async () => {
    await c.memo.fill('un borrador\nsin guardar');
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), c.open.click()]);
    await chooser.setFiles({
        name: 'otra.txt',
        mimeType: 'text/plain',
        buffer: Buffer.from('la carta equivocada\r\n', 'latin1'),
    });
    await idle(page);
    await memoHolds('la carta equivocada\n', 'loaded');
    await c.memo.press('Control+Z');
    await memoHolds('un borrador\nsin guardar', 'the load undone');
});

test('a NUL typed or pasted into the memo ends the text there', async () => {
    await browser.context.grantPermissions(['clipboard-read', 'clipboard-write']);
    const rows = [
        { what: 'pasted', text: 'copiado\u0000y después', put: () => c.memo.press('Control+V') },
        {
            what: 'typed',
            text: 'escrito\u0000y después',
            put: () => page.keyboard.insertText('escrito\u0000y después'),
        },
        { what: 'pasted, NUL first', text: '\u0000nada', put: () => c.memo.press('Control+V') },
    ];
    for (const row of rows) {
        await page.evaluate((text) => navigator.clipboard.writeText(text), row.text);
        await c.memo.fill('antes XX después');
        await c.memo.evaluate((memo) => memo.setSelectionRange(6, 8)); // XX, to be replaced
        await row.put();
        const taken = row.text.split('\u0000')[0];
        await memoHolds(`antes ${taken} después`, row.what);
        // One edit, which the browser undoes.
        await c.memo.press('Control+Z');
        await memoHolds('antes XX después', `${row.what}, undone`);
    }
    await c.memo.fill('');
});

test('a reply quoting the armour, with a greeting and an emoji signature, pasted, decrypts to the message', async () => {
    await browser.context.grantPermissions(['clipboard-read', 'clipboard-write']);
    // As a webmail quotes it: a quoted blank line after each line, and a
    // zero width space inside each.
    const quoted = armour.replace(/^(.{9})(.*)$/gm, '> $1\u200B$2\n> ');
    const mail = `Hola Juan,\n\nel 14 de diciembre Ana escribió:\n${quoted}\n-- \nAna Ruiz 😀\n`;
    await page.evaluate((text) => navigator.clipboard.writeText(text), mail);
    await c.memo.fill('');
    await c.memo.press('Control+V');
    await memoHolds(mail, 'the reply pasted');
    await c.password.fill(password);
    await pressStep(c.decrypt);
    await memoHolds(message, 'the reply decrypted');
    await c.memo.press('Control+Z');
    await memoHolds(mail, 'the decrypt undone');
});

test('nothing went wrong in the page', () => {
    assert.deepEqual(browser.problems, []);
});
