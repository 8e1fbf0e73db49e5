// Debian's chromium, as the other page tests run it (harness.js): controls
// found in its accessibility tree by playwright-core's role locators.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const { openPage } = require('../harness');
const { handOver } = require('./hand-over');

async function launch({ downloads }) {
    const browser = await openPage({ address: 'about:blank' });
    const { page } = browser;
    const control = (role, name) => page.getByRole(role, { name, exact: true });
    const picked = [];
    page.on('filechooser', (chooser) => {
        const files = picked.shift();
        if (files) chooser.setFiles(files).catch((error) => browser.problems.push(String(error)));
    });
    const downloadsSeen = handOver();
    page.on('download', downloadsSeen.put);
    // The function's text is run as an expression, as the other engines'
    // drivers run it: what the devtools run is not bound by the page's
    // policy, which forbids eval.
    const evaluate = (fn, arg = null) =>
        page.evaluate(`(async () => {
            const result = await (${fn})(${JSON.stringify(arg)});
            return result === undefined ? null : result;
        })()`);
    return {
        name: 'chromium',
        problems: browser.problems,
        async open(url) {
            await page.goto(url);
        },
        evaluate,
        click: (role, name) => control(role, name).click(),
        value: (role, name) => control(role, name).inputValue(),
        type: (text) => page.keyboard.type(text),
        press: (key, { alt = false } = {}) => page.keyboard.press(alt ? `Alt+${key}` : key),
        pickFile: async (file) => picked.push([file]),
        resize: (width, height) => page.setViewportSize({ width, height }),
        // Reloads the page; whether the browser asked first (the page's
        // beforeunload), which is answered "leave".
        async leave() {
            let asked = false;
            const answer = (dialog) => {
                if (dialog.type() === 'beforeunload') asked = true;
                dialog.accept().catch(() => {});
            };
            page.on('dialog', answer);
            try {
                await page.reload();
            } finally {
                page.off('dialog', answer);
            }
            return asked;
        },
        async nextDownload() {
            const download = await downloadsSeen.take();
            const file = path.join(downloads, download.suggestedFilename());
            await download.saveAs(file);
            return { name: download.suggestedFilename(), bytes: fs.readFileSync(file) };
        },
        close: () => browser.close(),
    };
}

module.exports = { launch };
