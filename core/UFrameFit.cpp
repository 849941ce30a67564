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
