// What an engine tells of its own accord (a download that has ended), kept
// until a test takes it, or handed at once to the test already waiting.
'use strict';

function handOver() {
    const kept = [];
    const waiting = [];
    return {
        put(item) {
            const waiter = waiting.shift();
            if (waiter) waiter(item);
            else kept.push(item);
        },
        take: () => (kept.length ? Promise.resolve(kept.shift()) : new Promise((resolve) => waiting.push(resolve))),
    };
}

module.exports = { handOver };
