#include "ui/Look.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

QPoint CentredOnDesktop(QSize size) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {0, 0};
    const QRect desktop = screen->virtualGeometry();
    return desktop.topLeft() + QPoint(std::max(0, (desktop.width() - size.width()) / 2),
                                      std::max(0, (desktop.height() - size.height()) / 2));
}
