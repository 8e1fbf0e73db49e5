// The web page's clicks against the browser's own text field, on the same
// text on the same machine, in one run. For each size a click (encrypt,
// decrypt, load) is timed from the press until the page answers again: its
// busy state over, then the next frame drawn and a task of the page run.
// Beside it, the floor: a bare textarea with the memo's computed style, in
// the memo's place, holding what the memo held before the click, takes the
// click's new text, timed until it is drawn and a task has run. No page can
// be faster than its text field; the target is every click within 1.2 times
// the floor. The Linux tool's whole command on the same text is shown too.
// Each figure is the fastest of seven runs below 16 MiB, of two from there
// up (SIGILANO_BENCH_RUNS sets it); a click and its floor are run in turn.
// On a quiet machine the same layout of 1 MiB still takes anything from
// 350 to 1,000 ms from one run to the next, which the fastest of three did
// not settle. Started by bench/web-speed.sh.
//
//   node bench/web-speed.js PAGE.html SIGILANO-CLI [SIZE ...]   (default 64K 1M 16M)
'use strict';
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const [pagePath, cli, ...sizes] = process.argv.slice(2);
if (!cli) {
    console.error('usage: web-speed.js PAGE.html SIGILANO-CLI [SIZE ...]   (64K, 1M, 16M, ...)');
    process.exit(2);
}
process.env.SIGILANO_PAGE = path.resolve(pagePath);
const { controls, openPage, pageAddress } = require('../tests/web/harness');

const target = 1.2;
const password = 'clave secreta';

function parseSize(size) {
    const match = /^(\d+)([KM])$/i.exec(size);
    if (!match) throw new Error(`a size is a number of KiB or MiB: 64K, 16M (not "${size}")`);
    return Number(match[1]) << (match[2].toUpperCase() === 'K' ? 10 : 20);
}

function runsFor(bytes) {
    if (process.env.SIGILANO_BENCH_RUNS) return Number(process.env.SIGILANO_BENCH_RUNS);
    return bytes < 16 << 20 ? 7 : 2;
}

const label = (bytes) => (bytes < 1 << 20 ? `${bytes >> 10} KiB` : `${bytes >> 20} MiB`);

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

