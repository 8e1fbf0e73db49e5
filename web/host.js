// The copy of the page for a web host: its service worker keeps the page's
// own files, so that the page opens with no network once it has been
// visited (service-worker.js).
'use strict';
if ('serviceWorker' in navigator)
    navigator.serviceWorker
        .register('service-worker.js', { updateViaCache: 'none' })
        .catch((error) => console.error('Sigilano cannot keep its files for offline use:', error));
