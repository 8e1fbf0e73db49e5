// Encrypting and decrypting large memos in the real window (offscreen
// platform), from the click until the memo shows the result. Prints the
// core's share (EncryptMessage / DecryptMessageText on the same bytes) and
// the window's share (taking the text out of the memo with its conversion,
// putting the result in with its conversion, painting what shows), each
// timed on its own, beside the whole click and the page faults it took.
//
//   build/bench/bench_window [MIB ...]     (default: 1 16; the targets
//                                          compare 16 MiB with 1 MiB)

#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/Startup.h"
#include "ui/Unit1.h"

#include "message/Message.h"
#include "message/Text.h"

#include "SampleText.h"

#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr qint64 MiB = 1024 * 1024;

long PageFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The best of three runs, in milliseconds: the machines are shared. Counts
// into `faults`, when given, the page faults of the last run.
double BestOf3(const std::function<void()>& setUp, const std::function<void()>& timed,
               long* faults = nullptr) {
    double best = 1e300;
    for (int run = 0; run < 3; ++run) {
        setUp();
        const long faultsBefore = PageFaults();
        QElapsedTimer clock;
        clock.start();
        timed();
        best = std::min(best, clock.nsecsElapsed() / 1e6);
        if (faults != nullptr) *faults = PageFaults() - faultsBefore;
    }
    return best;
}

// The click and everything until the memo has painted its first screen.
void ClickAndShow(TBitBtn* button) {
    button->click();
    Form1->Texto->viewport()->repaint();
    QCoreApplication::processEvents();
}

long PeakKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

struct Measure {
    double total, core, window;
    long faults; // in the whole click
};

// The handler's own steps around the core, as it takes them.
double WindowShare(const std::string& before, const std::string& after) {
    return BestOf3([&] { Form1->Texto->SetText8(before); },
                   [&] {
                       const std::string taken = Form1->Texto->Text8();
                       Form1->Texto->SetText8(after);
                       Form1->Texto->viewport()->repaint();
                       QCoreApplication::processEvents();
                   });
}

// One button on a memo holding `before`, which must leave `after`: the
// whole click, the core's call alone, and the window's own steps.
Measure Action(const std::string& before, const std::string& after, TBitBtn* button,
               const std::function<void()>& core) {
    Measure m;
    m.total =
        BestOf3([&] { Form1->Texto->SetText8(before); }, [&] { ClickAndShow(button); }, &m.faults);
    if (Form1->Texto->Text8() != after)
        std::printf("%s gave another text!\n", qPrintable(button->objectName()));
    m.core = BestOf3([] {}, core);
    m.window = WindowShare(before, after);
    return m;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    CreateWindows();
    Form1->show();
    QCoreApplication::processEvents();
    const std::string password = "clave secreta";
    Form1->TPassword->setText(QString::fromLatin1(password.c_str()));

    std::printf("%-8s %-8s %12s %12s %12s %14s %12s\n", "memo", "action", "total ms", "core ms",
                "window ms", "window/core", "page faults");
    std::vector<qint64> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoll(argv[i]) * MiB);
    if (sizes.empty()) sizes = {MiB, 16 * MiB};
    Measure encrypt1{}, decrypt1{};
    for (const qint64 size : sizes) {
        const std::string text = SampleText(size);
        const std::string armoured = sigilano::EncryptMessage(text, password);

        const Measure encrypt = Action(text, armoured, Form1->BitBtn1,
                                       [&] { sigilano::EncryptMessage(text, password); });
        const Measure decrypt = Action(armoured, text, Form1->BitBtn2,
                                       [&] { sigilano::DecryptMessageText(armoured, password); });

        for (const auto& [name, m] : {std::pair{"encrypt", encrypt}, std::pair{"decrypt", decrypt}})
            std::printf(
                "%4lld MiB %-8s %12.1f %12.1f %12.1f %14.2f %12ld   %s (target 3.00 at 1 MiB)\n",
                static_cast<long long>(size / MiB), name, m.total, m.core, m.window,
                m.window / m.core, m.faults,
                size == MiB ? (m.window <= 3 * m.core ? "met" : "NOT MET") : "");
        if (size == MiB) {
            encrypt1 = encrypt, decrypt1 = decrypt;
        } else if (size == 16 * MiB && encrypt1.total > 0) {
            for (const auto& [name, m, m1] : {std::tuple{"encrypt", encrypt, encrypt1},
                                              std::tuple{"decrypt", decrypt, decrypt1}})
                std::printf("window share 16 MiB / 1 MiB, %s: %.2f   %s (target 20.00)\n", name,
                            m.window / m1.window, m.window <= 20 * m1.window ? "met" : "NOT MET");
        }
    }

    // A damaged paste: a 10-character armour whose length field says
    // 2^31 - 1. The result is cut at its first NUL before any conversion.
    const std::string hostile = "////fw==\r\n";
    Form1->Texto->SetText8(hostile);
    const long before = PeakKiB();
    QElapsedTimer clock;
    clock.start();
    ClickAndShow(Form1->BitBtn2);
    std::printf("\nstored length 2^31-1 in 10 characters: decrypted in %.0f ms, memo now %lld "
                "characters, peak memory %ld MiB before, %ld MiB after\n",
                clock.nsecsElapsed() / 1e6,
                static_cast<long long>(Form1->Texto->toPlainText().size()), before / 1024,
                PeakKiB() / 1024);
    delete Form1;
    return 0;
}
