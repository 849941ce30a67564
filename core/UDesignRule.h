#pragma once

// The window's design is in pixels for a screen of 96 pixels per inch, where its font's text is
// 13 pixels high. On a screen of another resolution the window keeps its designed place and
// outer size and its font follows the screen; when that font's text is then no longer 13 high,
// the places, sizes and fonts inside the window follow the text. Both programs lay out their
// window by this one rule, in the screen's own pixels.
class TDesignRule {
public:
    // dpi: the screen's pixels per inch.
    explicit TDesignRule(int dpi);

    // The window font's character height on this screen.
    int WindowFontHeight() const;
    // Takes the height of "0" measured in the window font; nothing inside the window is scaled
    // before, nor ever at 96 pixels per inch, where the design holds as it is.
    void SetTextHeight(int measured);
    // A design size, place or font height of a control inside the window, on this screen.
    int Scaled(int designPixels) const;

private:
    int FDpi;
    int FTextHeight;
};
