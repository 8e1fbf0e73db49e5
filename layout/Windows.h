// The two windows, described once for every front-end: each control's name,
// kind, place, caption, picture, font, tab order and screen-reader name.
// The Qt window (ui/), the Win32 window (win/) and the page (web/, through
// the rules layout-export writes at build time) place their controls from
// here, and the layout tests read it (layout-export's JSON).
//
// Places are in pixels at 96 dots per inch, relative to the window's client
// area (its top-left corner), whatever the control's parent; a window at
// another scale multiplies them. A width or height of 0 is the control's
// own size (a label's text). Controls are listed in stacking order: later
// ones lie above earlier ones.
#pragma once

#include "words/Words.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace layout {

enum class Kind {
    Image,    // a picture; one with a screen-reader name acts as a button
    Label,    // a line of text on a strip
    Shape,    // the maroon-framed white work area
    Panel,    // a plain container
    GroupBox, // a frame with a caption
    Edit,     // the one-line password field
    Memo,     // a multi-line text
    Button,   // a push button with a glyph above its caption
};

struct Rect {
    int left, top, width, height;
    constexpr int right() const { return left + width; }
    constexpr int bottom() const { return top + height; }
};

struct Font {
    std::string_view face;
    int pixels; // character height at 96 dots per inch
    bool bold;
};

inline constexpr Font kTahoma{"Tahoma", 11, false};
inline constexpr Font kTahomaBold{"Tahoma", 11, true};
inline constexpr Font kMemoFont{"Tahoma", 13, false};
inline constexpr Font kSansSerif{"MS Sans Serif", 11, false};

struct Colour {
    int red, green, blue; // 0 to 255
};

// The windows' colours: maroon for a shape's frame and the strips under
// their pictures (and any frame that stands for one: a box's, the page's
// panels'); white for the work areas behind the controls and the strips'
// texts.
inline constexpr Colour kMaroon{128, 0, 0};
inline constexpr Colour kWhite{255, 255, 255};

struct Control {
    std::string_view name; // the control's name, as the windows' code has it
    Kind kind;
    std::string_view parent; // the control it lies in; "" for the window
    Rect place;
    std::string_view caption; // words/: a caption or the text shown; "" for none
    // The picture shown: a file in resources/ ("encriptar.bmp"); Win32's
    // resource is its name in capitals without the extension.
    std::string_view picture;
    Font font;
    int tab;                 // its place in the tab order from 1; 0 for none
    std::string_view reader; // words/: the screen-reader name; "" for none
    std::string_view hint;   // words/: the tooltip; "" for none
};

// What pressing a control does: a step of the memo (memo/Memo.h), or one
// of the window's own actions. Every front-end binds each control to the
// handler of its action here, whatever the control's name or place.
enum class Action {
    Encrypt,  // the memo's text encrypted with the password, in place
    Decrypt,  // the memo's armour decrypted with the password, in place
    Open,     // a file chosen and loaded into the memo
    Save,     // the memo's text saved to a file chosen
    About,    // the About window shown
    Minimise, // the window minimised
    Close,    // the window closed (the main window's ends the program)
};

struct Binding {
    std::string_view control; // a control's name
    Action action;
};

struct Window {
    std::string_view name;
    Rect place; // its size; left and top are 0
    Font font;  // the window's own, that of every control that names none other
    std::span<const Control> controls;
    std::span<const Binding> actions; // the controls that act when pressed
};

