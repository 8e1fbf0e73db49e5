#include "ui/WindowMove.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

// Follows the pointer with the window until any mouse button is released.
// Used where the window system offers no move of its own (an X server
// without a window manager, the offscreen platform).
class PointerMove : public QObject {
public:
    explicit PointerMove(QWidget* window) : window_(window) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseMove) {
            // The window moves by as much as the pointer has since the last
            // event; the first one only marks where the pointer is.
            const QPoint pointer = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            if (window_ && anchored_) window_->move(window_->pos() + pointer - last_);
            last_ = pointer;
            anchored_ = true;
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
    bool anchored_ = false;
};

} // namespace

void StartWindowMove(QWidget* window) {
    QWindow* handle = window->windowHandle();
    if (handle && handle->startSystemMove()) return;
    new PointerMove(window);
}
