// The program's windows under an X window manager that puts each window in
// a frame of its own (reparents it), as openbox does.
#pragma once

#include <QMargins>

class QWidget;

// Keeps what Qt knows of where each top-level window stands true. Qt learns
// a window's place when the window is configured, by asking the X server
// then; a window manager that moves the frame after putting the window in
// it, without telling the window (openbox under a busy start-up), leaves Qt
// believing the window stands at the frame's first place, the screen's
// corner: the first drag, the file dialogs over the main window and the
// places a screen reader is given are all off by that much. Every move of
// a frame is therefore followed here, and the window told where it now
// stands, as the window manager should have done (a synthetic
// ConfigureNotify). Does nothing on any other platform than X11.
void FollowWindowFrames();

// The frame the window manager gives `window` (a top-level about to be
// shown): left, top, right and bottom, in the window's pixels. Asked of
// the window manager before the window shows, where it can tell
// (_NET_REQUEST_FRAME_EXTENTS); no frame on other platforms, without a
// window manager, or for a frameless window.
QMargins FrameExtents(QWidget* window);
