// The main window: a large memo, a password field and five picture buttons
// that encrypt, decrypt, load, save and show the About window. Frameless,
// with a title strip and a status strip of its own.
#pragma once

#include "win/Controls.h"

#include "memo/Memo.h"
#include "system/windows/System.h"

#include <functional>
#include <string>
#include <string_view>

class TForm1 {
public:
    // Builds the window, hidden. Throws when it cannot be built.
    TForm1();
    ~TForm1();
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // Shows the window, centred the first time.
    void Show(int showCommand);
    // Loads `path` into the memo as the open button would.
    void LoadFile(const std::wstring& path);
    // The file the program was started with: loaded, and offered by both
    // dialogs. An error opening it shows in the error box over the window.
    void OpenAtStart(const std::wstring& path);

    // Handlers. A command from a control that acts runs Press with its
    // action, as the windows' table binds them (layout::kForm1.actions).
    void Press(layout::Action action);
    void MinimizarClick();
    void CerrarClick();
    void EncryptClick();
    void DecryptClick();
    void OpenClick();
    void SaveClick();
    void AboutClick();

    HWND Handle() const { return window_; }
    HWND Texto = nullptr;
    HWND TPassword = nullptr;
    HWND BitBtn1 = nullptr;
    HWND BitBtn2 = nullptr;
    HWND BitBtn3 = nullptr;
    HWND BitBtn4 = nullptr;
    HWND BitBtn5 = nullptr;
    HWND Minimizar = nullptr;
    HWND Cerrar = nullptr;

    // For the window procedure.
    void Attach(HWND window) { window_ = window; }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
    // Takes the scale of a display: remakes the fonts and pictures, sizes
    // the window and places its controls.
    void TakeScale(const Scale& scale);
    void Paint();
    // Runs one of the memo's steps as every window does (memo::RunStep).
    class StepHost;
    void RunStep(const std::function<memo::Outcome()>& step);

    HWND window_ = nullptr;
    // In pixels at 96 dots per inch, scaled as the window is.
    HFONT font_ = nullptr;     // Tahoma 11 px: the window's own
    HFONT boldFont_ = nullptr; // Tahoma bold 11 px: labels and buttons
    HFONT memoFont_ = nullptr; // Tahoma 13 px: the memo
    HBITMAP strip_ = nullptr;
    HBITMAP minimise_ = nullptr;
    HBITMAP close_ = nullptr;
    HBITMAP emblem_ = nullptr;
    HBRUSH white_ = nullptr;
    RECT credits_{};
    Scale scale_; // the display's the window is on
    Layout layout_;
    HWND tips_ = nullptr;
    FocusKeeper focus_;
    bool shownBefore_ = false;
    std::wstring passwordHint_;
    std::wstring memoHint_;
    std::wstring lastOpened_;
    std::wstring lastSaved_;
};

extern TForm1* Form1;
