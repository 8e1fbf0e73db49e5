// Where one click of the web page goes: chromium's own trace of its threads
// (the page's, the workers', the compositor's) during an encrypt or decrypt
// of SIZE, or during the floor's bare textarea taking the armour, as
// bench/web-speed.js times them. Prints the click's time, then every task
// and layout step over 5 ms on the page's thread and the workers' in the
// order they began (ms from the first, and how long each took).
//
//   node bench/web-trace.js PAGE.html [SIZE] [encrypt|decrypt|floor]   (default 1M encrypt)
//
// SIGILANO_REDUCED_MOTION=1 runs it with prefers-reduced-motion emulated,
// so that the busy sign's wheel stands still; SIGILANO_TRACE_MIN_US=300
// shows the steps over 0.3 ms instead of 5. Started by bench/web-trace.sh.
'use strict';
const path = require('node:path');

const [pagePath, size = '1M', action = 'encrypt'] = process.argv.slice(2);
if (!pagePath || !['encrypt', 'decrypt', 'floor'].includes(action)) {
    console.error('usage: web-trace.js PAGE.html [SIZE] [encrypt|decrypt|floor]');
    process.exit(2);
}
process.env.SIGILANO_PAGE = path.resolve(pagePath);
const { controls, openPage } = require('../tests/web/harness');

const match = /^(\d+)([KM])$/i.exec(size);
if (!match) throw new Error(`a size is a number of KiB or MiB: 64K, 16M (not "${size}")`);
const bytes = Number(match[1]) << (match[2].toUpperCase() === 'K' ? 10 : 20);

// The steps shown: the tasks that carry the page's and the workers' work,
// and the browser's steps of drawing a page.
const shown = new Set(['HandlePostMessage', 'EventDispatch', 'UpdateLayoutTree', 'Layout', 'Paint',
    'FireAnimationFrame', 'MajorGC', 'MinorGC']);

async function main() {
    const browser = await openPage({ viewport: { width: 798, height: 656 } });
    const { page } = browser;
    try {
        if (process.env.SIGILANO_REDUCED_MOTION === '1') await page.emulateMedia({ reducedMotion: 'reduce' });
        await controls(page).password.fill('clave secreta');
        // The text, then its armour from the page itself.
        await page.evaluate((n) => {
            const line = 'mañana el café de la esquina información segura niño a las ocho sí\n';
            window.plainText = line.repeat(Math.ceil(n / line.length)).slice(0, n);
            document.getElementById('Texto').value = window.plainText;
        }, bytes);
        if (action !== 'encrypt') {
            await page.click('#BitBtn1');
            await page.waitForFunction(
                () =>
                    document.getElementById('Form1').getAttribute('aria-busy') === 'false' &&
                    document.getElementById('Texto').value !== window.plainText,
                null,
                { timeout: 0 },
            );
            await page.evaluate(() => {
                window.armour = document.getElementById('Texto').value;
            });
        }

        const cdp = await browser.context.newCDPSession(page);
        const events = [];
        cdp.on('Tracing.dataCollected', ({ value }) => events.push(...value));
        const complete = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
        await cdp.send('Tracing.start', {
            categories: 'devtools.timeline,disabled-by-default-devtools.timeline,v8.execute,blink,toplevel',
            transferMode: 'ReportEvents',
        });
        const ms = await page.evaluate(async (action) => {
            const memo = document.getElementById('Texto');
            const answered = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
            if (action === 'floor') {
                const style = getComputedStyle(memo);
                const box = memo.getBoundingClientRect();
                const bare = document.createElement('textarea');
                for (const name of style) bare.style.setProperty(name, style.getPropertyValue(name));
                Object.assign(bare.style, { position: 'fixed', left: `${box.left}px`, top: `${box.top}px`, margin: '0', zIndex: '10' });
                bare.spellcheck = false;
                document.body.append(bare);
                bare.value = window.plainText;
                await answered();
                await answered();
                const start = performance.now();
                bare.value = window.armour;
                await answered();
                return performance.now() - start;
            }
            memo.value = action === 'encrypt' ? window.plainText : window.armour;
            await answered();
            await answered();
            const window1 = document.getElementById('Form1');
            return new Promise((resolve) => {
                const start = performance.now();
                const observer = new MutationObserver(() => {
                    if (window1.getAttribute('aria-busy') !== 'false') return;
                    observer.disconnect();
                    answered().then(() => resolve(performance.now() - start));
                });
                observer.observe(window1, { attributes: true, attributeFilter: ['aria-busy'] });
                document.getElementById(action === 'encrypt' ? 'BitBtn1' : 'BitBtn2').click();
            });
        }, action);
        await cdp.send('Tracing.end');
        await complete;

        const threads = new Map();
        for (const event of events)
            if (event.ph === 'M' && event.name === 'thread_name') threads.set(`${event.pid}:${event.tid}`, event.args.name);
        const steps = events
            .filter((event) => event.ph === 'X' && event.dur > Number(process.env.SIGILANO_TRACE_MIN_US || 5000) && shown.has(event.name))
            .map((event) => ({ ...event, thread: threads.get(`${event.pid}:${event.tid}`) || '' }))
            .filter(({ thread }) => thread === 'CrRendererMain' || thread.startsWith('DedicatedWorker'))
            .sort((a, b) => a.ts - b.ts);
        const first = steps.length ? steps[0].ts : 0;
        console.log(`${action} of ${size}: ${ms.toFixed(0)} ms${process.env.SIGILANO_REDUCED_MOTION === '1' ? ' (reduced motion)' : ''}`);
        console.log('  from ms   took ms  thread                      step');
        for (const step of steps)
            console.log(
                `${((step.ts - first) / 1000).toFixed(0).padStart(9)} ${(step.dur / 1000).toFixed(0).padStart(9)}  ` +
                    `${`${step.thread} ${step.tid}`.padEnd(27)} ${step.name}`,
            );
    } finally {
        await browser.close();
    }
}

main().catch((error) => {
    console.error(error);
    process.exit(1);
});
