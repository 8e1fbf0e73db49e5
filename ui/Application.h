// The application as a whole: its title and icon, the event dispatch that
// catches what escapes a handler, and the two boxes through which the
// program speaks outside its own windows.
#pragma once

#include <QApplication>
#include <QString>

#include <functional>
#include <string_view>

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);

    // The title every box shows (words::kBoxTitle).
    const QString& Title() const { return title_; }

    // Catches an error that escapes the handling of any event outside a
    // window's own dispatch and shows it in the error box.
    bool notify(QObject* receiver, QEvent* event) override;

private:
    QString title_;
};

TApplication* Application();

// The shared words (words/Words.h, UTF-8) as Qt's text: the one place the
// window converts them.
inline QString Say(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The error box: caption the application title, the error icon, one
// "Aceptar" button that Enter and Esc also press, the message as
// words::ErrorBoxText gives it.
// Modal; the focus returns where it was once it is closed.
void ShowErrorBox(const QString& kind, const QString& message);

// The information box: caption the application title, no icon, the text
// wrapped, one "Aceptar" button that Enter and Esc also press. Modal and centred
// on the screen; returns once it is closed.
void ShowInformationBox(const QString& text);

// The busy cursor over every window of the program, on, or off again. A
// box opened meanwhile shows the usual pointer.
void SetBusyCursor(bool busy);

// Runs one event handler the way a window dispatches events: an error that
// leaves it is shown in the error box, and the program goes on.
void Dispatch(const std::function<void()>& handler);

// Connects `signal` of `sender` to `handler` of `window` through Dispatch.
template <typename Sender, typename Signal, typename Window>
void OnEvent(Sender* sender, Signal signal, Window* window, void (Window::*handler)()) {
    QObject::connect(sender, signal, window,
                     [window, handler] { Dispatch([window, handler] { (window->*handler)(); }); });
}
