// The About window: the credits, the method, a sample armoured message and
// a banner. Frameless, shown modally over the main window, hidden (never
// destroyed) when closed.
#pragma once

#include "win/Controls.h"

#include "system/windows/System.h"

#include <string>

class TForm2 {
public:
    explicit TForm2(HWND owner);
    ~TForm2();
    TForm2(const TForm2&) = delete;
    TForm2& operator=(const TForm2&) = delete;

    // Shows the window and returns once it is closed; the owner takes no
    // input meanwhile.
    void ShowModal();

    // Handlers.
    void CerrarClick();

    HWND Handle() const { return window_; }
    HWND Memo1 = nullptr;
    HWND Memo2 = nullptr;
    HWND Cerrar = nullptr;

    // For the window procedure.
    void Attach(HWND window) { window_ = window; }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
    // Takes the scale of a display: remakes the fonts and pictures, sizes
    // the window and places its controls.
    void TakeScale(const Scale& scale);
    void Paint();

    HWND window_ = nullptr;
    HWND owner_ = nullptr;
    Scale scale_; // the display's the window is on
    Layout layout_;
    FocusKeeper focus_;
    HFONT font_ = nullptr;
    HFONT labelFont_ = nullptr;
    HBITMAP strip_ = nullptr;
    HBITMAP close_ = nullptr;
    HBITMAP banner_ = nullptr;
    bool shownBefore_ = false;
    bool closed_ = true;
};

extern TForm2* Form2;
