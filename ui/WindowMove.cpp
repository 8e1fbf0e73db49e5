#include "ui/WindowMove.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

// Where the pointer stood at the last press of a button, which is what
// starts a move: the window follows the pointer from there. And which
// button that was.
class LastPress : public QObject {
public:
    static const LastPress& Get() {
        static LastPress* watcher = [] {
            auto* made = new LastPress;
            qApp->installEventFilter(made);
            return made;
        }();
        return *watcher;
    }
    QPoint Place() const { return place_; }
    Qt::MouseButton Button() const { return button_; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* press = static_cast<QMouseEvent*>(event);
            place_ = press->globalPosition().toPoint();
            button_ = press->button();
        }
        return false;
    }

private:
    LastPress() : QObject(qApp), place_(QCursor::pos()) {}
    QPoint place_;
    Qt::MouseButton button_ = Qt::LeftButton;
};

// Follows the pointer with the window until any mouse button is released.
// Used where the window system offers no move of its own (an X server
// without a window manager, the offscreen platform), and for a move started
// by another button than the left one.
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
    const LastPress& press = LastPress::Get();
    // Qt asks the window manager for a move held by the left button (X11's
    // first): started by another, it would go on after that button is let
    // go, until the next left click.
    QWindow* handle = window->windowHandle();
    if (press.Button() == Qt::LeftButton && handle && handle->startSystemMove()) return;
    new PointerMove(window, press.Place());
}

void WatchPressesForMoves() {
    LastPress::Get();
}
