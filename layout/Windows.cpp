/*
 * Looks up controls and their actions in the window tables, names each action, gives a control's
 * place relative to its parent, and builds the phone layout's media query from the main window's
 * size. Each lookup scans its table in order and takes the first match.
 */
#include "layout/Windows.h"

#include <stdexcept>
#include <string>

namespace layout {

const Control& Find(const Window& window, std::string_view name) {
    for (const Control& control : window.controls)
        if (control.name == name) return control;
    // A name that is absent is a table or caller mistake, so this throws rather than returning a
    // default.
    throw std::logic_error(std::string(window.name) + " has no control " + std::string(name));
}

std::string PhoneMedia() {
    const Rect window = kForm1.place;
    // One pixel under the window, because max-width is inclusive: 798 gives "797px", so a screen
    // exactly the window's width keeps the desktop layout.
    const auto below = [](int pixels) { return std::to_string(pixels - 1) + "px"; };
    // Integer division: 656 * 3 / 4 = 492, written "491px".
    return "(max-width: " + below(window.width) + "), (max-height: " + below(window.height) +
           ") and (pointer: coarse), (max-height: " + below(window.height * 3 / 4) + ")";
}

std::optional<Action> ActionOf(const Window& window, std::string_view name) {
    for (const Binding& binding : window.actions)
        if (binding.control == name) return binding.action;
    return std::nullopt;
}

std::string_view ActionName(Action action) {
    switch (action) {
    case Action::Encrypt:
        return "encrypt";
    case Action::Decrypt:
        return "decrypt";
    case Action::Open:
        return "open";
    case Action::Save:
        return "save";
    case Action::About:
        return "about";
    case Action::Minimise:
        return "minimise";
    case Action::Close:
        return "close";
    }
    return "";
}

int TitleStripHeight(const Window& window) {
    // Find throws std::logic_error for a window without "Titulo"; both tables have one, 21 high.
    return Find(window, "Titulo").place.height;
}

Rect InParent(const Window& window, const Control& control) {
    Rect place = control.place;
    if (!control.parent.empty()) {
        // Both places are client-relative, so subtracting gives the offset: TPassword {617, 40} in
        // GroupBox1 {610, 24} becomes {7, 16}, size unchanged.
        const Rect parent = Find(window, control.parent).place;
        place.left -= parent.left;
        place.top -= parent.top;
    }
    return place;
}

} // namespace layout
