// The page: the main window, the About window and the two boxes, over the
// worker that runs the memo's steps (web/worker.js). Every word the page
// shows comes from the worker, which has them from the shared words; the
// page itself only turns events into steps and answers into what the user
// sees, as a window does.
'use strict';
(() => {
    const byId = (id) => document.getElementById(id);
    const form1 = byId('Form1');
    const memo = byId('Texto');
    const password = byId('TPassword');
    const buttons = ['BitBtn1', 'BitBtn2', 'BitBtn3', 'BitBtn4', 'BitBtn5'].map(byId);
    const openDialog = byId('OpenDialog1');
    const form2 = byId('Form2');
    const informationBox = byId('InformationBox');
    const errorBox = byId('ErrorBox');

    // ---- The workers ---------------------------------------------------------

    // The workers' script is this page's own text, handed over as a blob:
    // nothing is fetched. One worker per core the browser reports (at most
    // 16), or as many as the address asks for with "?workers=N"; each has a
    // module of its own, and no memory is shared. The first runs the steps;
    // the block work of a long text is cut into one range per worker, as the
    // native programs cut it into one per thread (web/Bindings.cpp).
    const source = byId('worker-source');
    const workerAddress = URL.createObjectURL(
        new Blob([source.textContent], { type: 'text/javascript' }),
    );
    source.remove();
    const workerCount = (() => {
        const asked = Number(new URLSearchParams(location.search).get('workers'));
        if (Number.isInteger(asked) && asked >= 1) return Math.min(asked, 64);
        return Math.max(1, Math.min(navigator.hardwareConcurrency || 1, 16));
    })();
    const waiting = new Map();
    let lastRequest = 0;

    function startWorker() {
        const worker = new Worker(workerAddress);
        worker.onmessage = ({ data }) => {
            const request = waiting.get(data.id);
            waiting.delete(data.id);
            if ('failure' in data) request.reject(new Error(data.failure));
            else request.resolve(data.answer);
        };
        worker.onerror = (event) => {
            event.preventDefault();
            for (const [id, request] of waiting)
                if (request.worker === worker) {
                    waiting.delete(id);
                    request.reject(new Error(event.message));
                }
        };
        return worker;
    }
    const workers = Array.from({ length: workerCount }, startWorker);

    function askWorker(worker, step, request = {}, transfer = []) {
        return new Promise((resolve, reject) => {
            const id = ++lastRequest;
            waiting.set(id, { resolve, reject, worker });
            worker.postMessage({ id, step, ...request }, transfer);
        });
    }
    const ask = (step, request, transfer) => askWorker(workers[0], step, request, transfer);

    // Encrypt or decrypt. A long text's block work comes back as ranges
    // ("blocks"): range i of every run goes to worker i, and the first
    // worker finishes the step over what they give. Should a worker fail,
    // the first does all of the work itself.
    async function memoStep(step, text, key) {
        const answer = await ask(step, { memo: text, password: key, workers: workerCount });
        if (answer.kind !== 'blocks') return answer;
        let results = [];
        try {
            results = await Promise.all(
                answer.work.map(({ decrypt, parts }) =>
                    Promise.all(
                        parts.map((bytes, i) =>
                            askWorker(workers[i], 'blocks', { decrypt, bytes, password: key }, [bytes.buffer]).then(
                                (done) => done.bytes,
                            ),
                        ),
                    ),
                ),
            );
        } catch (error) {
            console.warn('Sigilano works on one worker:', error);
            results = [];
        }
        const transfer = results.flat().map((bytes) => bytes.buffer);
        return ask('finish', { results }, transfer);
    }

    // The page's steps, the ones its buttons take. Each gives the worker's
    // answer (see web/Bindings.cpp).
    const steps = Object.freeze({
        encrypt: (text, key) => memoStep('encrypt', text, key),
        decrypt: (text, key) => memoStep('decrypt', text, key),
        // The file's bytes are read here and handed over: WebKit's workers
        // cannot read a file the page was given ("The I/O read operation
        // failed"). The read itself is the browser's, off the page's thread.
        load: (file, text) =>
            file.arrayBuffer().then((buffer) => ask('load', { bytes: new Uint8Array(buffer), memo: text }, [buffer])),
        save: (text) => ask('save', { memo: text }),
        errorText: (kind, message) => ask('errorText', { kind, message }),
        typed: (text) => ask('typed', { text }),
    });

    // ---- The words ------------------------------------------------------------

    let words = null;
    let boxTitle = '';
    const accessKeys = new Map();

    // A caption with "&" before its access key: the key is underlined, and
    // Alt with it presses the button. "&&" stands for "&".
    function setCaption(button, caption) {
        const span = button.querySelector('.caption');
        span.textContent = '';
        let text = '';
        for (let at = 0; at < caption.length; ++at) {
            if (caption[at] !== '&' || at + 1 === caption.length) {
                text += caption[at];
                continue;
            }
            ++at;
            if (caption[at] === '&') {
                text += caption[at];
                continue;
            }
            span.append(text);
            text = '';
            const key = document.createElement('u');
            key.textContent = caption[at];
            span.append(key);
            accessKeys.set(caption[at].toLowerCase(), button);
            button.setAttribute('aria-keyshortcuts', `Alt+${caption[at].toUpperCase()}`);
        }
        span.append(text);
    }

    // The credits are two parts set apart by a run of spaces; in one column
    // each part takes a line of its own instead.
    function showCredits(text) {
        const label = byId('Label1');
        label.textContent = '';
        for (const part of text.split(/( {2,})/)) {
            const span = document.createElement('span');
            span.textContent = part;
            span.className = part.trim() ? 'credits-part' : 'credits-gap';
            label.append(span);
        }
    }

    // In the phone layout (the windows' table chooses it: layout/Windows.h)
    // the About text's paragraphs run on, for the browser to wrap; in the
    // desktop's it keeps the window's lines.
    const narrow = matchMedia('{{phone}}');
    function showAboutText() {
        if (words) byId('Memo1').value = narrow.matches ? words.aboutTextFlowing : words.aboutText;
    }
    narrow.addEventListener('change', showAboutText);

    function showWords(given, title) {
        words = given;
        boxTitle = title;
        document.title = words.windowTitle;
        byId('Label2').textContent = words.titleText;
        showCredits(words.creditsText);
        byId('GroupBox1Caption').textContent = words.passwordGroup;
        password.title = words.passwordHint;
        password.setAttribute('aria-label', words.passwordName);
        memo.title = words.memoHint;
        memo.setAttribute('aria-label', words.memoName);
        buttons.forEach((button, index) => setCaption(button, words.captions[index]));
        // "*.txt" as a file picker takes it: ".txt".
        openDialog.accept = words.fileFilterPattern.replace(/^\*/, '');

        form2.setAttribute('aria-label', words.aboutWindowTitle);
        byId('Form2Label2').textContent = words.aboutTitleText;
        byId('Form2Cerrar').setAttribute('aria-label', words.closeName);
        const aboutText = byId('Memo1');
        showAboutText();
        aboutText.setAttribute('aria-label', words.aboutTextName);
        const sample = byId('Memo2');
        sample.value = words.sampleText;
        sample.setAttribute('aria-label', words.sampleName);

        for (const box of [informationBox, errorBox])
            box.querySelector('.strip-text').textContent = boxTitle;
        informationBox.querySelector('.box-button').textContent = words.ok;
        errorBox.querySelector('.box-button').textContent = words.errorOk;
        byId('BusyText').textContent = words.busy;
        for (const [id, caption] of Object.entries(words.phoneCaptions)) byId(id).textContent = caption;
    }

    // ---- The boxes -------------------------------------------------------------

    // Shows a box until its button is pressed (or Enter or Esc); the focus
    // then goes back where it was.
    function showBox(box, text) {
        return new Promise((resolve) => {
            const focused = document.activeElement;
            box.querySelector('.box-text').textContent = text;
            box.addEventListener(
                'close',
                () => {
                    if (focused && focused.isConnected) focused.focus();
                    resolve();
                },
                { once: true },
            );
            box.showModal();
            box.querySelector('.box-button').focus();
        });
    }
    for (const box of [informationBox, errorBox])
        box.querySelector('.box-button').addEventListener('click', () => box.close());


    // ---- The steps ---------------------------------------------------------------

    let busy = false;
    let focusBefore = null;
    const veil = byId('BusyVeil');
    const busySign = byId('BusySign');

    // While a step runs the busy cursor and the busy sign show, the mouse
    // presses nothing and nothing typed, pasted or dropped reaches the memo
    // or the password field: the focus waits on the sign, which takes no
    // text, the document's selection leaves the fields (so no input method
    // writes into one either), and every key is refused. It comes back once the step's text is in the memo and
    // drawn. (Not through readOnly: the memo's style would change, and
    // restyling a long text costs seconds.)
    function setBusy(on) {
        if (on === busy) return;
        busy = on;
        veil.hidden = !on;
        form1.setAttribute('aria-busy', String(on));
        if (on) {
            focusBefore = document.activeElement;
            busySign.focus({ preventScroll: true });
            // Text from an input method or an editing command goes where the
            // document's selection is, which a field keeps after losing the
            // focus: it goes too. Each field keeps its own cursor.
            document.getSelection().removeAllRanges();
        } else {
            const back = focusBefore;
            focusBefore = null;
            const lost = document.activeElement === busySign || document.activeElement === document.body;
            if (lost && back && back.isConnected) back.focus({ preventScroll: true });
        }
    }
    for (const field of [memo, password])
        field.addEventListener('beforeinput', (event) => {
            if (busy) event.preventDefault();
        });
    for (const type of ['keydown', 'keypress', 'paste', 'drop', 'mousedown'])
        window.addEventListener(
            type,
            (event) => {
                if (!busy) return;
                event.preventDefault();
                event.stopPropagation();
            },
            true,
        );

    // Once the browser has drawn what the page has set: a task queued from
    // the next frame's callbacks runs after that frame's style, layout and
    // paint.
    const drawn = () =>
        new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));

    function showMemoText(text) {
        memo.value = text;
        memo.setSelectionRange(0, 0);
        memo.scrollTop = 0;
    }

    // ---- The memo's undo ---------------------------------------------------------

    // A decrypted or loaded text can be undone, as in the windows: Ctrl+Z
    // (Cmd+Z) in the memo brings back the text it replaced, Ctrl+Y or
    // Ctrl+Shift+Z the step's text again. The browser's own undo cannot take
    // it: a value the page sets empties the textarea's undo history, and a
    // text put in as an edit the browser can undo (execCommand's insertText)
    // took seconds for 60 KB of armour in chromium. So the page keeps that
    // one step itself, for as long as the memo holds the text the step left
    // (or, undone, the one it replaced); the user's own edits are the
    // browser's to undo. An encrypted text leaves nothing to undo: no copy
    // of the message is kept.
    let replaced = null; // {before, after, undone}

    // `before` is the memo's text as the step read it: nothing changes it
    // while the step runs.
    function setMemoText(text, undoable, before) {
        replaced = undoable ? { before, after: text, undone: false } : null;
        showMemoText(text);
    }

    // ---- The phone's own buttons, and leaving the page ---------------------------

    // After an encrypt, "Compartir" hands the armour to another app (as the
    // .txt file a save writes, where the browser can share files, or else
    // as text) and "Copiar" copies it, for as long as the memo holds it;
    // "Deshacer" undoes a decrypt or a load, as Ctrl+Z does. The layout
    // shows them on a phone only (page.css).
    const phoneBar = byId('PhoneBar');
    const shareButton = byId('Compartir');
    const copyButton = byId('Copiar');
    const undoButton = byId('Deshacer');
    let armour = null;
    // Whether the memo holds text typed since the last step that read or
    // wrote it whole (encrypt, decrypt, load or save): leaving the page
    // then asks first.
    let typedSince = false;

    function showPhoneButtons() {
        const holdsArmour = armour !== null && memo.value === armour;
        shareButton.hidden = !(holdsArmour && typeof navigator.share === 'function');
        copyButton.hidden = !holdsArmour;
        undoButton.hidden = !(replaced && !replaced.undone && memo.value === replaced.after);
        phoneBar.hidden = shareButton.hidden && copyButton.hidden && undoButton.hidden;
    }
    memo.addEventListener('input', () => {
        typedSince = true;
        showPhoneButtons();
    });
    window.addEventListener('beforeunload', (event) => {
        if (!typedSince || memo.value === '') return;
        event.preventDefault();
        event.returnValue = '';
    });

    // What a step leaves: the armour an encrypt wrote, and the memo as the
    // step read or wrote it.
    function stepDone(step, answer) {
        if (answer.kind === 'text' || answer.kind === 'unchanged') typedSince = false;
        if (answer.kind === 'text') armour = step === 'encrypt' ? answer.text : null;
        showPhoneButtons();
    }

    async function sharePhoneText() {
        const text = memo.value;
        let shared = { text };
        try {
            const saved = await steps.save(text);
            if (saved.kind === 'bytes') {
                const name = `${words.memoName}.${words.defaultExtension}`;
                const file = new File([saved.bytes], name, { type: 'text/plain' });
                if (typeof navigator.canShare === 'function' && navigator.canShare({ files: [file] }))
                    shared = { files: [file] };
            }
            await navigator.share(shared);
        } catch (error) {
            // The user closed the share sheet: nothing to say.
            if (error.name !== 'AbortError') await showBox(errorBox, error.message);
        }
    }
    shareButton.addEventListener('click', () => {
        if (!busy) sharePhoneText();
    });
    copyButton.addEventListener('click', () => {
        if (busy) return;
        navigator.clipboard.writeText(memo.value).catch((error) => showBox(errorBox, error.message));
    });
    undoButton.addEventListener('click', () => {
        if (!busy) undoStep(false);
    });

    // Undoes (or redoes) the step; false where there is none to undo or
    // redo, and the key is the browser's.
    function undoStep(redo) {
        if (!replaced || replaced.undone !== redo) return false;
        if (memo.value !== (redo ? replaced.before : replaced.after)) return false;
        showMemoText(redo ? replaced.after : replaced.before);
        replaced.undone = !redo;
        showPhoneButtons();
        return true;
    }

    memo.addEventListener('keydown', (event) => {
        if (busy || event.altKey || !(event.ctrlKey || event.metaKey)) return;
        const key = event.key.toLowerCase();
        if (key !== 'z' && key !== 'y') return;
        if (undoStep(key === 'y' || event.shiftKey)) event.preventDefault();
    });
    // The same through the browser's own menu, where it offers an undo.
    memo.addEventListener('beforeinput', (event) => {
        const redo = event.inputType === 'historyRedo';
        if (!busy && (redo || event.inputType === 'historyUndo') && undoStep(redo))
            event.preventDefault();
    });

    // ---- Text typed into the memo --------------------------------------------------

    // The memo holds no NUL, as the windows' memo: text typed, pasted or
    // dropped into it goes in up to its first NUL, by the memo's own rule
    // (the worker's "typed" step), as one edit the browser can undo, in the
    // place it was to go. Text without a NUL goes in as the browser puts it.
    memo.addEventListener('beforeinput', (event) => {
        if (busy || !event.inputType.startsWith('insert')) return;
        const text = event.data ?? (event.dataTransfer && event.dataTransfer.getData('text/plain'));
        if (!text || !text.includes('\0') || !event.cancelable) return;
        event.preventDefault();
        insertTyped(text, memo.selectionStart, memo.selectionEnd);
    });

    async function insertTyped(text, from, to) {
        setBusy(true);
        let taken;
        try {
            taken = await steps.typed(text);
        } catch (error) {
            console.error('Sigilano could not take the text:', error);
            return;
        } finally {
            setBusy(false);
        }
        memo.focus();
        memo.setSelectionRange(from, to);
        if (taken) document.execCommand('insertText', false, taken);
        else if (from !== to) document.execCommand('delete');
    }

    // ---- Running a step -------------------------------------------------------------

    // The page runs a step by the windows' rule, memo::RunStep (memo/Step.h):
    // busy from the call until the new text is in the memo, the text in
    // undoable as the step's outcome says, a refusal shown once the busy
    // state has ended, then the password field focused for a refusal of the
    // password, or else the outcome's notice shown. It cannot call that code: the step runs in the worker, whose
    // answer comes back while the page goes on (the busy state must last
    // across the wait, where the C++ runs straight through), and the worker
    // has no page to set. So the worker gives the step's outcome with its
    // flags as they are (web/Bindings.cpp) and the page only carries it out,
    // through the same four calls a window implements:
    const host = Object.freeze({
        setBusy,
        setMemoText,
        showInformation: (text) => showBox(informationBox, text),
        focusPassword: () => password.focus(),
    });

    // A press that comes while a step runs is let go. An error the step
    // raises shows in the error box, once the busy state has ended, as a
    // window's handler shows it.
    async function runStep(work, step = '') {
        if (busy) return;
        // The step is asked for first and the busy state set after it, in
        // the same task, so nothing the user does comes between the two; the
        // worker starts on the text while the page puts up the busy sign.
        const text = memo.value;
        const asked = work(text);
        host.setBusy(true);
        let answer;
        try {
            answer = await asked;
            if (answer.kind === 'text') {
                host.setMemoText(answer.text, answer.undoable, text);
                await drawn();
            }
        } catch (error) {
            // The worker's words for it, or, if the worker is gone, its own.
            answer = await steps
                .errorText(error.name || 'Error', error.message)
                .catch(() => ({ kind: 'error', text: error.message }));
        } finally {
            host.setBusy(false);
        }
        stepDone(step, answer);
        if (answer.kind === 'refused') {
            await host.showInformation(answer.text);
            if (answer.focusPassword) host.focusPassword();
        } else if (answer.kind === 'error') {
            await showBox(errorBox, answer.text);
        } else if (answer.notice) {
            await host.showInformation(answer.notice);
        }
    }

    // The name a save offers: that of the file last dropped on the memo (as
    // a window's save dialog offers it), or else the memo's own name.
    let saveName = '';

    function loadFile(file) {
        return runStep((text) => steps.load(file, text));
    }

    function download(bytes) {
        let name = saveName || `${words.memoName}.${words.defaultExtension}`;
        if (!/\.[^.]*$/.test(name)) name += `.${words.defaultExtension}`;
        const address = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
        const link = document.createElement('a');
        link.href = address;
        link.download = name;
        link.hidden = true;
        document.body.append(link);
        link.click();
        link.remove();
        // Some browsers read the blob after the click has returned.
        setTimeout(() => URL.revokeObjectURL(address), 10000);
    }

    // What each action does; each button takes the one the windows' table
    // binds it to (layout/Windows.h, written in at build time). The page has
    // no window of its own to minimise or close.
    const actionHandlers = {
        encrypt: () => runStep((text) => steps.encrypt(text, password.value), 'encrypt'),
        decrypt: () => runStep((text) => steps.decrypt(text, password.value), 'decrypt'),
        open: () => {
            if (busy) return;
            openDialog.value = '';
            openDialog.click();
        },
        save: () =>
            runStep(async (text) => {
                const answer = await steps.save(text);
                if (answer.kind !== 'bytes') return answer;
                download(answer.bytes);
                return { kind: 'unchanged' };
            }),
        about: () => {
            if (!busy) showAbout();
        },
    };
    for (const [id, action] of Object.entries(JSON.parse('{{actions}}')))
        if (actionHandlers[action]) byId(id).addEventListener('click', actionHandlers[action]);
    openDialog.addEventListener('change', () => {
        if (openDialog.files.length > 0) loadFile(openDialog.files[0]);
    });
    openDialog.addEventListener('cancel', () => showBox(informationBox, words.loadCancelled));

    // A file dropped on the memo loads; dropped text goes in as usual. A file
    // dropped anywhere else is refused, so that the browser does not leave
    // the page for it.
    const holdsFiles = (event) =>
        event.dataTransfer && Array.from(event.dataTransfer.types).includes('Files');
    for (const type of ['dragover', 'drop'])
        window.addEventListener(type, (event) => {
            if (holdsFiles(event)) event.preventDefault();
        });
    memo.addEventListener('dragover', (event) => {
        if (holdsFiles(event)) event.dataTransfer.dropEffect = busy ? 'none' : 'copy';
    });
    memo.addEventListener('drop', (event) => {
        if (!holdsFiles(event)) return;
        event.preventDefault();
        const file = event.dataTransfer.files[0];
        if (!file || busy) return;
        saveName = file.name;
        loadFile(file);
    });

    // Alt with a caption's underlined letter presses its button, as it
    // takes the focus; not while a box or the About window is open.
    document.addEventListener('keydown', (event) => {
        if (!event.altKey || event.ctrlKey || event.metaKey) return;
        if (document.querySelector('dialog[open]')) return;
        // The letter the key gives, or, where Alt changes that (macOS's
        // Option), the letter on the key.
        let letter = event.key.length === 1 ? event.key.toLowerCase() : '';
        if (!accessKeys.has(letter) && /^Key[A-Z]$/.test(event.code))
            letter = event.code.slice(3).toLowerCase();
        const button = accessKeys.get(letter);
        if (!button) return;
        event.preventDefault();
        button.focus();
        button.click();
    });

    // ---- The About window -----------------------------------------------------

    let aboutShown = false;
    let aboutFocus = null;

    // Its focus starts in the About text the first time; later showings
    // keep the control that had it. Its close picture (here a button of its
    // own) closes it, and so does Esc, as in the windows.
    function showAbout() {
        const focused = document.activeElement;
        // Showing the window focuses its first text, and so moves aboutFocus.
        const kept = aboutFocus;
        form2.addEventListener('close', () => focused && focused.focus(), { once: true });
        form2.showModal();
        const aboutText = byId('Memo1');
        if (!aboutShown) {
            aboutShown = true;
            aboutText.setSelectionRange(0, 0);
            aboutText.scrollTop = 0;
            aboutText.focus();
        } else {
            (kept || aboutText).focus();
        }
    }
    // Esc: closed as its close picture closes it (a browser may refuse a
    // second cancel of its own without a click between).
    form2.addEventListener('cancel', (event) => {
        event.preventDefault();
        form2.close();
    });
    form2.addEventListener('focusin', (event) => {
        if (event.target.tagName === 'TEXTAREA') aboutFocus = event.target;
    });
    byId('Form2Cerrar').addEventListener('click', () => form2.close());

    // ---- Start ------------------------------------------------------------------

    // The boxes' title follows the program's rule for its file's name: this
    // page's, or, at an address that names none (or a host's index.html,
    // which stands for none), the name it is built as.
    const named = decodeURIComponent(location.pathname.split('/').pop() || '');
    const pageName = named && named !== 'index.html' ? named : 'sigilano.html';
    // The address of the workers' script goes once every worker has read it.
    Promise.allSettled(workers.map((worker) => askWorker(worker, 'ready'))).then(() =>
        URL.revokeObjectURL(workerAddress),
    );
    const ready = ask('words', { pageName }).then(({ words: given, title }) => {
        showWords(given, title);
        form1.hidden = false;
        password.focus();
    });
    // What another app shared with the installed page (a mail's text or its
    // .txt attachment) goes into the memo, as text typed or a file loaded,
    // and the password field takes the focus: the service worker took it
    // and opened the page at "?share" (service-worker.js). A .txt file the
    // installed page is opened with on a desktop loads the same way.
    function takeShared() {
        const worker = navigator.serviceWorker;
        if (!new URLSearchParams(location.search).has('share') || !worker || !worker.controller) return;
        history.replaceState(null, '', location.pathname);
        worker.addEventListener(
            'message',
            async ({ data }) => {
                const shared = data && data.shared;
                if (!shared) return;
                if (shared.file) {
                    saveName = shared.file.name;
                    await loadFile(shared.file);
                } else if (shared.text) {
                    setMemoText(await steps.typed(shared.text), false);
                    showPhoneButtons();
                }
                if (!document.querySelector('dialog[open]')) password.focus();
            },
            { once: true },
        );
        worker.startMessages();
        worker.controller.postMessage('shared?');
    }
    ready.then(takeShared);
    if ('launchQueue' in window)
        window.launchQueue.setConsumer(async ({ files }) => {
            if (!files || files.length === 0) return;
            await ready;
            const file = await files[0].getFile();
            saveName = file.name;
            loadFile(file);
        });

    // Where the worker cannot start (its WebAssembly refused, say), the
    // page says so, in the words it was built with.
    ready.catch((error) => {
        console.error('Sigilano could not start:', error);
        byId('StartFailure').hidden = false;
    });

    // For the tests, which give the page's own steps the known-answer vectors
    // and count its workers.
    window.sigilano = Object.freeze({ ready, steps, workers: workerCount });
})();
