#include "UX11Canvas.h"

#include "UX11.h"

#include <QGuiApplication>
#include <QSysInfo>
#include <QWidget>

#include <algorithm>

#include <xcb/render.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using X11::Connection;

// Requests of pixels are cut to at most this size, and to half the server's limit: a smaller
// request lets the server go on with the program's other requests between them, and one past
// the limit would end the connection.
std::size_t PutBytes(xcb_connection_t* c) {
    return std::min<std::size_t>(256 * 1024, std::size_t(xcb_get_maximum_request_length(c)) * 2);
}

// RENDER's picture formats for the canvas's pixmap (the 24-bit visual's) and for the glyphs
// (32-bit ARGB), found once; zero where the server has no RENDER or no such format.
struct TFormats {
    xcb_render_pictformat_t Rgb = 0, Argb = 0;
};

TFormats FormatsOf(xcb_connection_t* c) {
    TFormats found;
    const xcb_query_extension_reply_t* render = xcb_get_extension_data(c, &xcb_render_id);
    if (!render || !render->present)
        return found;
    // Solid fills came with 0.10.
    auto* version = xcb_render_query_version_reply(c, xcb_render_query_version(c, 0, 11), nullptr);
    const bool solid = version && (version->major_version > 0 || version->minor_version >= 10);
    std::free(version);
    auto* formats =
        xcb_render_query_pict_formats_reply(c, xcb_render_query_pict_formats(c), nullptr);
    if (!solid || !formats) {
        std::free(formats);
        return found;
    }
    for (auto f = xcb_render_query_pict_formats_formats_iterator(formats); f.rem;
         xcb_render_pictforminfo_next(&f)) {
        const xcb_render_pictforminfo_t& info = *f.data;
        const xcb_render_directformat_t& d = info.direct;
        const bool rgb = info.type == XCB_RENDER_PICT_TYPE_DIRECT && d.red_shift == 16 &&
                         d.red_mask == 0xff && d.green_shift == 8 && d.green_mask == 0xff &&
                         d.blue_shift == 0 && d.blue_mask == 0xff;
        if (rgb && info.depth == 24 && d.alpha_mask == 0)
            found.Rgb = info.id;
        if (rgb && info.depth == 32 && d.alpha_shift == 24 && d.alpha_mask == 0xff)
            found.Argb = info.id;
    }
    std::free(formats);
    return found;
}

const TFormats& Formats(xcb_connection_t* c) {
    static const TFormats formats = FormatsOf(c);
    return formats;
}

} // namespace

bool TX11Canvas::Possible() {
    xcb_connection_t* c = Connection();
    if (!c || qGuiApp->devicePixelRatio() != 1.0)
        return false;
    const xcb_setup_t* setup = xcb_get_setup(c);
    const bool hostLittle = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    if ((setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) != hostLittle)
        return false;
    bool pixels32 = false;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == 24)
            pixels32 = f.data->bits_per_pixel == 32 && f.data->scanline_pad == 32;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
    if (!pixels32 || !screen || screen->root_depth != 24 || !Formats(c).Rgb || !Formats(c).Argb)
        return false;
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d))
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->visual_id == screen->root_visual)
                return v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR &&
                       v.data->red_mask == 0xff0000 && v.data->green_mask == 0xff00 &&
                       v.data->blue_mask == 0xff;
    return false;
}

std::unique_ptr<TX11Canvas> TX11Canvas::Of(QWidget& widget) {
    if (!Possible())
        return nullptr;
    // A window of its own, painted by the program alone; its parents stay Qt's.
    widget.setAttribute(Qt::WA_DontCreateNativeAncestors);
    widget.setAttribute(Qt::WA_NativeWindow);
    widget.setAttribute(Qt::WA_PaintOnScreen);
    widget.setAttribute(Qt::WA_NoSystemBackground);
    return std::unique_ptr<TX11Canvas>(new TX11Canvas(Connection(), widget));
}

TX11Canvas::TX11Canvas(xcb_connection_t* connection, QWidget& widget)
    : FConnection(connection), FWidget(widget) {}

TX11Canvas::~TX11Canvas() {
    if (Connection() != FConnection)
        return; // the connection is gone, and everything made on it
    Release();
    for (const TAtlas& atlas : FAtlases)
        if (atlas.GlyphSet)
            xcb_render_free_glyph_set(FConnection, atlas.GlyphSet);
    if (FWhite)
        xcb_render_free_picture(FConnection, FWhite);
    xcb_flush(FConnection);
}

