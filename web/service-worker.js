// The service worker of the copy of the page for a web host. It keeps the
// page's own files, and only those, in one cache, and answers the page's
// address from it, so that the page opens with no network once it has been
// visited. It never caches, sees or fetches anything else: every other
// request passes it by (and the page's policy forbids them all). A new
// build names a new cache, and the old one is deleted.
//
// assemble-page.js fills in the cache's name and the files.
'use strict';
const cacheName = '{{cacheName}}';
const files = {{files}};
const page = 'index.html';

const address = (file) => new URL(file, self.registration.scope).href;
const kept = new Set(files.map(address));

self.addEventListener('install', (event) => {
    event.waitUntil(
        caches
            .open(cacheName)
            .then((cache) => cache.addAll(files))
            .then(() => self.skipWaiting()),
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

self.addEventListener('fetch', (event) => {
    const { request } = event;
    if (request.method !== 'GET') return;
    const url = new URL(request.url);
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
