#include "layout/Windows.h"

#include <stdexcept>
#include <string>

namespace layout {

const Control& Find(const Window& window, std::string_view name) {
    for (const Control& control : window.controls)
        if (control.name == name) return control;
    throw std::logic_error(std::string(window.name) + " has no control " + std::string(name));
}

std::string PhoneMedia() {
    const Rect window = kForm1.place;
    const auto below = [](int pixels) { return std::to_string(pixels - 1) + "px"; };
    return "(max-width: " + below(window.width) + "), (max-height: " + below(window.height) +
           ") and (pointer: coarse), (max-height: " + below(window.height * 3 / 4) + ")";
}

Rect InParent(const Window& window, const Control& control) {
    Rect place = control.place;
    if (!control.parent.empty()) {
        const Rect parent = Find(window, control.parent).place;
        place.left -= parent.left;
        place.top -= parent.top;
    }
    return place;
}

} // namespace layout
