// Both windows, built in this process at the display's scale (96 dots per
// inch in the tests' wine prefix), then told they are on a monitor of
// another scale (WM_DPICHANGED, as Windows tells a window moved to one):
// each takes that scale as it would have been built at it, at the place it
// is offered, and back.
#include "win/Unit1.h"
#include "win/Unit2.h"

#include "layout/Windows.h"

#include <commctrl.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Placed {
    int id;
    RECT place; // in the window's client area
    LONG fontHeight;
};

LONG FontHeight(HWND control) {
    const auto font = reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0));
    LOGFONTW face{};
    return font && ::GetObjectW(font, sizeof face, &face) ? face.lfHeight : 0;
}

BOOL CALLBACK AddControl(HWND control, LPARAM list) {
    auto* placed = reinterpret_cast<std::vector<Placed>*>(list);
    const HWND parent = ::GetAncestor(control, GA_PARENT);
    RECT place{};
    ::GetWindowRect(control, &place);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&place), 2);
    placed->push_back({::GetDlgCtrlID(control), place, FontHeight(control)});
    return TRUE;
}

std::vector<Placed> Controls(HWND window) {
    std::vector<Placed> placed;
    ::EnumChildWindows(window, AddControl, reinterpret_cast<LPARAM>(&placed));
    return placed;
}

RECT WindowRect(HWND window) {
    RECT place{};
    ::GetWindowRect(window, &place);
    return place;
}

// What Windows sends a window moved onto a monitor of `dpi` dots per inch,
// with the place it offers the window there.
void MoveToMonitorOf(HWND window, int dpi, POINT at) {
    const RECT now = WindowRect(window);
    RECT offered{at.x, at.y, at.x + ::MulDiv(now.right - now.left, dpi, 96),
                 at.y + ::MulDiv(now.bottom - now.top, dpi, 96)};
    ::SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&offered));
}

// Whether `value` is within a pixel of `base` times 3/2.
bool Scaled(LONG value, LONG base) {
    const LONG want = ::MulDiv(base, 144, 96);
    return value >= want - 1 && value <= want + 1;
}

// How a window's texts take their font at another scale: in proportion, or
// (the About window's, TForm2::TakeScale) no larger than that and down to
// three quarters of it, a smaller one where not every line would show.
enum class Fonts { InProportion, FittedToTheirText };

void ExpectScaledBy3Over2(const std::vector<Placed>& at144, const std::vector<Placed>& at96,
                          Fonts fonts) {
    ASSERT_EQ(at144.size(), at96.size());
    for (std::size_t i = 0; i < at96.size(); ++i) {
        SCOPED_TRACE("control " + std::to_string(at96[i].id));
        EXPECT_EQ(at144[i].id, at96[i].id);
        EXPECT_TRUE(Scaled(at144[i].place.left, at96[i].place.left));
        EXPECT_TRUE(Scaled(at144[i].place.top, at96[i].place.top));
        EXPECT_TRUE(Scaled(at144[i].place.right, at96[i].place.right));
        EXPECT_TRUE(Scaled(at144[i].place.bottom, at96[i].place.bottom));
        const LONG inProportion = ::MulDiv(at96[i].fontHeight, 144, 96);
        if (fonts == Fonts::InProportion || at96[i].fontHeight == 0) {
            EXPECT_EQ(at144[i].fontHeight, inProportion);
        } else { // heights are negative: character heights in pixels
            EXPECT_GE(at144[i].fontHeight, inProportion);
            EXPECT_LE(at144[i].fontHeight * 4, inProportion * 3 + 3);
        }
    }
}

bool Same(const std::vector<Placed>& a, const std::vector<Placed>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].id != b[i].id || !::EqualRect(&a[i].place, &b[i].place) ||
            a[i].fontHeight != b[i].fontHeight)
            return false;
    return true;
}

