// Encrypting and decrypting large memos in the real window (offscreen
// platform), timed as the user waits: from the click until the window
// answers the next event, that is until every event the click posted (the
// memo's layout, its scroll bar, the repaint) has been handled. Beside it,
// the core's time on the same bytes (EncryptMessage / DecryptMessageText);
// the window's own share is the difference.
//
//   build/bench/bench_window [MIB ...]     (default: 1 16; the targets are
//                                          for 1 and 16 MiB)

#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/Startup.h"
#include "ui/Unit1.h"

#include "format/Message.h"

#include "SampleText.h"
#include "WindowWait.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <functional>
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

// The memo holding `text`, shown and settled, scrolled to its top, with the
// focus on the button about to be clicked.
void Prepare(const std::string& text, TBitBtn* button) {
    Form1->Texto->SetText8(text);
    Form1->Texto->verticalScrollBar()->setValue(0);
    button->setFocus();
    UntilTheNextEventIsAnswered();
}

struct Measure {
    double click, core;
    long faults; // in the whole click
    int scrollRange;
};

// One button on a memo holding `before`, which must leave `after`.
Measure Action(const std::string& before, const std::string& after, TBitBtn* button,
               const std::function<void()>& core) {
    Measure m{};
    m.click = BestOf3([&] { Prepare(before, button); },
                      [&] {
                          button->click();
                          UntilTheNextEventIsAnswered();
                      },
                      &m.faults);
    if (Form1->Texto->Text8() != after)
        std::printf("%s gave another text!\n", qPrintable(button->objectName()));
    m.scrollRange = Form1->Texto->verticalScrollBar()->maximum();
    m.core = BestOf3([] {}, core);
    return m;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    CreateWindows();
    Form1->show();
    UntilTheNextEventIsAnswered();
    const std::string password = "clave secreta";
    Form1->TPassword->setText(QString::fromLatin1(password.c_str()));

    std::vector<qint64> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoll(argv[i]) * MiB);
    if (sizes.empty()) sizes = {MiB, 16 * MiB};

    std::printf("%-8s %-8s %10s %10s %10s %13s %7s %12s %12s\n", "memo", "action", "click ms",
                "core ms", "window ms", "window/core", "target", "page faults", "scroll range");
    for (const qint64 size : sizes) {
        const std::string text = SampleText(size);
        const std::string armoured = sigilano::EncryptMessage(text, password);

        const Measure encrypt = Action(text, armoured, Form1->BitBtn1,
                                       [&] { sigilano::EncryptMessage(text, password); });
        const Measure decrypt = Action(armoured, text, Form1->BitBtn2,
                                       [&] { sigilano::DecryptMessageText(armoured, password); });

        const double target = size <= MiB ? 1.0 : size <= 16 * MiB ? 2.0 : 0.0;
        for (const auto& [name, m] :
             {std::pair{"encrypt", encrypt}, std::pair{"decrypt", decrypt}}) {
            const double ratio = (m.click - m.core) / m.core;
            std::printf("%4lld MiB %-8s %10.1f %10.1f %10.1f %13.2f %7s %12ld %12d   %s\n",
                        static_cast<long long>(size / MiB), name, m.click, m.core, m.click - m.core,
                        ratio, target > 0 ? qPrintable(QString::number(target, 'f', 2)) : "-",
                        m.faults, m.scrollRange,
                        target == 0       ? ""
                        : ratio <= target ? "met"
                                          : "NOT MET");
        }
    }

    // A damaged paste: a 10-character armour whose length field says
    // 2^31 - 1. The result is cut at its first NUL before any conversion.
    const std::string hostile = "////fw==\r\n";
    Prepare(hostile, Form1->BitBtn2);
    const long before = PeakKiB();
    QElapsedTimer clock;
    clock.start();
    Form1->BitBtn2->click();
    UntilTheNextEventIsAnswered();
    std::printf("\nstored length 2^31-1 in 10 characters: decrypted in %.0f ms, memo now %lld "
                "characters, peak memory %ld MiB before, %ld MiB after\n",
                clock.nsecsElapsed() / 1e6,
                static_cast<long long>(Form1->Texto->toPlainText().size()), before / 1024,
                PeakKiB() / 1024);
    delete Form1;
    return 0;
}
