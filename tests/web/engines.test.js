// The page as a recipient meets it, in the engine SIGILANO_ENGINE names
// (chromium, firefox or webkit; engines/<name>.js drives it): the
// known-answer vectors through the page's own steps, a letter typed into the
// controls found by their accessible names whose armour, saved, is the Linux
// tool's byte for byte, a refusal, a file opened and one refused, and the
// About window. Each engine's driver only opens the page, finds a control
// by role and name, clicks, types, reads a value, runs a function in the
// page, answers the file picker and hands over a download; every case is
// written once, here.
//
// What stays in chromium alone: the requests a page makes (privacy.test.js
// intercepts them, which only chromium's devtools protocol does for a
// file:// page and its worker), the layout against the window's pixels
// (layout.test.js: pictures compared with the fonts chromium draws with),
// and the finer keyboard and clipboard work of window.test.js and
// files.test.js.
'use strict';
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { after, before, test } = require('node:test');
const {
    firstLines,
    linuxTool,
    linuxToolSays,
    outDir,
    pageAddress,
    vectorFile,
    vectorFiles,
    vectorNames,
    vectorsDir,
    vectorThroughSteps,
} = require('./harness');

const engine = process.env.SIGILANO_ENGINE || 'chromium';
const { launch } = require(`./engines/${engine}`);

const letter = 'Nos vemos mañana a las ocho en el café de la esquina.\nLleva el libro.\n';
// What the memo holds of a file's text: LF between lines.
const asMemo = (bytes) => bytes.toString('latin1').replace(/\r\n/g, '\n');

let driver;
let work;

// Waits in the page until `check(arg)` gives a true value, which it gives
// back; fails with `what` when that does not come within `seconds`.
async function until(check, arg, what, seconds = 120) {
    const poll = `async ({ arg, milliseconds }) => {
        const check = ${check};
        const end = performance.now() + milliseconds;
        for (;;) {
            const value = await check(arg);
            if (value) return { value };
            if (performance.now() > end) return null;
            await new Promise((resolve) => setTimeout(resolve, 20));
        }
    }`;
    const got = await driver.evaluate(poll, { arg, milliseconds: seconds * 1000 });
    if (!got) assert.fail(`${engine}: still waiting after ${seconds} s for ${what}`);
    return got.value;
}

// The state a step leaves: not busy, the memo no longer `before`.
const stepEnded = (before) =>
    until(
        (was) =>
            document.getElementById('Form1').getAttribute('aria-busy') !== 'true' &&
            document.getElementById('Texto').value !== was,
        before,
        'the step to end',
    );

// The box showing now, its name and text.
const boxShown = () =>
    until(
        () => {
            const open = document.querySelector('dialog.box[open]');
            return open && { name: open.id, text: open.querySelector('.box-text').textContent };
        },
        null,
        'a box',
    );

const memo = () => driver.value('textbox', 'Mensaje');

// Clicks the field of that name, and waits until it has the focus.
async function clickField(name, id) {
    await driver.click('textbox', name);
    await until((want) => document.activeElement.id === want, id, `the focus in "${name}"`);
}

// Sets the memo's text at once, as a paste does.
async function setMemo(text) {
    await driver.evaluate((value) => {
        const field = document.getElementById('Texto');
        field.value = value;
        field.dispatchEvent(new Event('input', { bubbles: true }));
    }, text);
}

before(async () => {
    work = fs.mkdtempSync(path.join(outDir, `engine-${engine}-`));
    const downloads = path.join(work, 'downloads');
    fs.mkdirSync(downloads);
    driver = await launch({ downloads });
    await driver.open(pageAddress);
    await until(() => !document.getElementById('Form1').hidden, null, 'the page to start');
});
after(async () => {
    await driver.close();
    fs.rmSync(work, { recursive: true, force: true });
});

test('the known-answer vectors through the page\'s steps', async () => {
    assert.ok(vectorNames.length > 0, `no vectors in ${vectorsDir}`);
    for (const name of vectorNames) {
        const result = await driver.evaluate(vectorThroughSteps, vectorFiles(name));
        assert.deepEqual(
            { vector: name, armour: result.encrypted.text, back: result.decrypted.text, saved: result.saved },
            { vector: name, armour: result.expected, back: result.memo, saved: vectorFile(name, 'armoured') },
        );
    }
});

test('a letter typed in encrypts to the Linux tool\'s armour, saves as it, and decrypts back', async () => {
    await setMemo('');
    await clickField('Mensaje', 'Texto');
    await driver.type(letter);
    await until((want) => document.getElementById('Texto').value === want, letter, 'the letter typed');
    await clickField('Password', 'TPassword');
    await driver.type('clave secreta');
    await until(() => document.getElementById('TPassword').value === 'clave secreta', null, 'the password typed');
    await driver.click('button', 'Encriptar Mensaje');
    await stepEnded(letter);

    const armour = linuxTool('encrypt', letter, 'clave secreta');
    assert.equal(await memo(), asMemo(armour));
    const saving = driver.nextDownload();
    await driver.click('button', 'Guardar Archivo Encriptado');
    const saved = await saving;
    assert.equal(saved.name, 'Mensaje.txt');
    assert.deepEqual(saved.bytes, armour);

    await driver.press('d', { alt: true });
    await stepEnded(asMemo(armour));
    assert.equal(await memo(), letter);
});

