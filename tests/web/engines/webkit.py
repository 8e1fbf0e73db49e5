#!/usr/bin/python3
# WebKitGTK (the WebKit engine, Debian's gir1.2-webkit2-4.1) in a GTK window
# on the X display it is given, driven by the page's tests through JSON lines:
# one command a line on stdin, one answer a line on stdout, each with the
# command's "id"; a download that has ended is told unasked, as
# {"event": "download", ...}. Keys and clicks go in as GDK events, the ones
# the window system would give, so the page sees a user's input.
#
# Commands:
#   {"op": "open", "url": U}                 load U; answers once it is loaded
#   {"op": "call", "body": B, "arg": J}      run the async function body B with
#                                            `arg` = JSON.parse(J); answers
#                                            {"value": JSON text of its result}
#   {"op": "click", "x": X, "y": Y}          the left button pressed and let go
#   {"op": "key", "key": K, "alt": bool}     a key: one character, or "Tab",
#                                            "Enter", "Escape"
#   {"op": "type", "text": T}                each character of T as a key
#   {"op": "files", "paths": [P]}            the next file picker takes P
#   {"op": "downloads", "dir": D}            downloads go to folder D
#   {"op": "size", "width": W, "height": H}  the window's (and page's) size
import json
import os
import sys

import gi

try:
    gi.require_version('Gdk', '3.0')
    gi.require_version('Gtk', '3.0')
    gi.require_version('WebKit2', '4.1')
except ValueError as missing:
    sys.exit(f'webkit.py: {missing}: install gir1.2-webkit2-4.1 (scripts/install-deps.sh)')
from gi.repository import Gdk, GLib, Gtk, WebKit2  # noqa: E402

WIDTH, HEIGHT = 798, 656

# A context of its own with nothing kept on disk: a new empty profile.
context = WebKit2.WebContext.new_ephemeral()
# What goes wrong in the page (its console's errors and warnings, an error
# not caught) is told as {"event": "problem", "text": ...}.
content = WebKit2.UserContentManager()
content.register_script_message_handler('problems')
content.add_script(WebKit2.UserScript(
    '''(() => {
        const tell = (text) => window.webkit.messageHandlers.problems.postMessage(String(text));
        for (const [level, word] of [['error', 'error'], ['warn', 'warning']]) {
            const original = console[level];
            console[level] = (...args) => {
                tell(`console ${word}: ${args.join(' ')}`);
                original.apply(console, args);
            };
        }
        window.addEventListener('error', (event) => tell(`page error: ${event.message}`));
        window.addEventListener('unhandledrejection', (event) => tell(`page error: ${event.reason}`));
    })();''',
    WebKit2.UserContentInjectedFrames.ALL_FRAMES,
    WebKit2.UserScriptInjectionTime.START,
    None,
    None,
))
view = WebKit2.WebView(web_context=context, user_content_manager=content)
settings = view.get_settings()
settings.set_enable_developer_extras(False)
# Software drawing: Xvfb has no GPU.
settings.set_hardware_acceleration_policy(WebKit2.HardwareAccelerationPolicy.NEVER)
window = Gtk.Window()
window.set_default_size(WIDTH, HEIGHT)
window.add(view)
window.show_all()

out = sys.stdout


def send(message):
    out.write(json.dumps(message) + '\n')
    out.flush()


def answer(ident, **fields):
    send({'id': ident, **fields})


content.connect(
    'script-message-received::problems',
    lambda _manager, result: send({'event': 'problem', 'text': result.get_js_value().to_string()}),
)

# ---- Input as the window system gives it ---------------------------------------

seat = Gdk.Display.get_default().get_default_seat()
keymap = Gdk.Keymap.get_for_display(Gdk.Display.get_default())

# An event made here holds its window without a reference of its own, and
# freeing it would drop the window's: every event is kept until the end.
made = []


def new_event(kind):
    event = Gdk.Event.new(kind)
    made.append(event)
    return event


