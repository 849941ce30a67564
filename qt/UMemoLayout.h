#pragma once

#include <QFont>
#include <QImage>
#include <QPalette>
#include <QRawFont>

#include <array>
#include <string>
#include <string_view>
#include <vector>

class QPainter;

// The glyphs of a fixed-pitch font, one for each byte: the font's glyph for the byte's character
// (TAnsiCharset), whatever the font has there, each drawn in one cell of the font's advance, so
// that lines can be laid out by counting cells and drawn without shaping.
class TMonoGlyphs {
public:
    explicit TMonoGlyphs(const QFont& font);

    // A cell's width (more than 0).
    qreal Advance() const { return FAdvance; }

    // Draws text (cells, one a byte) as one row with top-left at at, the cells [from, to) in the
    // selection's colours, on the background up to width. With a whole-pixel advance and solid
    // colours, every glyph is blended once into an opaque cell and a row is cells copied side by
    // side; otherwise the glyphs are drawn one by one.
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
    void DrawGlyphs(QPainter& painter, QPointF at, std::string_view text) const;

    QFont FQtFont; // what draws the characters when Qt gives no raw font of it
    QRawFont FFont;
    qreal FAdvance = 1, FAscent = 0;
    int FCell = 0;                        // the advance in whole pixels, or 0
    std::array<quint32, 256> FGlyphs{};   // by byte
    mutable std::array<TCells, 2> FCells; // the text's colours and the selection's
    mutable int FLastCells = 1;           // the slot used last
    mutable QImage FRow;
};

// One line laid out in rows at a width, in the cells of TMonoGlyphs: the rows wrap by the memo's
// wrap rule and a byte stands where MemoWrap puts it, as in the Windows memo.
class TLineLayout {
public:
    TLineLayout(std::string_view line, const TMonoGlyphs& glyphs, qreal width, int rowHeight);

    int Rows() const { return int(FStarts.size()); }
    // A row's cells as TMonoGlyphs draws them: its bytes, a tab as the spaces to its stop.
    std::string_view RowText(int row) const;
    // The row that shows column (the line's length: its last row).
    int RowOf(int column) const;
    int RowStart(int row) const { return FStarts[std::size_t(row)]; }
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
    // The cells from row's start to column.
    int CellOf(int row, int column) const;

    std::string FText;
    const TMonoGlyphs& FGlyphs;
    std::vector<int> FStarts;
    std::string FCells;           // with a tab: the rows' cells one after another
    std::vector<int> FCellStarts; // and where each row's cells start there
    int FRowHeight;
};
