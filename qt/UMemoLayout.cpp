#include "UMemoLayout.h"

#include "UAnsiCharset.h"
#include "UMemoWrap.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

// The cells are the font's advance, the space's: a character the font has no glyph for is
// drawn as the font draws it (its glyph for none), in its cell like any other.
TMonoGlyphs::TMonoGlyphs(const QFont& font) : FQtFont(font), FFont(QRawFont::fromFont(font)) {
    const QFontMetricsF metrics(font);
    FAdvance = metrics.horizontalAdvance(u' ');
    FAscent = metrics.ascent();
    if (FFont.isValid()) {
        const QList<quint32> space = FFont.glyphIndexesForString(QStringLiteral(" "));
        if (!space.isEmpty() && space[0] != 0)
            FAdvance = FFont.advancesForGlyphIndexes(space)[0].x();
        FAscent = FFont.ascent();
        for (int byte = 0; byte < 256; ++byte) {
            const QList<quint32> glyph = FFont.glyphIndexesForString(
                QString(QChar(TAnsiCharset::Character(static_cast<unsigned char>(byte)))));
            FGlyphs[std::size_t(byte)] = glyph.size() == 1 ? glyph[0] : 0;
        }
    }
    FAdvance = std::max<qreal>(1, FAdvance);
    if (std::abs(FAdvance - std::round(FAdvance)) < 0.01)
        FCell = int(std::round(FAdvance));
}

const TMonoGlyphs::TCells& TMonoGlyphs::CellsFor(const QColor& text, const QColor& back,
                                                 int rowHeight) const {
    // Two pairs in use at once (the text's and the selection's): a pair keeps its slot, and a
    // new pair takes the slot not used last.
    const auto holds = [&](const TCells& c) {
        return !c.Image.isNull() && c.Text == text.rgb() && c.Back == back.rgb();
    };
    FLastCells = holds(FCells[0]) ? 0 : holds(FCells[1]) ? 1 : 1 - FLastCells;
    TCells& cells = FCells[std::size_t(FLastCells)];
    if (!cells.Image.isNull() && cells.Text == text.rgb() && cells.Back == back.rgb() &&
        cells.Image.height() == rowHeight)
        return cells;
    cells.Text = text.rgb();
    cells.Back = back.rgb();
    cells.Image = QImage(FCell * 256, rowHeight, QImage::Format_RGB32);
    cells.Image.fill(back);
    QPainter painter(&cells.Image);
    painter.setPen(text);
    for (int c = 0; c < 256; ++c) {
        painter.setClipRect(c * FCell, 0, FCell, rowHeight);
        const char byte = char(c);
        DrawGlyphs(painter, QPointF(c * FCell, 0), std::string_view(&byte, 1));
    }
    return cells;
}

void TMonoGlyphs::DrawGlyphs(QPainter& painter, QPointF at, std::string_view text) const {
    if (text.empty())
        return;
    if (!FFont.isValid()) {
        painter.setFont(FQtFont);
        for (std::size_t i = 0; i < text.size(); ++i)
            painter.drawText(
                at + QPointF(qreal(i) * FAdvance, FAscent),
                QString(QChar(TAnsiCharset::Character(static_cast<unsigned char>(text[i])))));
        return;
    }
    QList<quint32> glyphs(qsizetype(text.size()));
    QList<QPointF> positions(qsizetype(text.size()));
    for (std::size_t i = 0; i < text.size(); ++i) {
        glyphs[qsizetype(i)] = FGlyphs[static_cast<unsigned char>(text[i])];
        positions[qsizetype(i)] = QPointF(qreal(i) * FAdvance, FAscent);
    }
    QGlyphRun run;
    run.setRawFont(FFont);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    painter.drawGlyphRun(at, run);
}

bool TMonoGlyphs::DrawsCells(const QPalette& palette, qreal devicePixelRatio) const {
    return FCell > 0 && devicePixelRatio == 1.0 && palette.base().color().alpha() == 255 &&
           palette.highlight().color().alpha() == 255;
}

const QImage* TMonoGlyphs::Atlas(const QPalette& palette, int rowHeight) const {
    if (!DrawsCells(palette, 1.0))
        return nullptr;
    return &CellsFor(palette.text().color(), palette.base().color(), rowHeight).Image;
}

