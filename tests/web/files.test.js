// Files in and out of the page: "Abrir Archivo Encriptado" reads a local file
// through the browser's file picker by the windows' UTF-8 rule, a file
// dropped on the memo loads the same way, and "Guardar Archivo Encriptado"
// downloads the memo in Windows-1252 with CR LF line ends, under the name
// of the file last loaded.
'use strict';
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, before, test } = require('node:test');
const { box, controls, idle, openPage, saveThrough } = require('./harness');

let browser;
let page;
let c;
let work;
before(async () => {
    browser = await openPage();
    page = browser.page;
    c = controls(page);
    work = fs.mkdtempSync(path.join(os.tmpdir(), 'sigilano-files-'));
});
after(async () => {
    await browser.close();
    fs.rmSync(work, { recursive: true, force: true });
});

async function openThroughPicker(name, bytes) {
    const file = path.join(work, name);
    fs.writeFileSync(file, bytes);
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), c.open.click()]);
    assert.equal(await chooser.element().getAttribute('accept'), '.txt');
    await chooser.setFiles(file);
    await idle(page);
}

// First, while no test listens for the picker: headless chromium closes a
// picker it is not told how to fill at once, as a user who cancels it.
test('open: a picker closed without a file says so, as a cancelled dialog does', async () => {
    await c.open.click();
    const shown = await box(page);
    assert.equal(shown.name, 'InformationBox');
    assert.equal(shown.text, 'Error al cargar el archivo');
    await shown.pressEnter();
    // The box hands the focus back once it has closed, a moment after it is gone.
    await page.waitForFunction(() => document.activeElement.textContent === 'Abrir Archivo Encriptado', null, {
        timeout: 5000,
    });
});

const loads = [
    {
        what: 'a UTF-8 letter is converted',
        bytes: Buffer.from('Nos vemos ma\xc3\xb1ana\nen el caf\xc3\xa9.\n', 'latin1'),
        memo: 'Nos vemos mañana\nen el café.\n',
    },
    {
        what: 'an 8-bit file, as every copy of the program saves it, loads unchanged',
        bytes: Buffer.from('Nos vemos ma\xf1ana\r\nen el caf\xe9. \x80\r\n', 'latin1'),
        memo: 'Nos vemos mañana\nen el café. €\n',
    },
    {
        what: 'a letter Notepad saved as "Unicode" (UTF-16 LE after FF FE) loads as its letters',
        bytes: Buffer.concat([
            Buffer.from([0xff, 0xfe]),
            Buffer.from('Querida Ana:\r\nEl cañón de la Peña, año 2026: 8 €.\r\n', 'utf16le'),
        ]),
        memo: 'Querida Ana:\nEl cañón de la Peña, año 2026: 8 €.\n',
    },
    {
        what: 'a UTF-16 BE letter (after FE FF) loads as its letters',
        bytes: Buffer.concat([
            Buffer.from([0xfe, 0xff]),
            Buffer.from('Cañón\r\n', 'utf16le').swap16(),
        ]),
        memo: 'Cañón\n',
    },
];

for (const load of loads) {
    test(`open: ${load.what}`, async () => {
        await c.memo.fill('antes');
        await openThroughPicker('carta.txt', load.bytes);
        assert.equal(await c.memo.inputValue(), load.memo);
    });
}

test('open: a UTF-8 letter with a character outside Windows-1252 is refused, and the memo kept', async () => {
    await c.memo.fill('antes');
    await openThroughPicker('otra.txt', Buffer.from('Hola\n\xe4\xb8\xad\n', 'latin1'));
    const shown = await box(page);
    assert.equal(shown.name, 'InformationBox');
    assert.equal(
        shown.text,
        'El carácter «中» (U+4E2D) de la línea 2, columna 1 no existe en el juego de caracteres ' +
            'de 8 bits (Windows-1252).\n\nEl archivo no se ha cargado.',
    );
    await shown.pressEnter();
    assert.equal(await c.memo.inputValue(), 'antes');
});

test('save: the memo downloads in Windows-1252 with CR LF', async () => {
    await c.memo.fill('Ma\u00f1ana\nen el caf\u00e9 \u20ac\n');
    const saved = await saveThrough(page, c.save);
    // No file was dropped: the memo's name. (A window's save dialog is not
    // given the file its open dialog chose either.)
    assert.equal(saved.name, 'Mensaje.txt');
    assert.deepEqual(saved.bytes, Buffer.from('Ma\xf1ana\r\nen el caf\xe9 \x80\r\n', 'latin1'));
});

test('save: a memo holding a character outside Windows-1252 is refused, and nothing saved', async () => {
    await c.memo.fill('Hola 中');
    let downloads = 0;
    page.on('download', () => ++downloads);
    await c.save.click();
    const shown = await box(page);
    assert.equal(
        shown.text,
        'El carácter «中» (U+4E2D) de la línea 1, columna 6 no existe en el juego de caracteres ' +
            'de 8 bits (Windows-1252).\n\nCambie o quite ese carácter y vuelva a intentarlo.',
    );
    await shown.pressEnter();
    assert.equal(downloads, 0);
});

// A name without an extension is offered with ".txt", as a save dialog
// filtered on "*.txt" gives it.
for (const [dropped, offered] of [
    ['soltada.txt', 'soltada.txt'],
    ['soltada', 'soltada.txt'],
]) {
    test(`a file dropped on the memo loads as an opened one, and a save then offers its name (${dropped})`, async () => {
        await c.memo.fill('antes');
        const transfer = await page.evaluateHandle((name) => {
            const data = new DataTransfer();
            const bytes = new Uint8Array([0x4c, 0x65, 0xed, 0x64, 0x6f, 0x0d, 0x0a]); // "Leído" in 8 bits
            data.items.add(new File([bytes], name, { type: 'text/plain' }));
            return data;
        }, dropped);
        const accepted = await c.memo.evaluate((memo, data) => {
            const over = new DragEvent('dragover', { dataTransfer: data, bubbles: true, cancelable: true });
            memo.dispatchEvent(over);
            return over.defaultPrevented;
        }, transfer);
        assert.ok(accepted, 'the memo does not take a file dragged over it');
        await c.memo.dispatchEvent('drop', { dataTransfer: transfer });
        await page.waitForFunction(() => document.getElementById('Texto').value !== 'antes');
        await idle(page);
        assert.equal(await c.memo.inputValue(), 'Leído\n');
        const saved = await saveThrough(page, c.save);
        assert.equal(saved.name, offered);
        assert.deepEqual(saved.bytes, Buffer.from('Le\xeddo\r\n', 'latin1'));
    });
}

test('nothing went wrong in the page', () => {
    assert.deepEqual(browser.problems, []);
});
