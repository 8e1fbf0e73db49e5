// Waits, through any engine's driver, until `check(arg)` run in the page
// gives a true value, which it gives back; fails naming `what` after
// `seconds`. A check that throws (the page is between two documents) is
// tried again.
'use strict';
const assert = require('node:assert/strict');

async function waitInPage(driver, check, arg, what, seconds = 120) {
    const end = Date.now() + seconds * 1000;
    for (;;) {
        const value = await driver.evaluate(check, arg).catch(() => null);
        if (value) return value;
        if (Date.now() > end) assert.fail(`${driver.name}: still waiting after ${seconds} s for ${what}`);
        await new Promise((resolve) => setTimeout(resolve, 50));
    }
}

module.exports = { waitInPage };
