// The page's worker. It holds the WebAssembly module (the format, the shared
// words and the memo's steps, web/Bindings.cpp) and runs each step the page
// asks for, so that the page answers while a long text is encrypted. This
// text follows the module's own in one script, which defines SigilanoModule.
// The page starts one per core: the first runs the steps, and every one
// takes its range of a long text's blocks ("blocks").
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

// An encrypt or decrypt whose block work went to the workers runs again
// over their results ("finish"), on the text the module holds from its
// first run, under the same password.
let heldPassword = null;

function memoStep(module, { step, memo, password, workers = 1 }) {
    const answer = withPassword(module, password, (address, length) =>
        module[step](memo, address, length, workers),
    );
    heldPassword = answer.kind === 'blocks' ? password : null;
    return answer;
}

// The workers' results, run by run, each part after part, into the module's
// memory, which then holds them for the step.
function finish(module, results) {
    const password = heldPassword;
    heldPassword = null;
    if (password === null) throw new Error('no step waits for its blocks');
    results.forEach((parts, run) => {
        const bytes = parts.reduce((sum, part) => sum + part.length, 0);
        const address = module._malloc(Math.max(1, bytes));
        let at = address;
        for (const part of parts) {
            module.HEAPU8.set(part, at);
            at += part.length;
        }
        module.takeBlocks(run, address, bytes);
    });
    return withPassword(module, password, (address, length) => module.finish(address, length));
}

function run(module, request) {
    switch (request.step) {
        case 'ready':
            return true;
        case 'words':
            return {
                words: module.words(),
                title: module.applicationTitle(request.pageName),
            };
        case 'encrypt':
        case 'decrypt':
            return memoStep(module, request);
        case 'finish':
            return finish(module, request.results);
        case 'blocks':
            return {
                bytes: withPassword(module, request.password, (address, length) =>
                    module.blocks(request.decrypt, request.bytes, address, length),
                ),
            };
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
        const answer = await run(await modulePromise, request);
        const transfer = answer.bytes ? [answer.bytes.buffer] : [];
        if (answer.kind === 'blocks')
            for (const { parts } of answer.work) transfer.push(...parts.map((part) => part.buffer));
        self.postMessage({ id: request.id, answer }, transfer);
    } catch (error) {
        self.postMessage({ id: request.id, failure: String((error && error.message) || error) });
    }
};