test('an empty password is refused in the information box, and the memo kept', async () => {
    await setMemo('hola');
    await driver.evaluate(() => {
        document.getElementById('TPassword').value = '';
    });
    await driver.click('button', 'Encriptar Mensaje');
    assert.deepEqual(await boxShown(), { name: 'InformationBox', text: 'Se requiere de un password para continuar' });
    await driver.click('button', 'OK');
    await until(() => !document.querySelector('dialog[open]'), null, 'the box to close');
    assert.equal(await memo(), 'hola');
});

// What a recipient meets most: a wrong password refused with the memo kept,
// and armour a mail program cut short given as far as it goes, then a box
// that says how much is missing; both in the Linux tool's words.
test('a wrong password is refused, and cut armour is given and said to be cut', async () => {
    const armour = linuxTool('encrypt', letter, 'clave secreta');
    await setMemo(asMemo(armour));
    await driver.evaluate(() => {
        document.getElementById('TPassword').value = 'otra clave';
    });
    await driver.click('button', 'DesEncriptar Mensaje');
    const [refusal] = linuxToolSays('decrypt', armour, 'otra clave');
    assert.deepEqual(await boxShown(), { name: 'InformationBox', text: refusal });
    await driver.click('button', 'OK');
    await until(() => !document.querySelector('dialog[open]'), null, 'the box to close');
    assert.equal(await memo(), asMemo(armour));

    const cut = firstLines(linuxTool('encrypt', 'c'.repeat(300), 'clave secreta'), 5);
    const [notice] = linuxToolSays('decrypt', cut, 'clave secreta');
    await setMemo(asMemo(Buffer.from(cut, 'latin1')));
    await driver.evaluate(() => {
        document.getElementById('TPassword').value = 'clave secreta';
    });
    await driver.click('button', 'DesEncriptar Mensaje');
    assert.deepEqual(await boxShown(), { name: 'InformationBox', text: notice });
    // Under the box (which keeps the rest of the page from a screen reader),
    // the memo holds what the armour held already.
    const held = linuxTool('decrypt', cut, 'clave secreta').toString('utf8');
    assert.equal(await driver.evaluate(() => document.getElementById('Texto').value), held);
    await driver.click('button', 'OK');
    await until(() => !document.querySelector('dialog[open]'), null, 'the box to close');
    assert.equal(await memo(), held);
});

const loads = [
    {
        what: 'a UTF-8 letter loads as its letters',
        bytes: Buffer.from('Nos vemos ma\xc3\xb1ana\nen el caf\xc3\xa9.\n', 'latin1'),
        memo: 'Nos vemos mañana\nen el café.\n',
    },
    {
        what: 'a letter with a character outside Windows-1252 is refused, and the memo kept',
        bytes: Buffer.from('Hola\n\xe4\xb8\xad\n', 'latin1'),
        memo: 'antes',
        box:
            'El carácter «中» (U+4E2D) de la línea 2, columna 1 no existe en el juego de caracteres ' +
            'de 8 bits (Windows-1252).\n\nEl archivo no se ha cargado.',
    },
];

for (const [index, load] of loads.entries()) {
    test(`open: ${load.what}`, async () => {
        await setMemo('antes');
        const file = path.join(work, `carta-${index}.txt`);
        fs.writeFileSync(file, load.bytes);
        await driver.pickFile(file);
        await driver.click('button', 'Abrir Archivo Encriptado');
        if (load.box) {
            assert.deepEqual(await boxShown(), { name: 'InformationBox', text: load.box });
            await driver.click('button', 'OK');
            await until(() => !document.querySelector('dialog[open]'), null, 'the box to close');
        } else {
            await stepEnded('antes');
        }
        assert.equal(await memo(), load.memo);
    });
}

test('the About window shows its texts and closes with its close button', async () => {
    await driver.click('button', 'Información del Programa');
    await until(() => document.getElementById('Form2').open, null, 'the About window');
    const lines = (await driver.value('textbox', 'Acerca del programa')).split('\n');
    assert.equal(lines.length, 31);
    assert.equal(lines[0], 'Programación y diseño:');
    assert.equal(lines[29], 'A mi familia, por su paciencia de siempre.');
    assert.match(await driver.value('textbox', 'Mensaje encriptado de ejemplo'), /^kwAAAB0GS2d6/);
    await driver.click('button', 'Cerrar');
    await until(() => !document.getElementById('Form2').open, null, 'the About window to close');
});

test('nothing went wrong in the page', () => {
    assert.deepEqual(driver.problems, []);
});
