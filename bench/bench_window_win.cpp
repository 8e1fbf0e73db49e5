// Encrypting and decrypting large memos in the real Windows window, under
// wine (bench/window-under-wine.sh), timed as the user waits: from the
// click until the window has repainted and answers the next message. Beside
// it, the core's time on the same bytes (EncryptMessage /
// DecryptMessageText), and the floor: a bare EDIT control, made as the memo
// is (the same styles, font and size), that gives its old text and takes
// the new one, and repaints. The window's share is the click less the core.
//
//   bench_window_win.exe [MIB ...]     (default: 16; the target is for 16 MiB:
//                                      window / core <= 2, or window / floor
//                                      <= 1.5 where the control itself
//                                      costs more)

#include "win/Application.h"
#include "win/Controls.h"
#include "win/Unit1.h"
#include "win/Unit2.h"

#include "format/Message.h"
#include "layout/Windows.h"
#include "text/Text.h"

#include "SampleText.h"

#include "system/windows/System.h"

#include <commctrl.h>
#include <objbase.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::int64_t MiB = 1024 * 1024;
constexpr UINT kAnswer = WM_APP + 1;

// Repaints every window of the program now, then handles messages until one
// posted after that arrives: the moment a key press would be answered.
void UntilTheNextMessageIsAnswered(HWND window) {
    ::RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    ::PostMessageW(window, kAnswer, 0, 0);
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == kAnswer) return;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

double Milliseconds(std::chrono::steady_clock::duration elapsed) {
    return std::chrono::duration<double, std::milli>(elapsed).count();
}

// The best of three runs, in milliseconds: the machines are shared.
double BestOf3(const std::function<void()>& setUp, const std::function<void()>& timed) {
    double best = 1e300;
    for (int run = 0; run < 3; ++run) {
        setUp();
        const auto start = std::chrono::steady_clock::now();
        timed();
        best = std::min(best, Milliseconds(std::chrono::steady_clock::now() - start));
    }
    return best;
}

std::wstring Wide(const std::string& ansi) {
    const std::u16string text = sigilano::AnsiToUtf16(ansi);
    return {reinterpret_cast<const wchar_t*>(text.data()), text.size()};
}

std::string Ansi(HWND edit) {
    const std::wstring text = ControlText(edit);
    return sigilano::Utf16ToAnsi({reinterpret_cast<const char16_t*>(text.data()), text.size()});
}

// The floor's window: a plain frame holding one EDIT made as the memo is,
// at the memo's size and font and at its place in its panel, with the
// memo's margin of the panel all round.
struct BareEdit {
    HWND frame = nullptr;
    HWND edit = nullptr;
    HFONT font = nullptr;

    BareEdit() {
        const layout::Control& memo = layout::Find(layout::kForm1, "Texto");
        const layout::Rect place = layout::InParent(layout::kForm1, memo);
        RegisterWindowClass(L"BareEdit", ::DefWindowProcW,
                            static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        frame = ::CreateWindowExW(0, L"BareEdit", L"floor", WS_POPUP | WS_VISIBLE, 0, 0,
                                  place.width + 2 * place.left, place.height + 2 * place.left,
                                  nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
        font = MakeFont(memo.font, Scale());
        edit =
            CreateControl(frame, L"EDIT", L"",
                          WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN,
                          place.left, place.top, place.width, place.height, font);
        ::SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);
    }
    ~BareEdit() {
        ::DestroyWindow(frame);
        ::DeleteObject(font);
    }
};

struct Measure {
    double click, core, floor;
};

// One button on a memo holding `before`, which must leave `after`.
Measure Action(const std::string& before, const std::string& after, HWND button,
               const std::function<void()>& click, const std::function<void()>& core,
               BareEdit& bare) {
    const std::wstring beforeWide = Wide(before), afterWide = Wide(after);
    Measure m{};
    m.click = BestOf3(
        [&] {
            ::SetWindowTextW(Form1->Texto, beforeWide.c_str());
            ::SetFocus(button);
            UntilTheNextMessageIsAnswered(Form1->Handle());
        },
        [&] {
            click();
            UntilTheNextMessageIsAnswered(Form1->Handle());
        });
    if (Ansi(Form1->Texto) != after) std::printf("the window gave another text!\n");
    m.core = BestOf3([] {}, core);
    // What any window with this control must do: give the old text, take
    // the new one, show it.
    m.floor = BestOf3(
        [&] {
            ::SetWindowTextW(bare.edit, beforeWide.c_str());
            UntilTheNextMessageIsAnswered(bare.frame);
        },
        [&] {
            const std::wstring old = ControlText(bare.edit);
            ::SetWindowTextW(bare.edit, afterWide.c_str());
            UntilTheNextMessageIsAnswered(bare.frame);
        });
    return m;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&controls);
    auto main = std::make_unique<TForm1>();
    auto about = std::make_unique<TForm2>(main->Handle());
    main->Show(SW_SHOW);
    UntilTheNextMessageIsAnswered(main->Handle());
    const std::string password = "clave secreta";
    ::SetWindowTextW(main->TPassword, Wide(password).c_str());
    BareEdit bare;

    std::vector<std::int64_t> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::wcstoll(argv[i], nullptr, 10) * MiB);
    if (sizes.empty()) sizes = {16 * MiB};

    std::printf("%-8s %-8s %10s %10s %10s %10s %12s %13s  %s\n", "memo", "action", "click ms",
                "core ms", "window ms", "floor ms", "window/core", "window/floor",
                "target: window/core <= 2 or window/floor <= 1.5");
    for (const std::int64_t size : sizes) {
        const std::string text = SampleText(size);
        const std::string armoured = sigilano::EncryptMessage(text, password);
        const Measure encrypt = Action(
            text, armoured, main->BitBtn1, [&] { main->Press(layout::Action::Encrypt); },
            [&] { sigilano::EncryptMessage(text, password); }, bare);
        const Measure decrypt = Action(
            armoured, text, main->BitBtn2, [&] { main->Press(layout::Action::Decrypt); },
            [&] { sigilano::DecryptMessageText(armoured, password); }, bare);
        for (const auto& [name, m] :
             {std::pair{"encrypt", encrypt}, std::pair{"decrypt", decrypt}}) {
            const double share = m.click - m.core;
            const double toCore = share / m.core, toFloor = share / m.floor;
            std::printf("%4lld MiB %-8s %10.1f %10.1f %10.1f %10.1f %12.2f %13.2f  %s\n",
                        static_cast<long long>(size / MiB), name, m.click, m.core, share, m.floor,
                        toCore, toFloor, toCore <= 2.0 || toFloor <= 1.5 ? "met" : "NOT MET");
        }
    }
    return 0;
}
