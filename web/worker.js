// The page's worker. It holds the WebAssembly module (the format, the shared
// words and the memo's steps, web/Bindings.cpp) and runs each step the page
// asks for, so that the page answers while a long text is encrypted. This
// text follows the module's own in one script, which defines SigilanoModule.
//
// A request is {id, step, ...}; the answer {id, answer} or {id, failure}.
'use strict';

const modulePromise = SigilanoModule();

// The password goes into the module's memory here, in a buffer that is
// wiped as soon as the step is over, not as a string the module would copy
// and leave behind.
function withPassword(module, password, use) {
    const length = password.length;
    const address = module._malloc(Math.max(1, length) * 2);
    const first = address >> 1;
    try {
        const units = module.HEAPU16;
        for (let i = 0; i < length; ++i) units[first + i] = password.charCodeAt(i);
        return use(address, length);
    } finally {
        // Memory may have grown during the step, and with it a new view.
        module.HEAPU16.fill(0, first, first + length);
        module._free(address);
    }
}

function run(module, request) {
    switch (request.step) {
        case 'words':
            return {
                words: module.words(),
                title: module.applicationTitle(request.pageName),
            };
        case 'encrypt':
            return withPassword(module, request.password, (address, length) =>
                module.encrypt(request.memo, address, length),
            );
        case 'decrypt':
            return withPassword(module, request.password, (address, length) =>
                module.decrypt(request.memo, address, length),
            );
        case 'load':
            return module.load(request.bytes, request.memo);
        case 'save':
            return module.save(request.memo);
        case 'errorText':
            return module.errorText(request.kind, request.message);
        case 'typed':
            return module.typed(request.text);
        default:
            throw new Error(`no step "${request.step}"`);
    }
}

self.onmessage = async (event) => {
    const request = event.data;
    try {
        const answer = run(await modulePromise, request);
        const transfer = answer.bytes ? [answer.bytes.buffer] : [];
        self.postMessage({ id: request.id, answer }, transfer);
    } catch (error) {
        self.postMessage({ id: request.id, failure: String((error && error.message) || error) });
    }
};