function timeTool(command, input, output, passwordFile, runs) {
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

// In the page: helpers the timed functions below share.
function pageHelpers() {
    // The next frame drawn, and a task of the page run after it.
    window.answered = () =>
        new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
    // The armour's file as the tool writes it: CR LF lines.
    window.armourFile = () => {
        const text = window.armouredText.replace(/\n/g, '\r\n');
        const bytes = new Uint8Array(text.length);
        for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
        return new File([bytes], 'mensaje.txt');
    };
}

// One click with the memo holding window[before]: the time until the page
// has ended its busy state and run a task, in ms.
async function clickOnce({ action, before }) {
    const memo = document.getElementById('Texto');
    const window1 = document.getElementById('Form1');
    memo.value = window[before];
    const file = action === 'load' ? window.armourFile() : null;
    await window.answered();
    await window.answered();
    return new Promise((resolve) => {
        let start = 0;
        const observer = new MutationObserver(() => {
            if (window1.getAttribute('aria-busy') !== 'false') return;
            observer.disconnect();
            window.answered().then(() => resolve(performance.now() - start));
        });
        observer.observe(window1, { attributes: true, attributeFilter: ['aria-busy'] });
        start = performance.now();
        if (action === 'load') {
            // As the file picker leaves it, once a file is chosen.
            const picker = document.getElementById('OpenDialog1');
            const chosen = new DataTransfer();
            chosen.items.add(file);
            picker.files = chosen.files;
            picker.dispatchEvent(new Event('change'));
        } else {
            document.getElementById(action === 'encrypt' ? 'BitBtn1' : 'BitBtn2').click();
        }
    });
}

// The floor: a bare textarea styled and placed as the memo, holding
// window[before], takes window[after]; the time until it is drawn and a
// task has run, in ms.
async function floorOnce({ before, after }) {
    const memo = document.getElementById('Texto');
    const style = getComputedStyle(memo);
    const box = memo.getBoundingClientRect();
    const bare = document.createElement('textarea');
    for (const name of style) bare.style.setProperty(name, style.getPropertyValue(name));
    Object.assign(bare.style, {
        position: 'fixed',
        left: `${box.left}px`,
        top: `${box.top}px`,
        margin: '0',
        zIndex: '10',
    });
    bare.spellcheck = false;
    document.body.append(bare);
    bare.value = window[before];
    await window.answered();
    await window.answered();
    const start = performance.now();
    bare.value = window[after];
    await window.answered();
    const ms = performance.now() - start;
    bare.remove();
    await window.answered();
    return ms;
}

async function main() {
    const byteSizes = (sizes.length ? sizes : ['64K', '1M', '16M']).map(parseSize);
    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'sigilano-web-speed-'));
    // SIGILANO_WORKERS=N gives the page N workers instead of one per core.
    const workerCount = process.env.SIGILANO_WORKERS;
    const browser = await openPage({
        viewport: { width: 798, height: 656 },
        address: workerCount ? `${pageAddress}?workers=${workerCount}` : undefined,
    });
    if (workerCount) await browser.open();
    const rows = [];
    let workers = 1;
    try {
        const { page } = browser;
        await page.evaluate(pageHelpers);
        workers = await page.evaluate(() => window.sigilano.workers || 1);
        await controls(page).password.fill(password);
        const passwordFile = path.join(work, 'password');
        fs.writeFileSync(passwordFile, `${password}\n`);
        for (const bytes of byteSizes) {
            const runs = runsFor(bytes);
            const text = sampleText(bytes);
            const files = ['text', 'armoured', 'back'].map((name) => path.join(work, name));
            fs.writeFileSync(files[0], text);
            const toolEncrypt = timeTool('encrypt', files[0], files[1], passwordFile, runs);
            const toolDecrypt = timeTool('decrypt', files[1], files[2], passwordFile, runs);
            if (!fs.readFileSync(files[2]).equals(fs.readFileSync(files[0])))
                throw new Error('the tool did not give the text back');

            // The text made again in the page, not sent over; the tool's
            // armour as the memo holds it, which the page's must equal, or the
            // race is not fair.
            await page.evaluate(`window.plainText = (${sampleText})(${bytes}); undefined`);
            await page.evaluate((armour) => {
                window.armouredText = armour;
            }, fs.readFileSync(files[1], 'latin1').replace(/\r\n/g, '\n'));
            // Each click, and what the memo must hold after it.
            const actions = [
                ['encrypt', 'plainText', 'armouredText'],
                ['decrypt', 'armouredText', 'plainText'],
                ['load', 'plainText', 'armouredText'],
            ];
            const clicks = {};
            const floors = {};
            // A click and its floor in turn, run after run: what the browser
            // has kept from laying out a text (its shaped words, say) helps
            // both alike.
            for (let run = 0; run < runs; ++run)
                for (const [action, before, after] of actions) {
                    const ms = await page.evaluate(clickOnce, { action, before });
                    const held = await page.evaluate(
                        (after) => document.getElementById('Texto').value === window[after],
                        after,
                    );
                    if (!held) throw new Error(`the page's ${action} of ${label(bytes)} did not give the tool's text`);
                    clicks[action] = Math.min(clicks[action] ?? Infinity, ms);
                    const floor = await page.evaluate(floorOnce, { before, after });
                    floors[action] = Math.min(floors[action] ?? Infinity, floor);
                }
            const { encrypt, decrypt, load } = clicks;
            rows.push([bytes, 'encrypt', toolEncrypt, encrypt, floors.encrypt, runs]);
            rows.push([bytes, 'decrypt', toolDecrypt, decrypt, floors.decrypt, runs]);
            rows.push([bytes, 'load', null, load, floors.load, runs]);
        }
        if (browser.problems.length) throw new Error(browser.problems.join('\n'));
    } finally {
        await browser.close();
        fs.rmSync(work, { recursive: true, force: true });
    }

    const ms = (value) => (value === null ? '-' : value.toFixed(0)).padStart(8);
    console.log(`chromium, ${workers} worker(s); the fastest of the runs shown`);
    console.log('text     action  runs   tool ms  click ms  floor ms  click/floor');
    for (const [bytes, action, tool, click, floor, runs] of rows)
        console.log(
            `${label(bytes).padStart(7)}  ${action.padEnd(7)} ${String(runs).padStart(4)}  ${ms(tool)}  ${ms(click)}  ${ms(floor)}` +
                `  ${(click / floor).toFixed(2).padStart(11)}`,
        );
    const worst = Math.max(...rows.map(([, , , click, floor]) => click / floor));
    console.log(`target: every click within ${target} x the floor; worst ${worst.toFixed(2)} (${worst <= target ? 'met' : 'not met'})`);
}

main().catch((error) => {
    console.error(error);
    process.exit(1);
});
