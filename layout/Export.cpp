// layout-export: the windows' table (layout/Windows.h) for what is no C++.
//
//   layout-export json FILE   every window and control, for the layout tests
//   layout-export css FILE    the page's places of its controls, and the
//                             media query of its phone layout (web/page.css
//                             takes them in at build time)
//
// The rules the page gets have no weight (":where"): every rule of page.css,
// the one-column layout of a phone among them, takes precedence over them.
#include "layout/Windows.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

namespace {

using layout::Control;
using layout::Kind;
using layout::Rect;
using layout::Window;

std::string Quoted(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            quoted += escape;
        } else {
            quoted += c; // the words are UTF-8, as JSON is
        }
    }
    return quoted + "\"";
}

const char* KindName(Kind kind) {
    switch (kind) {
    case Kind::Image:
        return "image";
    case Kind::Label:
        return "label";
    case Kind::Shape:
        return "shape";
    case Kind::Panel:
        return "panel";
    case Kind::GroupBox:
        return "groupbox";
    case Kind::Edit:
        return "edit";
    case Kind::Memo:
        return "memo";
    case Kind::Button:
        return "button";
    }
    return "";
}

std::string RectJson(const Rect& r) {
    return "[" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
           std::to_string(r.width) + ", " + std::to_string(r.height) + "]";
}

std::string FontJson(const layout::Font& font) {
    return "{\"face\": " + Quoted(font.face) + ", \"pixels\": " + std::to_string(font.pixels) +
           ", \"bold\": " + (font.bold ? "true" : "false") + "}";
}

void WriteJson(std::ostream& out) {
    out << "{\n";
    bool firstWindow = true;
    for (const Window* window : layout::kWindows) {
        out << (firstWindow ? "" : ",\n") << "  " << Quoted(window->name) << ": {\n"
            << "    \"place\": " << RectJson(window->place) << ",\n"
            << "    \"font\": " << FontJson(window->font) << ",\n"
            << "    \"controls\": {\n";
        firstWindow = false;
        bool first = true;
        for (const Control& c : window->controls) {
            out << (first ? "" : ",\n") << "      " << Quoted(c.name) << ": {\"kind\": \""
                << KindName(c.kind) << "\", \"parent\": " << Quoted(c.parent)
                << ", \"place\": " << RectJson(c.place) << ", \"caption\": " << Quoted(c.caption)
                << ", \"picture\": " << Quoted(c.picture) << ", \"font\": " << FontJson(c.font)
                << ", \"tab\": " << c.tab << ", \"reader\": " << Quoted(c.reader)
                << ", \"hint\": " << Quoted(c.hint) << ", \"action\": ";
            const std::optional<layout::Action> action = layout::ActionOf(*window, c.name);
            out << Quoted(action ? layout::ActionName(*action) : "") << "}";
            first = false;
        }
        out << "\n    }\n  }";
    }
    out << ",\n  \"Phone\": {\"media\": " << Quoted(layout::PhoneMedia())
        << ", \"target\": " << layout::kPhoneTarget
        << ", \"fieldText\": " << layout::kPhoneFieldText << ", \"controls\": {";
    bool first = true;
    for (const layout::PhoneControl& c : layout::kPhoneControls) {
        out << (first ? "" : ", ") << Quoted(c.name) << ": {\"caption\": " << Quoted(c.caption)
            << ", \"column\": " << c.column << "}";
        first = false;
    }
    out << "}}\n}\n";
}

// ---- The page ----------------------------------------------------------------

// The page's element for a control: its id, and the element it is placed
// in, where the page nests them otherwise than the windows do (the strips'
// texts and pictures lie in their strips, the About window's texts in its
// framed area). An empty id: the page has no element of its own for it.
struct PageElement {
    std::string id;
    std::string container; // a control's name; "" for the window
};

PageElement OnPage(const Window& window, const Control& c) {
    // The main window's frame is drawn as its Panel2's border.
    if (window.name == "Form1" && c.name == "Shape1") return {};
    // An About window's control that shares its name with one of the main
    // window is "Form2<name>" on the page, which has one id space.
    bool shared = false;
    if (window.name != "Form1")
        for (const Control& other : layout::kForm1.controls)
            shared = shared || other.name == c.name;
    PageElement element{shared ? std::string(window.name) + std::string(c.name)
                               : std::string(c.name),
                        std::string(c.parent)};
    if (c.kind == Kind::Label || c.name == "Minimizar" || c.name == "Cerrar")
        element.container = c.place.top < layout::TitleStripHeight(window) ? "Titulo" : "Status";
    if (window.name == "Form2" && (c.kind == Kind::Memo || c.kind == Kind::Image) &&
        c.name != "Titulo" && c.name != "Cerrar")
        element.container = "Shape1";
    return element;
}

