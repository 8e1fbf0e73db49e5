#include "ui/Application.h"

#include "errors/Escaped.h"
#include "ui/Controls.h"
#include "ui/Look.h"
#include "ui/WindowMove.h"
#include "ui/X11Frames.h"
#include "words/Words.h"

#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTranslator>

namespace {

// The window the user was working in. With no window manager, a window that
// has just closed (a file dialog) leaves no window active, and the one on
// top of the modal stack, or else the visible main window, stands in.
QWidget* WorkingWindow() {
    if (QWidget* active = QApplication::activeWindow()) return active;
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowType() != Qt::Popup &&
            window->windowType() != Qt::ToolTip)
            return window;
    return nullptr;
}

// While a box is open: the usual pointer, even during long work. Once it is
// closed: the window that was active before is active again, and the control
// that had the keyboard focus in it has it again.
class BoxGuard {
public:
    BoxGuard() : window_(WorkingWindow()) {
        if (window_) focus_ = window_->focusWidget();
        if (QGuiApplication::overrideCursor()) {
            QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
            pointer_ = true;
        }
    }
    ~BoxGuard() {
        if (pointer_) QGuiApplication::restoreOverrideCursor();
        if (window_) window_->activateWindow();
        if (focus_) focus_->setFocus(Qt::OtherFocusReason);
    }
    BoxGuard(const BoxGuard&) = delete;
    BoxGuard& operator=(const BoxGuard&) = delete;

private:
    QPointer<QWidget> window_;
    QPointer<QWidget> focus_;
    bool pointer_ = false;
};

// A message box centred on its screen with its frame. Qt places a box
// without an owner as if it had a frame of 10 x 40 pixels (it guesses one
// when the program's windows have none), and sizes it only as it is shown.
class CentredBox : public QMessageBox {
public:
    CentredBox(Icon icon, const QString& title, const QString& text, StandardButtons buttons)
        : QMessageBox(icon, title, text, buttons) {}

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        PlaceCentred(this, screen()->geometry());
    }
};

// Called in a handler of the error that left an event handler.
void ReportEscaped() {
    const sigilano::EscapedError error = sigilano::CatchEscaped(std::current_exception());
    ShowErrorBox(QString::fromStdString(error.kind), QString::fromLocal8Bit(error.message));
}

} // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // The program keeps no settings, but Qt's file dialog reads and writes
    // its history and last folder in the user's QtProject.conf, shared by
    // every Qt program. Qt's settings files are put under a path that can
    // never be a folder: nothing is read from or written to one.
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope, QStringLiteral("/dev/null"));

    title_ = Say(words::kBoxTitle);
    setApplicationName(QStringLiteral("sigilano"));
    setApplicationVersion(QStringLiteral(SIGILANO_VERSION));
    // Lets the desktop (Wayland shells above all) match the windows to the
    // installed desktop entry and its icon.
    setDesktopFileName(QStringLiteral("com.example.Sigilano"));

    InstallControlAccessibility();
    FollowWindowFrames();
    WatchPressesForMoves();

    const QIcon icon(kIconResource);
    if (!icon.isNull()) setWindowIcon(icon); // else the desktop's default icon

    // The windows ask for the families they were designed with; Linux has
    // neither, so close relatives stand in. The About text was laid out in
    // lines for a small narrow face: the narrow one keeps them unwrapped.
    QFont::insertSubstitutions(QStringLiteral("Tahoma"), {QStringLiteral("DejaVu Sans Condensed"),
                                                          QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans Narrow"),
                                QStringLiteral("DejaVu Sans Condensed"),
                                QStringLiteral("DejaVu Sans")});

    // The program speaks Spanish in every locale, numbers and dates as
    // much as words: what Qt writes in the default locale follows.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));

    // Qt's own dialogs (the file dialogs, the error box's button) in Spanish.
    auto* translator = new QTranslator(this);
    if (translator->load(QStringLiteral("qtbase_es"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(translator);
}

TApplication* Application() {
    return static_cast<TApplication*>(QCoreApplication::instance());
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ReportEscaped();
        return true;
    }
}

namespace {

// A box with the program's title and its one button, "Aceptar", which Enter
// and Esc press too; until the user closes it.
void ShowBox(QMessageBox::Icon icon, const QString& name, const QString& text,
             const QString& kind = {}) {
    BoxGuard guard;
    CentredBox box(icon, Application()->Title(), text, QMessageBox::NoButton);
    box.setObjectName(name);
    if (!kind.isEmpty()) box.setProperty("errorKind", kind);
    QPushButton* ok = box.addButton(Say(words::kBoxOk), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
}

} // namespace

void ShowErrorBox(const QString& kind, const QString& message) {
    ShowBox(QMessageBox::Critical, QStringLiteral("ErrorBox"),
            Say(words::ErrorBoxText(message.toStdString())), kind);
}

void ShowInformationBox(const QString& text) {
    ShowBox(QMessageBox::NoIcon, QStringLiteral("InformationBox"), text);
}

void SetBusyCursor(bool busy) {
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

void Dispatch(const std::function<void()>& handler) {
    try {
        handler();
    } catch (...) {
        ReportEscaped();
    }
}
