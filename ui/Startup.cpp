#include "ui/Startup.h"

#include "ui/Application.h"
#include "ui/CommandLine.h"
#include "ui/SessionBus.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

#include "errors/Escaped.h"
#include "secrets/Process.h"
#include "words/Words.h"

#include <QMessageBox>

#include <memory>

namespace {

// What start-up was doing, named in the last-resort box.
std::string_view gStartupStep = words::kStartingStep;

template <typename Window, typename Make>
void Create(Window*& variable, std::string_view step, Make make) {
    gStartupStep = step;
    try {
        make();
    } catch (...) {
        variable = nullptr;
        throw;
    }
}

void ShowApplicationError(const std::string& kind, const std::string& message) {
    QMessageBox box(
        QMessageBox::Critical, Say(words::kApplicationErrorCaption),
        Say(words::ApplicationErrorText(kind, QCoreApplication::applicationFilePath().toStdString(),
                                        gStartupStep, message)),
        QMessageBox::Ok);
    box.setObjectName(QStringLiteral("ApplicationErrorBox"));
    box.exec();
}

} // namespace

void CreateWindows() {
    Create(Form1, words::kCreatingMainStep, [] { new TForm1; });
    Create(Form2, words::kCreatingAboutStep, [] { new TForm2(Form1); });
    gStartupStep = words::kRunningStep;
}

int StartUp(TApplication& application, const std::function<void()>& createWindows,
            const QString& file) {
    try {
        createWindows();
    } catch (...) {
        const sigilano::EscapedError error = sigilano::CatchEscaped(std::current_exception());
        ShowApplicationError(error.kind, error.message);
        return 1;
    }
    Form1->show();
    // Loaded from the event loop, so that a box it opens lies over the shown
    // window.
    if (!file.isEmpty())
        QMetaObject::invokeMethod(
            Form1, [file] { Dispatch([file] { Form1->OpenFile(file); }); }, Qt::QueuedConnection);
    application.exec();
    // The main window owns the About window; both go with it.
    delete Form1;
    Form1 = nullptr;
    Form2 = nullptr;
    return 0;
}

int RunProgram(int argc, char** argv) {
    sigilano::KeepOutOfDumps(); // before any text or password is read
    if (const std::optional<int> status = AnswerInformationOptions(argc, argv)) return *status;
    if (const std::optional<int> status = RefuseWrongArguments(argc, argv)) return *status;
    NoSessionBusStarted();
    TApplication application(argc, argv);
    // Qt has taken its own options out of the arguments already.
    QString file;
    if (const std::optional<int> status = FileToOpen(QCoreApplication::arguments(), file))
        return *status;
    return StartUp(application, CreateWindows, file);
}
