#pragma once

// A rectangle on the screen, in the screen's own pixels.
struct TScreenRect {
    int Left = 0, Top = 0, Width = 0, Height = 0;

    int Right() const { return Left + Width; } // one past the last column
    int Bottom() const { return Top + Height; }
    bool Empty() const { return Width <= 0 || Height <= 0; }
    bool Contains(const TScreenRect& other) const {
        return other.Left >= Left && other.Top >= Top && other.Right() <= Right() &&
               other.Bottom() <= Bottom();
    }
    bool operator==(const TScreenRect&) const = default;
};

// Where the main window's frame opens. The design's place counts from the top left corner of
// the monitor it falls on (as Windows counts from its primary monitor's), and where that frame
// lies within the monitor's work area (the monitor less its panels and taskbars) it is the
// design exactly. Otherwise it moves just enough to come within the work area, and what is
// still larger than the work area shrinks to it: on a small laptop or a netbook the input line,
// at the bottom, must never open under the taskbar or below the screen. An empty work area
// (none known) is the whole monitor; with no monitor known either, the design stands as it is.
TScreenRect FittedFrame(const TScreenRect& design, const TScreenRect& monitor,
                        const TScreenRect& workArea);

// The work area less a taskbar that still lies within it. Windows leaves the taskbar out of the
// work area, and then nothing changes; Wine 10's own desktop counts the whole screen as the work
// area, its taskbar along the bottom included. Such a taskbar, lying across the whole work area
// along one of its edges, takes its strip off that edge. A taskbar elsewhere (none, outside,
// or in the middle) leaves the work area as it is, and so does one that would leave nothing.
TScreenRect WorkAreaBeside(const TScreenRect& workArea, const TScreenRect& taskbar);

// Where a frame of width x height goes when the system suggests the rectangle suggested for it on
// a monitor of another resolution: the frame keeps its size, centred on the suggestion, so that
// a frame dragged across stays under the pointer and on the monitor the suggestion lies on
// (the suggestion, scaled for the new resolution, is larger or smaller than the frame).
TScreenRect CentredOn(const TScreenRect& suggested, int width, int height);