// Where a container's children are measured from, in the window: its place,
// inside the 1-pixel frame of a shape it stands for (a container at the
// place of a shape is drawn with the shape's frame).
std::pair<int, int> Origin(const Window& window, const std::string& name) {
    if (name.empty()) return {0, 0};
    const Rect place = layout::Find(window, name).place;
    int frame = 0;
    for (const Control& c : window.controls)
        if (c.kind == Kind::Shape && c.place.left == place.left && c.place.top == place.top &&
            c.place.width == place.width && c.place.height == place.height)
            frame = 1;
    return {place.left + frame, place.top + frame};
}

std::string Hex(const layout::Colour& colour) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
    return hex;
}

void WriteCss(std::ostream& out) {
    // The phone layout's media query, by name: assemble-page.js puts it
    // where page.css says "@media (--phone)" and page.js "{{phone}}".
    out << "@custom-media --phone " << layout::PhoneMedia() << ";\n";
    // The colours and the title strip's height, for page.css's rules.
    out << "/* The windows' colours and strips, from layout/Windows.h (layout-export). */\n"
        << ":where(:root) { --maroon: " << Hex(layout::kMaroon)
        << "; --white: " << Hex(layout::kWhite)
        << "; --title-strip: " << layout::TitleStripHeight(layout::kForm1) << "px; }\n";
    // What each of the main window's controls does, for page.js (through
    // assemble-page.js): {"BitBtn1": "encrypt", ...}.
    out << "/* actions: {";
    bool first = true;
    for (const layout::Binding& binding : layout::kForm1.actions) {
        out << (first ? "" : ", ") << Quoted(binding.control) << ": \""
            << layout::ActionName(binding.action) << "\"";
        first = false;
    }
    out << "} */\n";
    out << "/* The windows' places, from layout/Windows.h (layout-export). */\n";
    for (const Window* window : layout::kWindows) {
        out << ":where(#" << window->name << ") { width: " << window->place.width
            << "px; height: " << window->place.height << "px; }\n";
        for (const Control& c : window->controls) {
            const PageElement element = OnPage(*window, c);
            if (element.id.empty()) continue;
            const auto [x, y] = Origin(*window, element.container);
            // A group box's children are placed inside its 1-pixel frame
            // and below its caption's line, where the browser starts the
            // box's inside (page.css sets the line's height as
            // --caption-line).
            const bool inGroup = !element.container.empty() &&
                                 layout::Find(*window, element.container).kind == Kind::GroupBox;
            out << ":where(#" << element.id << ") { left: " << c.place.left - x - (inGroup ? 1 : 0)
                << "px; top: ";
            if (inGroup)
                out << "calc(" << c.place.top - y << "px - var(--caption-line))";
            else
                out << c.place.top - y << "px";
            out << ";";
            if (c.place.width) out << " width: " << c.place.width << "px;";
            if (c.place.height) out << " height: " << c.place.height << "px;";
            out << " }\n";
        }
    }
    // The phone's own buttons, in their row; the row shows on a phone only.
    out << "@media (--phone) {\n";
    for (const layout::PhoneControl& c : layout::kPhoneControls)
        out << "    :where(#" << c.name << ") { grid-column: " << c.column
            << "; min-width: " << layout::kPhoneTarget << "px; min-height: " << layout::kPhoneTarget
            << "px; }\n";
    out << "}\n";
}

} // namespace

int main(int argc, char** argv) {
    const std::string what = argc == 3 ? argv[1] : "";
    if (what != "json" && what != "css") {
        std::cerr << "usage: layout-export json|css FILE\n";
        return 2;
    }
    std::ostringstream text;
    if (what == "json")
        WriteJson(text);
    else
        WriteCss(text);
    std::ofstream file(argv[2], std::ios::binary);
    file << text.str();
    file.close();
    if (!file) {
        std::cerr << "layout-export: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
