// The known-answer vectors (tests/data/vectors, made with openssl by
// make-vectors.sh) through the page's own steps, the ones its buttons take:
// each vector's 8-bit text, read as the memo would hold it, encrypts to the
// vector's armour and decrypts back, and the saved armour is the vector's
// file byte for byte. The browser's own Windows-1252 decoder stands between
// the vectors' bytes and the memo's text, independently of the page's.
'use strict';
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { after, before, test } = require('node:test');
const {
    linuxTool,
    openPage,
    pageAddress,
    vectorFile,
    vectorFiles,
    vectorNames,
    vectorsDir,
    vectorThroughSteps,
} = require('./harness');

let browser;
before(async () => {
    browser = await openPage();
});
after(() => browser.close());

test('there are vectors to check', () => {
    assert.ok(vectorNames.length > 0, `no vectors in ${vectorsDir}`);
});

for (const name of vectorNames) {
    test(`vector ${name}`, async () => {
        const result = await browser.page.evaluate(vectorThroughSteps, vectorFiles(name));
        assert.equal(result.encrypted.kind, 'text');
        assert.equal(result.encrypted.text, result.expected);
        // Armour is no text to undo; a decrypted one is.
        assert.equal(result.encrypted.undoable, false);
        assert.deepEqual(result.decrypted, { kind: 'text', text: result.memo, undoable: true });
        assert.deepEqual(result.saved, vectorFile(name, 'armoured'));
    });
}

test('an armour whose length field claims more than its blocks gives the text it holds', async () => {
    // The four-lines vector with its length field raised to 2^31 - 1: the
    // memo takes the text up to the zero bytes that would follow, and the
    // page builds none of them.
    const envelope = Buffer.from(
        fs.readFileSync(path.join(vectorsDir, 'four-lines.armoured'), 'latin1'),
        'base64',
    );
    envelope.writeInt32LE(0x7fffffff, 0);
    const damaged = envelope.toString('base64').replace(/.{64}(?!$)/g, '$&\n');
    const text = fs.readFileSync(path.join(vectorsDir, 'four-lines.text'), 'latin1');
    const answer = await browser.page.evaluate(
        (memo) => window.sigilano.steps.decrypt(memo, 'sigilano'),
        damaged,
    );
    // Then the box says how much of such armour is missing, as the field
    // counts it: the digits of 4 + 2^31 bytes, less those there are.
    const { notice, ...shown } = answer;
    assert.deepEqual(shown, { kind: 'text', text, undoable: true });
    const missing = Math.floor(((4 + 2 ** 31) * 8 + 5) / 6) - damaged.replace(/[\n=]/g, '').length;
    assert.match(notice, new RegExp(`faltan ${missing} caracteres`));
});

// A long text's block work is cut into one range per worker, each worker
// with a module of its own: the armour is the Linux tool's and the text
// comes back, alone or inside a mail, byte for byte at every count. The
// text (some 340 KB, long enough to be handed out) ends in a short block
// once its LF are CR LF.
const longLine = 'Pagué 120 € por “el envío”… ¿llegará el niño mañana?\n';
const longText = longLine.repeat(6000) + 'Fin.';
const longPassword = 'contraseña larga';
const longArmour = linuxTool('encrypt', longText, longPassword).toString('latin1').replace(/\r\n/g, '\n');

for (const workers of [1, 2, 7]) {
    test(`a long text with ${workers} worker(s): the tool's armour, and the text back`, async () => {
        const other = await openPage({ address: `${pageAddress}?workers=${workers}` });
        try {
            await other.open();
            assert.equal(await other.page.evaluate(() => window.sigilano.workers), workers);
            assert.equal(other.page.workers().length, workers);
            const result = await other.page.evaluate(
                async ({ text, password }) => {
                    const { steps } = window.sigilano;
                    const encrypted = await steps.encrypt(text, password);
                    const decrypted = await steps.decrypt(encrypted.text, password);
                    const mail = `Hola, Ana:\n\n> ${encrypted.text.replace(/\n/g, '\n> ')}\n\nUn saludo.\n`;
                    const fromMail = await steps.decrypt(mail, password);
                    return { armour: encrypted.text, decrypted: decrypted.text, fromMail: fromMail.text };
                },
                { text: longText, password: longPassword },
            );
            assert.ok(result.armour === longArmour, 'the armour is not the tool\'s');
            assert.ok(result.decrypted === longText, 'the text did not come back');
            assert.ok(result.fromMail === longText, 'the text in the mail did not come back');
            assert.deepEqual(other.problems, []);
        } finally {
            await other.close();
        }
    });
}
