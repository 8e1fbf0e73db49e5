// The web page's speed against the Linux tool's, on the same text on the same
// machine, in one run: for each size, the tool's whole command (encrypt, then
// decrypt of its output) beside the page's. The page is timed twice over:
// its step alone (the page's own function, window.sigilano.steps: the text
// to the worker, the conversions and the cipher there, the answer back), and
// a click on its button until the browser has next drawn the page, which
// takes in its laying out of the memo's new text. Each figure is the fastest
// of three runs. Started by bench/web-speed.sh.
//
//   node bench/web-speed.js PAGE.html SIGILANO-CLI [MIB ...]   (default 1 16)
'use strict';
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const [pagePath, cli, ...sizes] = process.argv.slice(2);
if (!cli) {
    console.error('usage: web-speed.js PAGE.html SIGILANO-CLI [MIB ...]');
    process.exit(2);
}
process.env.SIGILANO_PAGE = path.resolve(pagePath);
const { controls, openPage } = require('../tests/web/harness');

const runs = 3;
const target = 3;
const password = 'clave secreta';

// Spanish words in LF lines of about 70 characters, the same in node and in
// the page (the function runs in both): what the tool reads as UTF-8 and
// what the memo holds are one text.
function sampleText(bytes) {
    const words = ['mañana', 'el', 'café', 'de', 'la', 'esquina', 'información', 'segura',
        'niño', 'a', 'las', 'ocho', '¿vienes?', 'sí'];
    let seed = 3;
    const parts = [];
    let length = 0;
    let column = 0;
    while (length < bytes) {
        seed = (seed * 1103515245 + 12345) % 2147483648;
        const word = words[seed % words.length];
        column += word.length + 1;
        const end = column > 70 ? '\n' : ' ';
        if (end === '\n') column = 0;
        parts.push(word, end);
        length += word.length + 1;
    }
    return parts.join('');
}

function timeTool(command, input, output, passwordFile) {
    let best = Infinity;
    for (let run = 0; run < runs; ++run) {
        const start = process.hrtime.bigint();
        const result = spawnSync(cli, [command, '--password-file', passwordFile, input, output]);
        const ms = Number(process.hrtime.bigint() - start) / 1e6;
        if (result.status !== 0) throw new Error(`${cli} ${command} failed: ${result.stderr}`);
        best = Math.min(best, ms);
    }
    return best;
}

// The page's step on the text in `memoText` (a global of the page), in ms.
function stepOnce({ action, memoText, password }) {
    const start = performance.now();
    return window.sigilano.steps[action](window[memoText], password).then((answer) => {
        if (answer.kind !== 'text') throw new Error(`the step gave ${answer.kind}`);
        return performance.now() - start;
    });
}

// One click on `buttonId` with the memo holding `memoText`: the time until
// the step is done and the page next drawn, in ms.
function clickOnce({ buttonId, memoText }) {
    const memo = document.getElementById('Texto');
    const window1 = document.getElementById('Form1');
    const frame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
    memo.value = window[memoText];
    return frame()
        .then(frame)
        .then(
            () =>
                new Promise((resolve) => {
                    const start = performance.now();
                    const observer = new MutationObserver(() => {
                        if (window1.getAttribute('aria-busy') !== 'false') return;
                        observer.disconnect();
                        frame().then(() => resolve(performance.now() - start));
                    });
                    observer.observe(window1, { attributes: true, attributeFilter: ['aria-busy'] });
                    document.getElementById(buttonId).click();
                }),
        );
}

async function fastest(page, task, argument) {
    let best = Infinity;
    for (let run = 0; run < runs; ++run) best = Math.min(best, await page.evaluate(task, argument));
    return best;
}

async function timePage(page, action, buttonId, memoText) {
    return {
        step: await fastest(page, stepOnce, { action, memoText, password }),
        click: await fastest(page, clickOnce, { buttonId, memoText }),
    };
}

async function main() {
    const mibs = (sizes.length ? sizes : ['1', '16']).map(Number);
    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'sigilano-web-speed-'));
    const browser = await openPage({ viewport: { width: 798, height: 656 } });
    const rows = [];
    try {
        const { page } = browser;
        await controls(page).password.fill(password);
        const passwordFile = path.join(work, 'password');
        fs.writeFileSync(passwordFile, `${password}\n`);
        for (const mib of mibs) {
            const text = sampleText(mib << 20);
            const files = ['text', 'armoured', 'back'].map((name) => path.join(work, name));
            fs.writeFileSync(files[0], text);
            const toolEncrypt = timeTool('encrypt', files[0], files[1], passwordFile);
            const toolDecrypt = timeTool('decrypt', files[1], files[2], passwordFile);
            if (!fs.readFileSync(files[2]).equals(fs.readFileSync(files[0])))
                throw new Error('the tool did not give the text back');

            // The page's armour must be the tool's, or the race is not fair.
            // Made again in the page, not sent over.
            await page.evaluate(`window.plainText = (${sampleText})(${mib << 20}); undefined`);
            const pageEncrypt = await timePage(page, 'encrypt', 'BitBtn1', 'plainText');
            const armour = fs.readFileSync(files[1], 'latin1').replace(/\r\n/g, '\n');
            const same = await page.evaluate(
                (expected) => {
                    window.armouredText = document.getElementById('Texto').value;
                    return window.armouredText === expected;
                },
                armour,
            );
            if (!same) throw new Error(`the page's armour of ${mib} MiB is not the tool's`);
            const pageDecrypt = await timePage(page, 'decrypt', 'BitBtn2', 'armouredText');
            if (!(await page.evaluate(() => document.getElementById('Texto').value === window.plainText)))
                throw new Error(`the page did not give the ${mib} MiB text back`);
            rows.push([mib, 'encrypt', toolEncrypt, pageEncrypt]);
            rows.push([mib, 'decrypt', toolDecrypt, pageDecrypt]);
        }
        if (browser.problems.length) throw new Error(browser.problems.join('\n'));
    } finally {
        await browser.close();
        fs.rmSync(work, { recursive: true, force: true });
    }

    const ms = (value) => value.toFixed(0).padStart(8);
    const ratio = (value) => value.toFixed(2).padStart(6);
    console.log(`fastest of ${runs} runs`);
    console.log('text    action   tool ms  page step ms  step/tool  page click ms  click/tool');
    for (const [mib, action, tool, page] of rows)
        console.log(
            `${String(mib).padStart(3)} MiB ${action.padEnd(7)} ${ms(tool)}      ${ms(page.step)}     ${ratio(page.step / tool)}` +
                `       ${ms(page.click)}      ${ratio(page.click / tool)}`,
        );
    const worst = (key) => Math.max(...rows.map(([, , tool, page]) => page[key] / tool));
    console.log(
        `target: ${target} x the tool's time; worst step/tool ${worst('step').toFixed(2)}` +
            ` (${worst('step') <= target ? 'met' : 'not met'}), worst click/tool ${worst('click').toFixed(2)}` +
            ` (${worst('click') <= target ? 'met' : 'not met'})`,
    );
}

main().catch((error) => {
    console.error(error);
    process.exit(1);
});