def now():
    # Milliseconds, as the X server stamps events: clicks far apart in time
    # are not taken for a double click.
    return (GLib.get_monotonic_time() // 1000) & 0xFFFFFFFF


def focus_window():
    # No window manager runs on the display: the window is told it has the
    # keyboard, as a manager's focus would tell it.
    event = new_event(Gdk.EventType.FOCUS_CHANGE)
    event.focus_change.window = window.get_window()
    event.focus_change.send_event = 1
    event.focus_change.in_ = 1
    event.set_device(seat.get_keyboard())
    Gtk.main_do_event(event)
    view.grab_focus()


NAMED_KEYS = {'Tab': Gdk.KEY_Tab, 'Enter': Gdk.KEY_Return, 'Escape': Gdk.KEY_Escape}


def keyval_of(key):
    if key in NAMED_KEYS:
        return NAMED_KEYS[key]
    if key == '\n':
        return Gdk.KEY_Return
    return Gdk.unicode_to_keyval(ord(key))


def key(key_name, alt=False):
    keyval = keyval_of(key_name)
    found, entries = keymap.get_entries_for_keyval(keyval)
    state = Gdk.ModifierType.MOD1_MASK if alt else 0
    for kind in (Gdk.EventType.KEY_PRESS, Gdk.EventType.KEY_RELEASE):
        event = new_event(kind)
        event.key.window = view.get_window()
        event.key.time = now()
        event.key.state = state
        event.key.keyval = keyval
        if found and entries:
            event.key.hardware_keycode = entries[0].keycode
            event.key.group = entries[0].group
        event.set_device(seat.get_keyboard())
        Gtk.main_do_event(event)


def click(x, y):
    target = view.get_window()
    origin = target.get_origin()
    motion = new_event(Gdk.EventType.MOTION_NOTIFY)
    motion.motion.window = target
    motion.motion.time = now()
    motion.motion.x, motion.motion.y = x, y
    motion.motion.x_root, motion.motion.y_root = origin.x + x, origin.y + y
    motion.set_device(seat.get_pointer())
    Gtk.main_do_event(motion)
    for kind in (Gdk.EventType.BUTTON_PRESS, Gdk.EventType.BUTTON_RELEASE):
        event = new_event(kind)
        event.button.window = target
        event.button.time = now()
        event.button.button = 1
        event.button.x, event.button.y = x, y
        event.button.x_root, event.button.y_root = origin.x + x, origin.y + y
        if kind == Gdk.EventType.BUTTON_RELEASE:
            event.button.state = Gdk.ModifierType.BUTTON1_MASK
        event.set_device(seat.get_pointer())
        Gtk.main_do_event(event)


# ---- The file picker and downloads ---------------------------------------------

picked = []


def on_file_chooser(_view, request):
    if not picked:
        request.cancel()
    else:
        request.select_files(picked.pop(0))
    return True


view.connect('run-file-chooser', on_file_chooser)

download_dir = [None]


def on_download(_context, download):
    def destination(item, suggested):
        item.set_allow_overwrite(True)
        item.set_destination(GLib.filename_to_uri(os.path.join(download_dir[0], suggested)))
        return True

    def finished(item):
        path = GLib.filename_from_uri(item.get_destination())[0]
        send({'event': 'download', 'name': os.path.basename(path), 'path': path})

    def failed(_item, error):
        send({'event': 'download', 'error': error.message})

    download.connect('decide-destination', destination)
    download.connect('finished', finished)
    download.connect('failed', failed)


context.connect('download-started', on_download)

# ---- Commands ------------------------------------------------------------------

loading = [None]


def on_load(_view, event):
    if event == WebKit2.LoadEvent.FINISHED and loading[0] is not None:
        ident, loading[0] = loading[0], None
        answer(ident, value='null')


view.connect('load-changed', on_load)

CALL = '''const arg = JSON.parse(argText);
const result = await (%s)(arg);
return result === undefined ? 'null' : JSON.stringify(result);'''


def call(ident, body, arg):
    def done(source, result):
        try:
            value = source.call_async_javascript_function_finish(result)
            answer(ident, value=value.to_string())
        except GLib.Error as error:
            answer(ident, error=error.message)

    arguments = GLib.Variant('a{sv}', {'argText': GLib.Variant('s', arg)})
    view.call_async_javascript_function(CALL % body, -1, arguments, None, None, None, done)


def run(command):
    ident, op = command['id'], command['op']
    if op == 'open':
        loading[0] = ident
        focus_window()
        view.load_uri(command['url'])
        return
    if op == 'call':
        call(ident, command['body'], command['arg'])
        return
    if op == 'click':
        click(command['x'], command['y'])
    elif op == 'key':
        key(command['key'], command.get('alt', False))
    elif op == 'type':
        for character in command['text']:
            key(character)
    elif op == 'files':
        picked.append(command['paths'])
    elif op == 'downloads':
        download_dir[0] = command['dir']
    elif op == 'size':
        window.resize(command['width'], command['height'])
    else:
        answer(ident, error=f'unknown command {op}')
        return
    answer(ident, value='null')


def on_input(channel, condition):
    if condition & GLib.IO_IN:
        line = channel.readline()
        if line:
            try:
                run(json.loads(line))
            except Exception as error:  # the test hears of it, and goes on
                send({'id': json.loads(line).get('id'), 'error': repr(error)})
            return True
    Gtk.main_quit()
    return False


channel = GLib.IOChannel.unix_new(sys.stdin.fileno())
GLib.io_add_watch(channel, GLib.PRIORITY_DEFAULT, GLib.IO_IN | GLib.IO_HUP, on_input)
send({'event': 'ready'})
Gtk.main()
