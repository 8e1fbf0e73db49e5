#include "ui/WindowMove.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

// Follows the pointer with the window until any mouse button is released.
// Used where the window system offers no move of its own (an X server
// without a window manager, the offscreen platform).
// Where the pointer stood at the last press of a button, which is what
// starts a move: the window follows the pointer from there.
class LastPress : public QObject {
public:
    static QPoint Place() {
        static LastPress* watcher = [] {
            auto* made = new LastPress;
            qApp->installEventFilter(made);
            return made;
        }();
        return watcher->place_;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress)
            place_ = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        return false;
    }

private:
    LastPress() : QObject(qApp), place_(QCursor::pos()) {}
    QPoint place_;
};

class PointerMove : public QObject {
public:
    explicit PointerMove(QWidget* window, QPoint pressedAt) : window_(window), last_(pressedAt) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseMove) {
            // The window moves by as much as the pointer has since the last
            // event, the first included, so that it follows the pointer
            // exactly.
            const QPoint pointer = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            if (window_) window_->move(window_->pos() + pointer - last_);
            last_ = pointer;
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease || !window_) {
            qApp->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWidget> window_;
    QPoint last_;
};

} // namespace

void StartWindowMove(QWidget* window) {
    QWindow* handle = window->windowHandle();
    if (handle && handle->startSystemMove()) return;
    new PointerMove(window, LastPress::Place());
}

void WatchPressesForMoves() {
    LastPress::Place();
}