void TX11Canvas::Release() {
    if (FPicture)
        xcb_render_free_picture(FConnection, FPicture);
    if (FPixmap)
        xcb_free_pixmap(FConnection, FPixmap);
    if (FGc)
        xcb_free_gc(FConnection, FGc);
    FPicture = FPixmap = FGc = 0;
    FSize = QSize();
}

bool TX11Canvas::Ready(QSize size) {
    const auto window = std::uint32_t(FWidget.internalWinId());
    if (window != FWindow) {
        Release();
        FWindow = window;
        if (FWindow) {
            auto* geometry = xcb_get_geometry_reply(
                FConnection, xcb_get_geometry(FConnection, FWindow), nullptr);
            FRefused = !geometry || geometry->depth != 24;
            std::free(geometry);
        }
    }
    if (!FWindow || FRefused || size.isEmpty())
        return false;
    if (!FGc) {
        // Copies from the pixmap never find parts missing, so they need no exposure events.
        const std::uint32_t values[] = {0};
        FGc = xcb_generate_id(FConnection);
        xcb_create_gc(FConnection, FGc, FWindow, XCB_GC_GRAPHICS_EXPOSURES, values);
    }
    if (!FWhite) {
        FWhite = xcb_generate_id(FConnection);
        xcb_render_create_solid_fill(FConnection, FWhite, {0xffff, 0xffff, 0xffff, 0xffff});
    }
    if (size == FSize)
        return true;
    if (FPicture)
        xcb_render_free_picture(FConnection, FPicture);
    if (FPixmap)
        xcb_free_pixmap(FConnection, FPixmap);
    FPixmap = xcb_generate_id(FConnection);
    xcb_create_pixmap(FConnection, 24, FPixmap, FWindow, std::uint16_t(size.width()),
                      std::uint16_t(size.height()));
    FPicture = xcb_generate_id(FConnection);
    xcb_render_create_picture(FConnection, FPicture, FPixmap, Formats(FConnection).Rgb, 0, nullptr);
    FSize = size;
    return false;
}

void TX11Canvas::Put(const QImage& image, QPoint at) {
    if (!FPixmap)
        return;
    const QImage pixels = image.format() == QImage::Format_RGB32
                              ? image
                              : image.convertToFormat(QImage::Format_RGB32);
    const auto line = std::size_t(pixels.bytesPerLine());
    const int step = std::max(1, int(PutBytes(FConnection) / line));
    for (int y = 0; y < pixels.height(); y += step) {
        const int rows = std::min(step, pixels.height() - y);
        xcb_put_image(FConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, FPixmap, FGc,
                      std::uint16_t(pixels.width()), std::uint16_t(rows), std::int16_t(at.x()),
                      std::int16_t(at.y() + y), 0, 24, std::uint32_t(line * std::size_t(rows)),
                      pixels.constScanLine(y));
    }
}

void TX11Canvas::Fill(const QRect& area, QRgb colour) {
    if (!FPixmap || area.isEmpty())
        return;
    const std::uint32_t pixel[] = {colour & 0xffffffu};
    xcb_change_gc(FConnection, FGc, XCB_GC_FOREGROUND, pixel);
    const xcb_rectangle_t rect{std::int16_t(area.x()), std::int16_t(area.y()),
                               std::uint16_t(area.width()), std::uint16_t(area.height())};
    xcb_poly_fill_rectangle(FConnection, FPixmap, FGc, 1, &rect);
}

void TX11Canvas::ScrollUp(const QRect& area, int dy) {
    if (!FPixmap || dy <= 0 || dy >= area.height())
        return;
    xcb_copy_area(FConnection, FPixmap, FPixmap, FGc, std::int16_t(area.x()),
                  std::int16_t(area.y() + dy), std::int16_t(area.x()), std::int16_t(area.y()),
                  std::uint16_t(area.width()), std::uint16_t(area.height() - dy));
}

