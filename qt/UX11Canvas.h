#pragma once

#include <QImage>
#include <QRect>

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

struct xcb_connection_t;
class QWidget;

// The picture of a widget's own X window, kept in a pixmap on the X server: pixels drawn by the
// program are put there, rows move there, and rows of glyph cells are drawn there from the
// cells of an atlas that the server keeps as a glyph set (the RENDER extension's). What changed
// is then copied to the window. A turn that moves the rows and adds a few sends a request or two
// a row and waits for no reply, where Qt's shared-memory backing store makes a round trip before
// every paint and sends the picture's pixels again.
//
// Only for the X11 pixels the program's images have (24-bit true colour in 32 bits, the host's
// byte order) at one device pixel per pixel, with RENDER; elsewhere there is no canvas.
class TX11Canvas {
public:
    // Whether widgets on this display can have a canvas.
    static bool Possible();
    // The canvas of widget's X window, which this makes native; none where not Possible().
    static std::unique_ptr<TX11Canvas> Of(QWidget& widget);
    ~TX11Canvas();
    TX11Canvas(const TX11Canvas&) = delete;
    TX11Canvas& operator=(const TX11Canvas&) = delete;

    // Makes the picture size big, for the widget's window as it is now. True when it holds what
    // was drawn before; false when it is new (then everything must be drawn) or when the window is
    // not made yet (then nothing can be).
    bool Ready(QSize size);
    // Whether the widget's window turned out to have other pixels than the canvas's (a visual
    // of another depth): then the widget must be painted by Qt again.
    bool Refused() const { return FRefused; }

    // image's pixels (RGB32) with top-left at at.
    void Put(const QImage& image, QPoint at);
    void Fill(const QRect& area, QRgb colour);
    // Moves what area shows up by dy pixels; the rows it leaves keep their old pixels.
    void ScrollUp(const QRect& area, int dy);
    // The cells of bytes side by side with top-left at at: atlas (RGB32) holds 256 cells of cell
    // pixels side by side, the byte's cell at byte * cell. An atlas goes to the server once
    // while it stays the same image.
    void Cells(const QImage& atlas, int cell, std::string_view bytes, QPoint at);
    // Copies area of the picture to the window and sends what is queued.
    void Show(const QRect& area);

private:
    TX11Canvas(xcb_connection_t* connection, QWidget& widget);
    void Release();
    std::uint32_t GlyphSetOf(const QImage& atlas, int cell);

    struct TAtlas {
        qint64 Key = 0;
        std::uint32_t GlyphSet = 0;
    };

    xcb_connection_t* FConnection;
    QWidget& FWidget;
    std::uint32_t FWindow = 0;
    std::uint32_t FGc = 0;
    std::uint32_t FPixmap = 0;
    std::uint32_t FPicture = 0; // FPixmap's, for RENDER
    std::uint32_t FWhite = 0;   // the source that lets a glyph's own colours through
    QSize FSize;
    // The text's colours with and without the focus, and a font's before a change.
    std::array<TAtlas, 4> FAtlases{};
    std::size_t FNextAtlas = 0;
    bool FRefused = false;
};