void TMonoGlyphs::DrawRow(QPainter& painter, QPointF at, std::string_view text, int rowHeight,
                          const QPalette& palette, int from, int to, int width) const {
    const QColor textColor = palette.text().color(), back = palette.base().color();
    const QColor selText = palette.highlightedText().color(), selBack = palette.highlight().color();
    if (!DrawsCells(palette, painter.device()->devicePixelRatio())) {
        painter.fillRect(QRectF(at, QSizeF(width, rowHeight)), back);
        painter.setPen(textColor);
        DrawGlyphs(painter, at, text.substr(0, std::size_t(from)));
        DrawGlyphs(painter, at + QPointF(to * FAdvance, 0), text.substr(std::size_t(to)));
        if (from < to) {
            const QPointF left = at + QPointF(from * FAdvance, 0);
            painter.fillRect(QRectF(left, QSizeF((to - from) * FAdvance, rowHeight)), selBack);
            painter.setPen(selText);
            DrawGlyphs(painter, left, text.substr(std::size_t(from), std::size_t(to - from)));
        }
        return;
    }
    const TCells& plain = CellsFor(textColor, back, rowHeight);
    const TCells& selected = from < to ? CellsFor(selText, selBack, rowHeight) : plain;
    if (width <= 0)
        return;
    // Only the cells that fit: spaces that hang past the width are not drawn.
    const std::size_t shown = std::min(text.size(), std::size_t(width / FCell));
    const int cellsWidth = int(shown) * FCell;
    if (cellsWidth < width) // a fill writes the empty rest without reading anything
        painter.fillRect(QRectF(at + QPointF(cellsWidth, 0), QSizeF(width - cellsWidth, rowHeight)),
                         back);
    if (shown == 0)
        return;
    if (FRow.width() < cellsWidth || FRow.height() != rowHeight)
        FRow = QImage(std::max(cellsWidth, FRow.width()), rowHeight, QImage::Format_RGB32);
    // Line by line of pixels, a cell's worth from the glyph's cell in its atlas each: with the
    // cell's width known when compiled, a copy is a few moves, not a call.
    uchar* const rowBits = FRow.bits();
    const qsizetype rowLine = FRow.bytesPerLine(), atlasLine = plain.Image.bytesPerLine();
    const auto copy = [&](std::size_t cellBytes, auto copyCell) {
        for (int y = 0; y < rowHeight; ++y) {
            uchar* out = rowBits + y * rowLine;
            const uchar* plainLine = plain.Image.constBits() + y * atlasLine;
            const uchar* selectedLine = selected.Image.constBits() + y * atlasLine;
            for (std::size_t i = 0; i < shown; ++i, out += cellBytes) {
                const std::size_t c = static_cast<unsigned char>(text[i]);
                const bool isSelected = int(i) >= from && int(i) < to;
                copyCell(out, (isSelected ? selectedLine : plainLine) + c * cellBytes);
            }
        }
    };
    const auto fixed = [&](auto cell) {
        constexpr std::size_t bytes = decltype(cell)::value * sizeof(QRgb);
        copy(bytes, [](uchar* out, const uchar* in) { std::memcpy(out, in, bytes); });
    };
    switch (FCell) {
    case 7:
        fixed(std::integral_constant<int, 7>{});
        break;
    case 8:
        fixed(std::integral_constant<int, 8>{});
        break;
    case 9:
        fixed(std::integral_constant<int, 9>{});
        break;
    case 10:
        fixed(std::integral_constant<int, 10>{});
        break;
    default: {
        const std::size_t bytes = std::size_t(FCell) * sizeof(QRgb);
        copy(bytes, [bytes](uchar* out, const uchar* in) { std::memcpy(out, in, bytes); });
        break;
    }
    }
    painter.drawImage(at, FRow, QRect(0, 0, cellsWidth, rowHeight));
}

TLineLayout::TLineLayout(std::string_view line, const TMonoGlyphs& glyphs, qreal width,
                         int rowHeight)
    : FText(line), FGlyphs(glyphs),
      FStarts(MemoWrap::RowStarts(FText, int(std::floor(width / glyphs.Advance())))),
      FRowHeight(rowHeight) {
    if (FText.find('\t') == std::string::npos)
        return;
    for (int row = 0; row < Rows(); ++row) {
        FCellStarts.push_back(int(FCells.size()));
        FCells += MemoWrap::Cells(std::string_view(FText).substr(std::size_t(RowStart(row)),
                                                                 std::size_t(RowLength(row))));
    }
    FCellStarts.push_back(int(FCells.size()));
}

std::string_view TLineLayout::RowText(int row) const {
    if (FCellStarts.empty())
        return std::string_view(FText).substr(std::size_t(RowStart(row)),
                                              std::size_t(RowLength(row)));
    const auto at = std::size_t(row);
    return std::string_view(FCells).substr(std::size_t(FCellStarts[at]),
                                           std::size_t(FCellStarts[at + 1] - FCellStarts[at]));
}

int TLineLayout::RowOf(int column) const {
    return int(std::upper_bound(FStarts.begin(), FStarts.end(), column) - FStarts.begin()) - 1;
}

int TLineLayout::RowLength(int row) const {
    return (row + 1 < Rows() ? RowStart(row + 1) : int(FText.size())) - RowStart(row);
}

int TLineLayout::CellOf(int row, int column) const {
    return FCellStarts.empty() ? column - RowStart(row)
                               : MemoWrap::Cell(FText, RowStart(row), column);
}

qreal TLineLayout::X(int column) const {
    return CellOf(RowOf(column), column) * FGlyphs.Advance();
}

int TLineLayout::ColumnAt(int row, qreal x) const {
    row = std::clamp(row, 0, Rows() - 1);
    const int start = RowStart(row);
    return MemoWrap::ColumnAt(FText, start, start + RowLength(row), x / FGlyphs.Advance());
}

void TLineLayout::Draw(QPainter& painter, QPointF origin, int width, const QPalette& palette,
                       int from, int to, int caret) const {
    const qreal advance = FGlyphs.Advance();
    const QRectF clip = painter.clipBoundingRect();
    for (int row = 0; row < Rows(); ++row) {
        const QPointF at(origin.x(), origin.y() + row * FRowHeight);
        if (!clip.isNull() && (at.y() > clip.bottom() || at.y() + FRowHeight < clip.top()))
            continue;
        const int begin = RowStart(row), end = begin + RowLength(row);
        const int selBegin = std::clamp(from, begin, end), selEnd = std::clamp(to, begin, end);
        FGlyphs.DrawRow(painter, at, RowText(row), FRowHeight, palette, CellOf(row, selBegin),
                        CellOf(row, selEnd), width);
        if (caret >= begin && (caret < end || (caret == end && row == Rows() - 1)))
            painter.fillRect(
                QRectF(at + QPointF(CellOf(row, caret) * advance, 0), QSizeF(1, FRowHeight)),
                palette.text());
    }
}
