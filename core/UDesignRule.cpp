/*
 * Scales design measures in two steps: the window font by the screen's resolution, and everything
 * inside the window by the measured height of that font's text. Until SetTextHeight accepts a
 * measurement, Scaled multiplies and divides by the same height and returns its input.
 */
#include "UDesignRule.h"

#include "UDesign.h"

#include <cstdint>

namespace {

// value * numerator / denominator, rounded half away from zero, as the system's MulDiv rounds.
int MulDivRounded(int value, int numerator, int denominator) {
    // The product is taken in 64 bits so that it cannot overflow. Scaling 10 by 16/13 gives (160 +
    // 6) / 13 = 12; a negative product has the half subtracted, because integer division cuts
    // toward zero.
    const std::int64_t product = std::int64_t(value) * numerator;
    const std::int64_t half = denominator / 2;
    return int(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

} // namespace

TDesignRule::TDesignRule(int dpi)
    : FDpi(dpi > 0 ? dpi : Design::Dpi), FTextHeight(Design::TextHeight) {}

int TDesignRule::WindowFontHeight() const {
    return MulDivRounded(Design::WindowFontHeight, FDpi, Design::Dpi);
}

void TDesignRule::SetTextHeight(int measured) {
    if (FDpi != Design::Dpi && measured > 0)
        FTextHeight = measured;
}

int TDesignRule::Scaled(int designPixels) const {
    return MulDivRounded(designPixels, FTextHeight, Design::TextHeight);
}