// A row a line, its fields in columns.
// clang-format off
inline constexpr Control kForm1Controls[] = {
    {"Status",    Kind::Image,    "",          {0, 638, 798, 18},    "",                     "titulo.bmp",       kTahoma,     0, "",                   ""},
    {"Titulo",    Kind::Image,    "",          {0, 0, 798, 21},      "",                     "titulo.bmp",       kTahoma,     0, "",                   ""},
    {"Minimizar", Kind::Image,    "",          {759, 2, 16, 15},     "",                     "minimizar.bmp",    kTahoma,     0, words::kMinimiseName, ""},
    {"Cerrar",    Kind::Image,    "",          {777, 2, 16, 15},     "",                     "cerrar.bmp",       kTahoma,     0, words::kCloseName,    ""},
    {"Label2",    Kind::Label,    "",          {4, 3, 0, 0},         words::kTitleText,      "",                 kTahomaBold, 0, "",                   ""},
    {"Shape1",    Kind::Shape,    "",          {0, 21, 798, 617},    "",                     "",                 kTahoma,     0, "",                   ""},
    {"Label1",    Kind::Label,    "",          {3, 639, 0, 0},       words::kCreditsText,    "",                 kTahomaBold, 0, "",                   ""},
    {"Panel2",    Kind::Panel,    "",          {0, 21, 798, 617},    "",                     "",                 kTahoma,     0, "",                   ""},
    {"Panel1",    Kind::Panel,    "Panel2",    {602, 21, 196, 617},  "",                     "",                 kTahoma,     0, "",                   ""},
    {"Image1",    Kind::Image,    "Panel1",    {618, 485, 161, 145}, "",                     "emblema.jpg",      kTahoma,     0, "",                   ""},
    {"GroupBox1", Kind::GroupBox, "Panel1",    {610, 24, 183, 45},   words::kPasswordGroup,  "",                 kTahoma,     0, "",                   ""},
    // Qt's field takes the height its style gives it.
    {"TPassword", Kind::Edit,     "GroupBox1", {617, 40, 168, 21},   "",                     "",                 kTahoma,     1, words::kPasswordName, words::kPasswordHint},
    {"BitBtn1",   Kind::Button,   "Panel1",    {609, 74, 181, 77},   words::kEncryptCaption, "encriptar.bmp",    kTahomaBold, 2, "",                   ""},
    {"BitBtn2",   Kind::Button,   "Panel1",    {609, 155, 181, 77},  words::kDecryptCaption, "desencriptar.bmp", kTahomaBold, 3, "",                   ""},
    {"BitBtn3",   Kind::Button,   "Panel1",    {609, 236, 181, 77},  words::kOpenCaption,    "abrir.bmp",        kTahomaBold, 4, "",                   ""},
    {"BitBtn4",   Kind::Button,   "Panel1",    {609, 318, 181, 77},  words::kSaveCaption,    "guardar.bmp",      kTahomaBold, 5, "",                   ""},
    {"BitBtn5",   Kind::Button,   "Panel1",    {609, 399, 181, 77},  words::kAboutCaption,   "informacion.bmp",  kTahomaBold, 6, "",                   ""},
    {"Texto",     Kind::Memo,     "Panel2",    {3, 23, 599, 612},    "",                     "",                 kMemoFont,   7, words::kMemoName,     words::kMemoHint},
};

inline constexpr Control kForm2Controls[] = {
    {"Titulo", Kind::Image, "", {0, 0, 468, 21},   "",                     "titulo.bmp", kSansSerif,  0, "",                    ""},
    {"Shape1", Kind::Shape, "", {0, 21, 468, 523}, "",                     "",           kSansSerif,  0, "",                    ""},
    {"Cerrar", Kind::Image, "", {449, 2, 16, 15},  "",                     "cerrar.bmp", kSansSerif,  0, words::kCloseName,     ""},
    {"Label2", Kind::Label, "", {5, 3, 0, 0},      words::kAboutTitleText, "",           kTahomaBold, 0, "",                    ""},
    {"Image1", Kind::Image, "", {3, 484, 462, 55}, "",                     "banner.jpg", kSansSerif,  0, "",                    ""},
    {"Memo1",  Kind::Memo,  "", {5, 25, 455, 392}, "",                     "",           kSansSerif,  1, words::kAboutTextName, ""},
    {"Memo2",  Kind::Memo,  "", {5, 424, 455, 53}, "",                     "",           kSansSerif,  2, words::kSampleName,    ""},
};
// clang-format on

