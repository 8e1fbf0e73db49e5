#include "ui/Application.h"

#include "message/Errors.h"
#include "ui/Look.h"

#include <QFileInfo>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTranslator>

namespace {

// Restores the active window and the focus of before a box was opened.
class FocusKeeper {
public:
    FocusKeeper() : window_(QApplication::activeWindow()), focus_(QApplication::focusWidget()) {}
    ~FocusKeeper() {
        if (window_) window_->activateWindow();
        if (focus_) focus_->setFocus(Qt::OtherFocusReason);
    }

private:
    QPointer<QWidget> window_;
    QPointer<QWidget> focus_;
};

void ReportEscaped() {
    try {
        throw;
    } catch (const sigilano::Exception& error) {
        ShowErrorBox(QString::fromLatin1(error.Kind()), QString::fromStdString(error.Message()));
    } catch (const std::bad_alloc&) {
        ShowErrorBox(QStringLiteral("EOutOfMemory"), QString::fromLatin1(sigilano::kOutOfMemory));
    } catch (const std::exception& error) {
        ShowErrorBox(QStringLiteral("Exception"), QString::fromLocal8Bit(error.what()));
    }
}

} // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    title_ = ApplicationTitle(applicationFilePath());
    setApplicationName(QStringLiteral("sigilano"));
    setApplicationVersion(QStringLiteral("1.0.0"));
    // Lets the desktop (Wayland shells above all) match the windows to the
    // installed desktop entry and its icon.
    setDesktopFileName(QStringLiteral("com.example.Sigilano"));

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

QString ApplicationTitle(const QString& programPath) {
    QString name = programPath.mid(programPath.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0) name.truncate(dot);
    return name.left(1) + name.mid(1).toLower();
}

QString ErrorBoxText(const QString& message) {
    if (!message.isEmpty() && message.back().unicode() > u'.') return message + QLatin1Char('.');
    return message;
}

void ShowErrorBox(const QString& kind, const QString& message) {
    FocusKeeper keeper;
    QMessageBox box(QMessageBox::Critical, Application()->Title(), ErrorBoxText(message),
                    QMessageBox::Ok);
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.setProperty("errorKind", kind);
    box.exec();
}

void ShowInformationBox(const QString& text) {
    FocusKeeper keeper;
    QMessageBox box(QMessageBox::NoIcon, Application()->Title(), text, QMessageBox::NoButton);
    box.setObjectName(QStringLiteral("InformationBox"));
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
}

void Dispatch(const std::function<void()>& handler) {
    try {
        handler();
    } catch (...) {
        ReportEscaped();
    }
}
