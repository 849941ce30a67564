#include "UFrameFit.h"

#include <algorithm>

namespace {

// The start of a span of length size within [low, high): as near start as it fits.
int Clamped(int start, int size, int low, int high) {
    return std::max(low, std::min(start, high - size));
}

} // namespace

TScreenRect FittedFrame(const TScreenRect& design, const TScreenRect& monitor,
                        const TScreenRect& workArea) {
    if (monitor.Empty())
        return design;
    const TScreenRect work = workArea.Empty() ? monitor : workArea;
    TScreenRect frame{monitor.Left + design.Left, monitor.Top + design.Top, design.Width,
                      design.Height};
    if (work.Contains(frame))
        return frame;
    frame.Width = std::min(frame.Width, work.Width);
    frame.Height = std::min(frame.Height, work.Height);
    frame.Left = Clamped(frame.Left, frame.Width, work.Left, work.Right());
    frame.Top = Clamped(frame.Top, frame.Height, work.Top, work.Bottom());
    return frame;
}

TScreenRect WorkAreaBeside(const TScreenRect& workArea, const TScreenRect& taskbar) {
    const int left = std::max(workArea.Left, taskbar.Left);
    const int top = std::max(workArea.Top, taskbar.Top);
    const int right = std::min(workArea.Right(), taskbar.Right());
    const int bottom = std::min(workArea.Bottom(), taskbar.Bottom());
    if (workArea.Empty() || taskbar.Empty() || left >= right || top >= bottom)
        return workArea;
    TScreenRect rest = workArea;
    const bool across = left == workArea.Left && right == workArea.Right();
    const bool along = top == workArea.Top && bottom == workArea.Bottom();
    if (across && bottom == workArea.Bottom() && top > workArea.Top) {
        rest.Height = top - workArea.Top;
    } else if (across && top == workArea.Top && bottom < workArea.Bottom()) {
        rest.Top = bottom;
        rest.Height = workArea.Bottom() - bottom;
    } else if (along && right == workArea.Right() && left > workArea.Left) {
        rest.Width = left - workArea.Left;
    } else if (along && left == workArea.Left && right < workArea.Right()) {
        rest.Left = right;
        rest.Width = workArea.Right() - right;
    }
    return rest;
}

TScreenRect CentredOn(const TScreenRect& suggested, int width, int height) {
    return {suggested.Left + (suggested.Width - width) / 2,
            suggested.Top + (suggested.Height - height) / 2, width, height};
}
