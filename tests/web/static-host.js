// A small static web host on 127.0.0.1 for the host copy's tests: one
// folder's files under /cifrado/, the folder's own address answered as its
// index.html; each test starts it and stops it itself.
//
//   const host = await startHost(folderOnDisk);
//   host.address          http://127.0.0.1:PORT/cifrado/
//   host.dir = other      serve another folder from now on (another build)
//   host.headers = {...}  more headers on every file it serves
//   host.redirectIndex    answer .../index.html with a 308 to the folder
//   host.down             drop every connection, as a host that is gone
//   host.paths            every path asked for, in order
//   await host.stop()
'use strict';
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');

const folder = '/cifrado/';
const files = ['index.html', 'manifest.webmanifest', 'service-worker.js', 'icon-192.png', 'icon-512.png',
    'icon-maskable-512.png', 'apple-touch-icon.png'];
const types = {
    '.html': 'text/html; charset=utf-8',
    '.webmanifest': 'application/manifest+json',
    '.js': 'text/javascript',
    '.png': 'image/png',
};

async function startHost(dir) {
    const host = { dir, headers: {}, redirectIndex: false, down: false, paths: [], folder, files };
    const server = http.createServer((request, response) => {
        const wanted = new URL(request.url, 'http://host').pathname;
        host.paths.push(wanted);
        if (host.down) return request.socket.destroy();
        if (host.redirectIndex && wanted === `${folder}index.html`) {
            response.writeHead(308, { location: folder }).end();
            return;
        }
        const file = wanted === folder ? 'index.html' : wanted.slice(folder.length);
        if (!wanted.startsWith(folder) || !files.includes(file)) {
            response.writeHead(404).end();
            return;
        }
        response.writeHead(200, { 'content-type': types[path.extname(file)], ...host.headers });
        response.end(fs.readFileSync(path.join(host.dir, file)));
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    host.address = `http://127.0.0.1:${server.address().port}${folder}`;
    host.stop = () =>
        new Promise((resolve) => {
            server.closeAllConnections();
            server.close(resolve);
        });
    return host;
}

module.exports = { files, folder, startHost };
