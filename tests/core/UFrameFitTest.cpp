// Where the main window opens on the screens players have: the design where it fits, and
// within the work area (the monitor less its panels and taskbars) where it does not.

#include "UFrameFit.h"
#include "UDesign.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>

std::ostream& operator<<(std::ostream& out, const TScreenRect& r) {
    return out << r.Left << "," << r.Top << " " << r.Width << "x" << r.Height;
}

namespace {

const TScreenRect DesignFrame{Design::Left, Design::Top, Design::OuterWidth, Design::OuterHeight};

struct TFrameCase {
    const char* Screen;
    TScreenRect Monitor, WorkArea, Expected;
};

TEST(FrameFitTest, TheDesignWhereItFitsAndWithinTheWorkAreaWhereNot) {
    const TFrameCase cases[] = {
        {"1280x1024, a 25-pixel panel below",
         {0, 0, 1280, 1024},
         {0, 0, 1280, 999},
         {192, 156, 870, 640}},
        {"a work area the frame's bottom just reaches",
         {0, 0, 1280, 800},
         {0, 0, 1280, 796},
         {192, 156, 870, 640}},
        {"1280x800, Windows' 40-pixel taskbar",
         {0, 0, 1280, 800},
         {0, 0, 1280, 760},
         {192, 120, 870, 640}},
        {"1366x768, the taskbar", {0, 0, 1366, 768}, {0, 0, 1366, 728}, {192, 88, 870, 640}},
        {"1280x720, the taskbar", {0, 0, 1280, 720}, {0, 0, 1280, 680}, {192, 40, 870, 640}},
        {"1024x600 netbook, a 26-pixel panel: moved left, and as high as the work area",
         {0, 0, 1024, 600},
         {0, 0, 1024, 574},
         {154, 0, 870, 574}},
        {"a panel on top", {0, 0, 1024, 600}, {0, 24, 1024, 576}, {154, 24, 870, 576}},
        {"800x480: as large as the work area",
         {0, 0, 800, 480},
         {0, 0, 800, 450},
         {0, 0, 800, 450}},
        {"a wide panel on the left", {0, 0, 1024, 768}, {250, 0, 774, 768}, {250, 128, 774, 640}},
        {"the primary monitor on the right of another",
         {1280, 0, 1280, 1024},
         {1280, 0, 1280, 1000},
         {1472, 156, 870, 640}},
        {"a small primary monitor on the right",
         {1280, 0, 1024, 600},
         {1280, 0, 1024, 574},
         {1434, 0, 870, 574}},
        {"a monitor left of the origin",
         {-1366, 0, 1366, 768},
         {-1366, 0, 1366, 728},
         {-1174, 88, 870, 640}},
        {"no work area known: the monitor's bounds", {0, 0, 1366, 768}, {}, {192, 128, 870, 640}},
        {"no monitor known: the design", {}, {}, {192, 156, 870, 640}},
    };
    for (const TFrameCase& c : cases) {
        SCOPED_TRACE(c.Screen);
        const TScreenRect frame = FittedFrame(DesignFrame, c.Monitor, c.WorkArea);
        EXPECT_EQ(frame, c.Expected);
        if (!c.Monitor.Empty()) {
            EXPECT_TRUE((c.WorkArea.Empty() ? c.Monitor : c.WorkArea).Contains(frame));
        }
    }
}

struct TTaskbarCase {
    const char* Desktop;
    TScreenRect WorkArea, Taskbar, Expected;
};

TEST(FrameFitTest, ATaskbarLeftInTheWorkAreaTakesItsEdgeOff) {
    const TScreenRect screen{0, 0, 1280, 800};
    const TTaskbarCase cases[] = {
        {"Wine 10's desktop: the whole screen, a 20-pixel taskbar below",
         screen,
         {0, 780, 1280, 20},
         {0, 0, 1280, 780}},
        {"a taskbar on top", screen, {0, 0, 1280, 30}, {0, 30, 1280, 770}},
        {"on the left", screen, {0, 0, 60, 800}, {60, 0, 1220, 800}},
        {"on the right", screen, {1220, 0, 60, 800}, {0, 0, 1220, 800}},
        {"reaching past the screen's edges", screen, {-2, 778, 1284, 24}, {0, 0, 1280, 778}},
        {"Windows: the taskbar already outside the work area",
         {0, 0, 1280, 760},
         {0, 760, 1280, 40},
         {0, 0, 1280, 760}},
        {"an auto-hidden taskbar's last two pixels", screen, {0, 798, 1280, 40}, {0, 0, 1280, 798}},
        {"on another monitor", screen, {1280, 760, 1280, 40}, screen},
        {"not across the whole edge", screen, {0, 780, 600, 20}, screen},
        {"in the middle", screen, {0, 400, 1280, 20}, screen},
        {"covering the whole work area", screen, {0, 0, 1280, 800}, screen},
        {"no taskbar", screen, {}, screen},
        {"no work area known", {}, {0, 780, 1280, 20}, {}},
    };
    for (const TTaskbarCase& c : cases) {
        SCOPED_TRACE(c.Desktop);
        EXPECT_EQ(WorkAreaBeside(c.WorkArea, c.Taskbar), c.Expected);
    }
}

// Dragged onto a monitor of another resolution, the system suggests the frame scaled for it; the
// frame keeps its outer size in pixels and takes the suggestion's centre, which the pointer and
// the new monitor hold, not its corner, which a larger frame than the suggestion would reach
// back over the edge from.
TEST(FrameFitTest, AFrameMovedToAnotherResolutionKeepsItsSizeAboutTheSuggestionsCentre) {
    const struct {
        const char* Move;
        TScreenRect Suggested, Expected;
    } cases[] = {
        {"the same resolution: the suggestion itself", {400, 300, 870, 640}, {400, 300, 870, 640}},
        {"onto 144 pixels per inch on the right, from 96",
         {1800, 100, 1305, 960},
         {2017, 260, 870, 640}},
        {"onto 96 from 144, the suggestion smaller than the frame",
         {100, 200, 580, 427},
         {-45, 94, 870, 640}},
        {"onto 120 on a monitor left of the origin",
         {-1200, 50, 1088, 800},
         {-1091, 130, 870, 640}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Move);
        const TScreenRect frame = CentredOn(c.Suggested, 870, 640);
        EXPECT_EQ(frame, c.Expected);
        EXPECT_LE(
            std::abs(2 * frame.Left + frame.Width - (2 * c.Suggested.Left + c.Suggested.Width)), 1);
        EXPECT_LE(
            std::abs(2 * frame.Top + frame.Height - (2 * c.Suggested.Top + c.Suggested.Height)), 1);
    }
}

} // namespace
