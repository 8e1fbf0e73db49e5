// Runs inside the module, before it starts. The WebAssembly is in the module
// itself, as base64 (SINGLE_FILE); left alone, the loader would first try to
// fetch() it from that data: address, which the page's policy forbids (and
// which would be a request). It is decoded and compiled here instead.
Module['instantiateWasm'] = function (imports, receiveInstance) {
    WebAssembly.instantiate(tryParseAsDataURI(wasmBinaryFile), imports).then(function (output) {
        receiveInstance(output['instance'], output['module']);
    }, abort);
    return {};
};
