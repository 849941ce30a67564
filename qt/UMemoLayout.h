#pragma once

#include <QFont>
#include <QImage>
#include <QPalette>
#include <QRawFont>
#include <QTextLayout>

#include <array>
#include <memory>
#include <string_view>
#include <vector>

class QPainter;

// The glyphs of a fixed-pitch font for the Latin-1 characters it can draw at one advance, so
// that lines of them can be laid out by counting and drawn without shaping.
class TMonoGlyphs {
public:
    explicit TMonoGlyphs(const QFont& font);

    // Whether every byte of line has such a glyph (printable, not a tab or a control byte).
    bool Covers(std::string_view line) const;
    qreal Advance() const { return FAdvance; }

    // Draws text as one row with top-left at at, [from, to) in the selection's colours, on the
    // background up to width. With a whole-pixel advance and solid colours, every glyph is
    // blended once into an opaque cell and a row is cells copied side by side; otherwise the
    // glyphs are drawn one by one.
    void DrawRow(QPainter& painter, QPointF at, std::string_view text, int rowHeight,
                 const QPalette& palette, int from, int to, int width) const;

    // For a target that copies cells itself: where DrawRow draws rows in palette's colours as
    // cells, the atlas of the text's colours (256 cells of Cell() pixels side by side, rowHeight
    // high), else null. Cell() is 0 where the advance is not whole pixels.
    const QImage* Atlas(const QPalette& palette, int rowHeight) const;
    int Cell() const { return FCell; }

private:
    struct TCells {
        QRgb Text = 0, Back = 0;
        QImage Image; // 256 cells side by side
    };
    const TCells& CellsFor(const QColor& text, const QColor& back, int rowHeight) const;
    bool DrawsCells(const QPalette& palette, qreal devicePixelRatio) const;
    qreal Ascent() const { return FFont.ascent(); }
    void DrawGlyphs(QPainter& painter, QPointF at, std::string_view text) const;

    QRawFont FFont;
    qreal FAdvance = 0;
    int FCell = 0;                        // the advance in whole pixels, or 0
    std::array<quint32, 256> FGlyphs{};   // 0: no glyph of that advance
    mutable std::array<TCells, 2> FCells; // the text's colours and the selection's
    mutable int FLastCells = 1;           // the slot used last
    mutable QImage FRow;
};

// One line laid out in rows at a width: where each row starts, where a column stands, and how
// the rows draw. Lines a fixed-pitch font covers wrap by columns and draw through TMonoGlyphs; any
// other line goes through Qt's text layout, as a text widget would show it. Both wrap at a word
// boundary, or anywhere in a word wider than the width.
class TLineLayout {
public:
    TLineLayout(std::string_view line, const QFont& font, const TMonoGlyphs* mono, qreal width,
                int rowHeight);

    int Rows() const;
    // Whether the line draws through TMonoGlyphs, and then a row's bytes.
    bool Mono() const { return FMono != nullptr; }
    std::string_view RowText(int row) const;
    // The row that shows column (the line's length: its last row).
    int RowOf(int column) const;
    int RowStart(int row) const;
    // The columns on row, spaces that hang past the width included.
    int RowLength(int row) const;
    // Where column stands on its row, from the text's left edge.
    qreal X(int column) const;
    // The column nearest to x on row.
    int ColumnAt(int row, qreal x) const;

    // Draws the rows with top-left at origin, background included up to width; selection as
    // [from, to) columns (empty: none); caret: a column, or -1.
    void Draw(QPainter& painter, QPointF origin, int width, const QPalette& palette, int from,
              int to, int caret) const;

private:
    std::string FText;                    // the fast path's bytes
    const TMonoGlyphs* FMono = nullptr;   // set on the fast path
    std::vector<int> FStarts;             // the fast path's row starts
    std::unique_ptr<QTextLayout> FLayout; // the general path
    int FRowHeight;
};