// Moves `window` to a monitor at 144 dots per inch and back to one at 96:
// there it is `at144` large at the place offered, each control within a
// pixel of 1.5 times its place and its font 1.5 times as high; back, every
// control is where it was built.
void ExpectFollowsTheMonitorsScale(HWND window, SIZE at144, Fonts fonts) {
    const std::vector<Placed> at96 = Controls(window);
    ASSERT_FALSE(at96.empty());

    MoveToMonitorOf(window, 144, {40, 30});
    const RECT there = WindowRect(window);
    EXPECT_EQ(there.left, 40);
    EXPECT_EQ(there.top, 30);
    EXPECT_EQ(there.right - there.left, at144.cx);
    EXPECT_EQ(there.bottom - there.top, at144.cy);
    ExpectScaledBy3Over2(Controls(window), at96, fonts);

    MoveToMonitorOf(window, 96, {10, 20});
    const RECT back = WindowRect(window);
    EXPECT_EQ(back.left, 10);
    EXPECT_EQ(back.top, 20);
    EXPECT_TRUE(Same(Controls(window), at96)) << "back at 96, not as built";
}

class WindowScale : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(Scale::OfDesktop().Dpi(), 96) << "the test's prefix is set to another scale";
    }
};

TEST_F(WindowScale, BothWindowsTakeTheScaleOfTheMonitorTheyAreMovedTo) {
    TForm1 main;
    EXPECT_EQ(FontHeight(main.BitBtn1), -11);
    EXPECT_EQ(FontHeight(main.Texto), -13);
    {
        SCOPED_TRACE("the main window");
        ExpectFollowsTheMonitorsScale(main.Handle(), {1197, 984}, Fonts::InProportion);
    }
    TForm2 about(main.Handle());
    SCOPED_TRACE("the About window");
    ExpectFollowsTheMonitorsScale(about.Handle(), {702, 816}, Fonts::FittedToTheirText);
}

// At 96 dots per inch every control stands where the windows' table
// (layout/Windows.h) places it in its window, as large, with its font.
TEST_F(WindowScale, BothWindowsPlaceTheirControlsAsTheTableSays) {
    TForm1 main;
    TForm2 about(main.Handle());
    const struct {
        const layout::Window& window;
        HWND handle;
        std::vector<std::pair<const char*, HWND>> controls;
    } windows[] = {
        {layout::kForm1,
         main.Handle(),
         {{"Minimizar", main.Minimizar},
          {"Cerrar", main.Cerrar},
          {"TPassword", main.TPassword},
          {"BitBtn1", main.BitBtn1},
          {"BitBtn2", main.BitBtn2},
          {"BitBtn3", main.BitBtn3},
          {"BitBtn4", main.BitBtn4},
          {"BitBtn5", main.BitBtn5},
          {"Texto", main.Texto}}},
        {layout::kForm2,
         about.Handle(),
         {{"Cerrar", about.Cerrar}, {"Memo1", about.Memo1}, {"Memo2", about.Memo2}}},
    };
    for (const auto& window : windows) {
        RECT client{};
        ::GetClientRect(window.handle, &client);
        EXPECT_EQ(client.right, window.window.place.width);
        EXPECT_EQ(client.bottom, window.window.place.height);
        for (const auto& [name, control] : window.controls) {
            SCOPED_TRACE(std::string(window.window.name) + "." + name);
            const layout::Control& row = layout::Find(window.window, name);
            RECT place{};
            ::GetWindowRect(control, &place);
            ::MapWindowPoints(nullptr, window.handle, reinterpret_cast<POINT*>(&place), 2);
            const RECT want = PlaceOf(row.place);
            EXPECT_TRUE(::EqualRect(&place, &want))
                << place.left << "," << place.top << "," << place.right << "," << place.bottom;
            if (row.kind != layout::Kind::Image) EXPECT_EQ(FontHeight(control), -row.font.pixels);
        }
    }
}

// The pictures drawn at twice their size are taken past 1.5 times 96 dots
// per inch, scaled down; at 1.5 and below, those of their own size, scaled
// up.
TEST(PictureScale, TheTwiceSizePicturesAreTakenPastOneAndAHalf) {
    const struct {
        int dpi;
        bool twice;
    } rows[] = {{96, false}, {120, false}, {143, false}, {144, false},
                {145, true}, {168, true},  {192, true},  {288, true}};
    for (const auto& row : rows)
        EXPECT_EQ(Scale(row.dpi).TwiceSizePictures(), row.twice) << row.dpi << " dots per inch";
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); // for the JPEG pictures
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&controls);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
