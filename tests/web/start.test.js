// Where the page cannot start it says so, in the words it was built with
// (SIGILANO_PAGE_WORDS, written by page-words), naming the browsers it
// needs: with JavaScript off, and under a policy that forbids compiling its
// WebAssembly (what a browser without 'wasm-unsafe-eval' gives it). The
// window stays hidden in both.
'use strict';
const assert = require('node:assert/strict');
const fs = require('node:fs');
const { test } = require('node:test');
const { openPage, pageAddress, pagePath } = require('./harness');

if (!process.env.SIGILANO_PAGE_WORDS) throw new Error('SIGILANO_PAGE_WORDS is not set (see tests/web/CMakeLists.txt)');
const words = Object.fromEntries(
    fs
        .readFileSync(process.env.SIGILANO_PAGE_WORDS, 'utf8')
        .split('\n')
        .filter((line) => line)
        .map((line) => line.split('\t')),
);
const browsers = /Chrome o Edge 97, Firefox 102, Safari 16 o posteriores/;

// The page's texts as a reader sees them, one a line.
const lines = (text) => text.trim().split(/\n+/);
const shownText = async (page) => lines(await page.locator('body').innerText());

test('with JavaScript off the page says it needs it, and which browsers', async () => {
    const browser = await openPage({ address: pageAddress, javaScript: false });
    try {
        const { page } = browser;
        await page.goto(pageAddress);
        assert.deepEqual(await shownText(page), [words.noScript, words.needs]);
        assert.match(words.needs, browsers);
        assert.equal(await page.locator('#Form1').isVisible(), false);
    } finally {
        await browser.close();
    }
});

test('where its WebAssembly may not be compiled the page says it cannot start, and which browsers it needs', async () => {
    const address = 'http://sigilano.test/sigilano.html';
    const html = fs.readFileSync(pagePath, 'utf8');
    const refusing = html.replace(" 'wasm-unsafe-eval'", '');
    assert.notEqual(refusing, html);
    const browser = await openPage({ address });
    try {
        const { page, context } = browser;
        await context.route('**/*', (route) =>
            route.request().url() === address
                ? route.fulfill({ contentType: 'text/html; charset=utf-8', body: refusing })
                : route.abort(),
        );
        await page.goto(address);
        const alert = page.getByRole('alert');
        await alert.waitFor({ state: 'visible' });
        assert.deepEqual(lines(await alert.innerText()), [
            words.cannotStart,
            words.needs,
        ]);
        assert.deepEqual(await shownText(page), [words.cannotStart, words.needs]);
        assert.equal(await page.locator('#Form1').isVisible(), false);
        // The console has the browser's own reason.
        assert.ok(
            browser.problems.some((problem) => problem.includes('could not start')),
            JSON.stringify(browser.problems),
        );
    } finally {
        await browser.close();
    }
});
