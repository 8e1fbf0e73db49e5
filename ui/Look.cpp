#include "ui/Look.h"

#include "ui/X11Frames.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

QPoint CentredOnDesktop(QSize size) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {0, 0};
    const QRect desktop = screen->virtualGeometry();
    return desktop.topLeft() + QPoint(std::max(0, (desktop.width() - size.width()) / 2),
                                      std::max(0, (desktop.height() - size.height()) / 2));
}

void PlaceCentred(QWidget* window, const QRect& area) {
    const QMargins frame = FrameExtents(window);
    const QSize outer = window->size().grownBy(frame);
    const QPoint corner = area.topLeft() + QPoint((area.width() - outer.width()) / 2,
                                                  (area.height() - outer.height()) / 2);
    // The geometry of a top-level widget is its inside; the frame goes
    // round it.
    window->setGeometry(QRect(corner + QPoint(frame.left(), frame.top()), window->size()));
}
