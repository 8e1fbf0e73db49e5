/*
 * Picks where a window first appears and centres a window, frame included, on an area, using the
 * margins FrameExtents gives for the window manager's frame.
 */
#include "ui/Look.h"

#include "ui/X11Frames.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

QPoint FirstPlace(QSize size) {
    QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return {0, 0};
    screens.removeAll(primary);
    screens.prepend(primary);
    for (const QScreen* screen : screens) {
        const QRect free = screen->availableGeometry();
        if (free.width() >= size.width() && free.height() >= size.height())
            return free.topLeft() +
                   QPoint((free.width() - size.width()) / 2, (free.height() - size.height()) / 2);
    }
    // When no screen's free area holds the window, the primary screen is used. For example, a
    // width of 1000 in a free area 800 wide starting at 0 gives x = 799 + 1 - 1000 = -200, so the
    // window's right edge meets the screen's right edge.
    const QRect free = primary->availableGeometry();
    const int x = free.width() >= size.width() ? free.left() + (free.width() - size.width()) / 2
                                               : free.right() + 1 - size.width();
    const int y = free.height() >= size.height() ? free.top() + (free.height() - size.height()) / 2
                                                 : free.top();
    return {x, y};
}

void PlaceCentred(QWidget* window, const QRect& area) {
    const QMargins frame = FrameExtents(window);
    // Centring uses the outer size, the inside plus the frame margins.
    const QSize outer = window->size().grownBy(frame);
    const QPoint corner = area.topLeft() + QPoint((area.width() - outer.width()) / 2,
                                                  (area.height() - outer.height()) / 2);
    // The geometry of a top-level widget is its inside; the frame goes
    // round it.
    window->setGeometry(QRect(corner + QPoint(frame.left(), frame.top()), window->size()));
}