inline constexpr Binding kForm1Actions[] = {
    {"Minimizar", Action::Minimise}, {"Cerrar", Action::Close}, {"BitBtn1", Action::Encrypt},
    {"BitBtn2", Action::Decrypt},    {"BitBtn3", Action::Open}, {"BitBtn4", Action::Save},
    {"BitBtn5", Action::About},
};
inline constexpr Binding kForm2Actions[] = {
    {"Cerrar", Action::Close},
};

// The main window and the About window.
inline constexpr Window kForm1{"Form1", {0, 0, 798, 656}, kTahoma, kForm1Controls, kForm1Actions};
inline constexpr Window kForm2{
    "Form2", {0, 0, 468, 544}, kSansSerif, kForm2Controls, kForm2Actions};
inline constexpr const Window* kWindows[] = {&kForm1, &kForm2};

// ---- The page on a phone -------------------------------------------------
//
// The page lays the main window out in one column (password, memo, buttons
// two by two) or, held sideways, in two (memo beside the rest) on a phone:
// a screen narrower than the main window, one lower than it under a coarse
// pointer (a phone or a tablet on its side), or one too low for three
// quarters of it whatever the pointer. There every control that takes a tap
// is kPhoneTarget pixels or more each way, and a field's text kPhoneFieldText
// (a smaller one has iOS zoom into the field).
inline constexpr int kPhoneTarget = 44;
inline constexpr int kPhoneFieldText = 16;

// The buttons only the phone layout has, in one row under the memo (a phone
// has no Ctrl+Z, Ctrl+C or a mail program's drop): each one's name, as the
// page's element id, its caption (words/) and its column in the row.
struct PhoneControl {
    std::string_view name;
    std::string_view caption;
    int column; // from 1
};
inline constexpr PhoneControl kPhoneControls[] = {
    {"Compartir", words::kShareCaption, 1},
    {"Copiar", words::kCopyCaption, 2},
    {"Deshacer", words::kUndoCaption, 3},
};

// The media query that chooses the phone layout, as the page's style sheet
// and script take it.
std::string PhoneMedia();

// The control `name` of `window`; std::logic_error for a name it lacks.
const Control& Find(const Window& window, std::string_view name);

// `control`'s place relative to its parent's (for a toolkit that nests them).
Rect InParent(const Window& window, const Control& control);

// The height of `window`'s title strip, its control "Titulo" (the page's
// boxes take the main window's).
int TitleStripHeight(const Window& window);

// What pressing `window`'s control `name` does; none for one that does not act.
std::optional<Action> ActionOf(const Window& window, std::string_view name);

// The action's name, as layout-export writes it for the page ("encrypt").
std::string_view ActionName(Action action);

// The window's controls with a place in the tab order, in it.
template <typename Each> void InTabOrder(const Window& window, Each&& each);

// Runs the handler of `action` of a front-end's main window: `form`'s
// EncryptClick, DecryptClick, OpenClick, SaveClick, AboutClick,
// MinimizarClick or CerrarClick.
template <typename Form> void RunAction(Form& form, Action action);

// ---- Details -------------------------------------------------------------

template <typename Each> void InTabOrder(const Window& window, Each&& each) {
    for (int tab = 1;; ++tab) {
        bool found = false;
        for (const Control& control : window.controls)
            if (control.tab == tab) {
                each(control);
                found = true;
            }
        if (!found) return;
    }
}

template <typename Form> void RunAction(Form& form, Action action) {
    switch (action) {
    case Action::Encrypt:
        return form.EncryptClick();
    case Action::Decrypt:
        return form.DecryptClick();
    case Action::Open:
        return form.OpenClick();
    case Action::Save:
        return form.SaveClick();
    case Action::About:
        return form.AboutClick();
    case Action::Minimise:
        return form.MinimizarClick();
    case Action::Close:
        return form.CerrarClick();
    }
}

} // namespace layout
