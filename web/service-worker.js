// The service worker of the copy of the page for a web host. It keeps the
// page's own files, and only those, in one cache, and answers the page's
// address from it, so that the page opens with no network once it has been
// visited. It never caches, sees or fetches anything else: every other
// request passes it by (and the page's policy forbids them all). A new
// build names a new cache, and the old one is deleted.
//
// assemble-page.js fills in the cache's name and the files, each with the
// SHA-256 of the bytes the build wrote.
'use strict';
const cacheName = '{{cacheName}}';
const files = {{files}};
const page = 'index.html';

const address = (file) => new URL(file, self.registration.scope).href;
const kept = new Set(Object.keys(files).map(address));

const hex = (bytes) => Array.from(new Uint8Array(bytes), (byte) => byte.toString(16).padStart(2, '0')).join('');

// One file as this build shipped it. It is fetched past the browser's HTTP
// cache, which may still hold an earlier build's file as fresh, and its
// bytes are checked against the build's: a host that serves anything else
// (an earlier build, half of a copy) fails the install, and the worker
// already there stays. What is kept is a response of its own, with the
// host's type and no redirection: a host that redirects index.html to the
// folder gives a redirected response, which a browser refuses to show for
// a page's address.
async function shipped(file) {
    const response = await fetch(address(file), { cache: 'reload', credentials: 'omit' });
    if (!response.ok) throw new Error(`${file}: the host answered ${response.status}`);
    const bytes = await response.arrayBuffer();
    if (hex(await crypto.subtle.digest('SHA-256', bytes)) !== files[file])
        throw new Error(`${file}: the host does not serve this build's file`);
    const headers = new Headers();
    const type = response.headers.get('content-type');
    if (type) headers.set('content-type', type);
    return new Response(bytes, { status: 200, statusText: 'OK', headers });
}

self.addEventListener('install', (event) => {
    event.waitUntil(
        (async () => {
            // Every file first, then the cache: a failed install keeps none.
            const responses = await Promise.all(
                Object.keys(files).map(async (file) => [address(file), await shipped(file)]),
            );
            const cache = await caches.open(cacheName);
            try {
                await Promise.all(responses.map(([where, response]) => cache.put(where, response)));
            } catch (error) {
                await caches.delete(cacheName);
                throw error;
            }
            await self.skipWaiting();
        })(),
    );
});

self.addEventListener('activate', (event) => {
    // The caches of earlier builds of this page; no other's.
    event.waitUntil(
        caches
            .keys()
            .then((names) =>
                Promise.all(
                    names
                        .filter((name) => name.startsWith('sigilano-') && name !== cacheName)
                        .map((name) => caches.delete(name)),
                ),
            )
            .then(() => self.clients.claim()),
    );
});

// What another app shares with the page (the manifest's share_target): the
// browser posts it to the folder's address with "?share", and shows what
// this answers, the page at that address, which then asks for it
// (page.js). It is held in this worker's memory only until then, or a
// minute at most, and never cached.
let shared = null;
let handedOver = () => {};

function receiveShare(event) {
    event.waitUntil(
        new Promise((resolve) => {
            handedOver = resolve;
            setTimeout(resolve, 60000);
        }).then(() => {
            shared = null;
        }),
    );
    return event.request.formData().then((form) => {
        // A form's file field that was left empty gives a file without a name.
        const file = form.getAll('file').find((value) => typeof value === 'object' && value.name !== '') || null;
        const text = ['text', 'url', 'title'].map((name) => form.get(name)).find((value) => typeof value === 'string' && value !== '');
        shared = { file, text: text || '' };
        return Response.redirect(address('./?share'), 303);
    });
}

self.addEventListener('message', (event) => {
    if (event.data !== 'shared?') return;
    event.source.postMessage({ shared });
    shared = null;
    handedOver();
});

self.addEventListener('fetch', (event) => {
    const { request } = event;
    const url = new URL(request.url);
    if (request.method === 'POST' && url.origin + url.pathname === self.registration.scope && url.searchParams.has('share'))
        return event.respondWith(receiveShare(event));
    if (request.method !== 'GET') return;
    url.search = '';
    url.hash = '';
    // The folder's own address is the page.
    const wanted = url.href === self.registration.scope ? address(page) : url.href;
    if (!kept.has(wanted)) return;
    event.respondWith(
        caches
            .open(cacheName)
            .then((cache) => cache.match(wanted))
            .then((cached) => cached || fetch(request)),
    );
});