// The atlas's 256 cells as glyphs 0 to 255, each with its top-left at the pen and moving it a
// cell on. They are opaque, so drawn with the white source and the Src operator (their colour
// channels a mask each) they land as their own pixels.
std::uint32_t TX11Canvas::GlyphSetOf(const QImage& atlas, int cell) {
    for (const TAtlas& kept : FAtlases)
        if (kept.GlyphSet && kept.Key == atlas.cacheKey())
            return kept.GlyphSet;
    TAtlas& slot = FAtlases[FNextAtlas];
    FNextAtlas = (FNextAtlas + 1) % FAtlases.size();
    if (slot.GlyphSet)
        xcb_render_free_glyph_set(FConnection, slot.GlyphSet);
    slot.Key = atlas.cacheKey();
    slot.GlyphSet = xcb_generate_id(FConnection);
    xcb_render_create_glyph_set(FConnection, slot.GlyphSet, Formats(FConnection).Argb);
    const QImage pixels = atlas.convertToFormat(QImage::Format_RGB32);
    const int height = pixels.height();
    const auto cellLine = std::size_t(cell) * 4;
    const int perRequest =
        std::max(1, int(PutBytes(FConnection) / (cellLine * std::size_t(height))));
    for (int first = 0; first < 256; first += perRequest) {
        const int count = std::min(perRequest, 256 - first);
        std::vector<std::uint32_t> ids;
        std::vector<xcb_render_glyphinfo_t> infos;
        std::vector<std::uint8_t> data;
        data.reserve(std::size_t(count) * cellLine * std::size_t(height));
        for (int g = first; g < first + count; ++g) {
            ids.push_back(std::uint32_t(g));
            infos.push_back(
                {std::uint16_t(cell), std::uint16_t(height), 0, 0, std::int16_t(cell), 0});
            for (int y = 0; y < height; ++y) {
                const uchar* line = pixels.constScanLine(y) + std::size_t(g) * cellLine;
                data.insert(data.end(), line, line + cellLine);
            }
        }
        xcb_render_add_glyphs(FConnection, slot.GlyphSet, std::uint32_t(count), ids.data(),
                              infos.data(), std::uint32_t(data.size()), data.data());
    }
    return slot.GlyphSet;
}

void TX11Canvas::Cells(const QImage& atlas, int cell, std::string_view bytes, QPoint at) {
    if (!FPicture || bytes.empty() || cell <= 0)
        return;
    const std::uint32_t glyphs = GlyphSetOf(atlas, cell);
    // Runs of at most 254 glyphs (255 would name a glyph set), each after an 8-byte header that
    // moves the pen (the first to the row, the rest not at all) and padded to 4 bytes.
    constexpr std::size_t MaxRun = 254;
    std::vector<std::uint8_t> commands;
    commands.reserve(bytes.size() + 8 * (bytes.size() / MaxRun + 1) + 4);
    for (std::size_t from = 0; from < bytes.size(); from += MaxRun) {
        const std::size_t run = std::min(MaxRun, bytes.size() - from);
        const std::int16_t dx = from == 0 ? std::int16_t(at.x()) : 0;
        const std::int16_t dy = from == 0 ? std::int16_t(at.y()) : 0;
        // Requests go in the program's own byte order.
        std::uint8_t header[8] = {std::uint8_t(run)};
        std::memcpy(header + 4, &dx, 2);
        std::memcpy(header + 6, &dy, 2);
        commands.insert(commands.end(), header, header + 8);
        commands.insert(commands.end(), bytes.begin() + std::ptrdiff_t(from),
                        bytes.begin() + std::ptrdiff_t(from + run));
        commands.resize((commands.size() + 3) / 4 * 4, 0);
    }
    // With a mask format the server gathers the row's glyphs into one mask and composites once;
    // without one it composites glyph by glyph, which cost it twice its CPU in a flood. The
    // cells touch, so the mask has no gap that Src would clear.
    xcb_render_composite_glyphs_8(FConnection, XCB_RENDER_PICT_OP_SRC, FWhite, FPicture,
                                  Formats(FConnection).Argb, glyphs, 0, 0,
                                  std::uint32_t(commands.size()), commands.data());
}

void TX11Canvas::Show(const QRect& area) {
    if (!FPixmap)
        return;
    const QRect shown = area & QRect(QPoint(0, 0), FSize);
    if (!shown.isEmpty())
        xcb_copy_area(FConnection, FPixmap, FWindow, FGc, std::int16_t(shown.x()),
                      std::int16_t(shown.y()), std::int16_t(shown.x()), std::int16_t(shown.y()),
                      std::uint16_t(shown.width()), std::uint16_t(shown.height()));
    xcb_flush(FConnection);
}
