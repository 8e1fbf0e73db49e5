// Loading a large text into the real window (offscreen platform) and typing
// into it afterwards: a text of ordinary lines, or one long line (base64
// without line breaks, a minified file). Each case runs in a process of its
// own, so that its peak memory is its own; bench/long-lines.sh runs both and
// prints the ratios beside the targets.
//
//   build/bench/bench_long_lines lines|single [MIB]     (default 16 MiB)
//
// A step is timed as the user waits for it: until the window answers the
// next event (see bench_window.cpp). The load is that of a file given at
// start, the open button's; a keystroke types one letter where the cursor
// stands, at the start of the text, in its middle and at its end. The text
// must come back from the memo byte for byte.

#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/Startup.h"
#include "ui/Unit1.h"

#include "format/base64.h"

#include "SampleText.h"
#include "WindowWait.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTextCursor>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

namespace {

constexpr qint64 MiB = 1024 * 1024;

// One line of base64 digits, as `base64 -w0` writes it.
std::string OneLine(qint64 size) {
    std::mt19937 rng(5);
    std::string bytes(static_cast<std::size_t>(size * 3 / 4 + 3), '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(rng());
    std::string armour = sigilano::BytesToBase64(bytes.data(), bytes.size());
    armour.erase(
        std::remove_if(armour.begin(), armour.end(), [](char c) { return c == '\r' || c == '\n'; }),
        armour.end());
    armour.resize(static_cast<std::size_t>(size));
    return armour;
}

double Keystroke(int position) {
    QTextCursor cursor = Form1->Texto->textCursor();
    cursor.setPosition(position);
    Form1->Texto->setTextCursor(cursor);
    UntilTheNextEventIsAnswered();
    double best = 1e300;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer clock;
        clock.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QCoreApplication::sendEvent(Form1->Texto, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QCoreApplication::sendEvent(Form1->Texto, &release);
        UntilTheNextEventIsAnswered();
        best = std::min(best, clock.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc < 2 || (std::strcmp(argv[1], "lines") != 0 && std::strcmp(argv[1], "single") != 0)) {
        std::fprintf(stderr, "usage: bench_long_lines lines|single [MIB]\n");
        return 2;
    }
    const bool single = std::strcmp(argv[1], "single") == 0;
    const qint64 size = (argc > 2 ? std::atoll(argv[2]) : 16) * MiB;
    TApplication application(argc, argv);
    CreateWindows();
    Form1->show();
    UntilTheNextEventIsAnswered();

    const std::string text = single ? OneLine(size) : SampleText(size);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("texto.txt"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(text.data(), qint64(text.size())) != qint64(text.size()))
            return 1;
    }
    const long peakBefore = PeakKiB();

    QElapsedTimer clock;
    clock.start();
    Form1->OpenFile(path);
    UntilTheNextEventIsAnswered();
    const double load = clock.nsecsElapsed() / 1e6;
    const bool kept = Form1->Texto->Text8() == text;

    const int end = Form1->Texto->document()->characterCount() - 1;
    const double atStart = Keystroke(0);
    const double inMiddle = Keystroke(end / 2);
    const double atEnd = Keystroke(end + 3);
    // case, MiB, load ms, keystroke ms at start / middle / end, peak KiB
    // before and after, kept byte for byte
    std::printf("%s %lld %.1f %.1f %.1f %.1f %ld %ld %s\n", single ? "single" : "lines",
                static_cast<long long>(size / MiB), load, atStart, inMiddle, atEnd, peakBefore,
                PeakKiB(), kept ? "kept" : "CHANGED");
    delete Form1;
    return kept ? 0 : 1;
}
