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

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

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

// The display the windows are to show on: the -display option's value, or
// else DISPLAY's, or else WAYLAND_DISPLAY's; empty when none is named.
std::string NamedDisplay(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--") break;
        if (argument == "-display" || argument == "--display") return argv[i + 1];
    }
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* value = std::getenv(variable); value && *value) return value;
    return {};
}

// While the application is made, Qt's messages are held. A fatal one means
// that no window system could be reached (Qt would print its English lines
// and abort): the program ends with its own line, naming the display, and
// status 1. Once the application is made, the held messages go on as Qt
// would have shown them.
struct HeldMessage {
    QtMsgType type;
    std::string category;
    QString text;
};
std::vector<HeldMessage> gHeldMessages;
std::string gDisplay;

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        std::cerr << words::kWindowProgramName << ": " << words::NoDisplayText(gDisplay) << "\n"
                  << std::flush;
        std::_Exit(1);
    }
    gHeldMessages.push_back({type, context.category ? context.category : "", text});
}

std::unique_ptr<TApplication> MakeApplication(int& argc, char** argv) {
    gDisplay = NamedDisplay(argc, argv);
    qInstallMessageHandler(HoldMessage);
    auto application = std::make_unique<TApplication>(argc, argv);
    qInstallMessageHandler(nullptr);
    for (const HeldMessage& held : gHeldMessages)
        qt_message_output(held.type, QMessageLogContext(nullptr, 0, nullptr, held.category.c_str()),
                          held.text);
    gHeldMessages.clear();
    return application;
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
    const std::unique_ptr<TApplication> application = MakeApplication(argc, argv);
    // Qt has taken its own options out of the arguments already.
    QString file;
    if (const std::optional<int> status = FileToOpen(QCoreApplication::arguments(), file))
        return *status;
    return StartUp(*application, CreateWindows, file);
}
