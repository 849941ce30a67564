#include "UMemoLayout.h"

#include "UMemoWrap.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

TMonoGlyphs::TMonoGlyphs(const QFont& font) : FFont(QRawFont::fromFont(font)) {
    if (!FFont.isValid() || !QFontInfo(font).fixedPitch())
        return;
    const QList<quint32> space = FFont.glyphIndexesForString(QStringLiteral(" "));
    if (space.isEmpty() || space[0] == 0)
        return;
    FAdvance = FFont.advancesForGlyphIndexes(space)[0].x();
    for (int c = 0x20; c < 0x100; ++c) {
        if (c >= 0x7f && c < 0xa0)
            continue; // DEL and the C1 controls
        const QList<quint32> glyph = FFont.glyphIndexesForString(QString(QChar(c)));
        if (glyph.size() != 1 || glyph[0] == 0)
            continue;
        if (std::abs(FFont.advancesForGlyphIndexes(glyph)[0].x() - FAdvance) < 0.01)
            FGlyphs[c] = glyph[0];
    }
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
        if (FGlyphs[c] == 0)
            continue;
        painter.setClipRect(c * FCell, 0, FCell, rowHeight);
        const char byte = char(c);
        DrawGlyphs(painter, QPointF(c * FCell, 0), std::string_view(&byte, 1));
    }
    return cells;
}

void TMonoGlyphs::DrawGlyphs(QPainter& painter, QPointF at, std::string_view text) const {
    if (text.empty())
        return;
    QList<quint32> glyphs(qsizetype(text.size()));
    QList<QPointF> positions(qsizetype(text.size()));
    for (std::size_t i = 0; i < text.size(); ++i) {
        glyphs[qsizetype(i)] = FGlyphs[static_cast<unsigned char>(text[i])];
        positions[qsizetype(i)] = QPointF(qreal(i) * FAdvance, Ascent());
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

bool TMonoGlyphs::Covers(std::string_view line) const {
    if (FAdvance <= 0)
        return false;
    return std::all_of(line.begin(), line.end(),
                       [this](char c) { return FGlyphs[static_cast<unsigned char>(c)] != 0; });
}

TLineLayout::TLineLayout(std::string_view line, const QFont& font, const TMonoGlyphs* mono,
                         qreal width, int rowHeight)
    : FRowHeight(rowHeight) {
    if (mono && mono->Covers(line)) {
        FMono = mono;
        FText.assign(line);
        FStarts = MemoWrap::RowStarts(FText, int(std::floor(width / mono->Advance())));
        return;
    }
    FLayout = std::make_unique<QTextLayout>(
        QString::fromLatin1(line.data(), qsizetype(line.size())), font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    FLayout->setTextOption(option);
    FLayout->setCacheEnabled(true);
    FLayout->beginLayout();
    for (int row = 0;; ++row) {
        QTextLine text = FLayout->createLine();
        if (!text.isValid())
            break;
        text.setLineWidth(width);
        text.setPosition(QPointF(0, row * rowHeight));
    }
    FLayout->endLayout();
}

int TLineLayout::Rows() const {
    return FMono ? int(FStarts.size()) : std::max(1, FLayout->lineCount());
}

std::string_view TLineLayout::RowText(int row) const {
    return std::string_view(FText).substr(std::size_t(RowStart(row)), std::size_t(RowLength(row)));
}

int TLineLayout::RowOf(int column) const {
    if (FMono)
        return int(std::upper_bound(FStarts.begin(), FStarts.end(), column) - FStarts.begin()) - 1;
    const QTextLine line = FLayout->lineForTextPosition(column);
    return line.isValid() ? line.lineNumber() : Rows() - 1;
}

int TLineLayout::RowStart(int row) const {
    if (FMono)
        return FStarts[row];
    const QTextLine line = FLayout->lineAt(row);
    return line.isValid() ? line.textStart() : 0;
}

int TLineLayout::RowLength(int row) const {
    if (FMono)
        return (row + 1 < int(FStarts.size()) ? FStarts[row + 1] : int(FText.size())) -
               FStarts[row];
    const QTextLine line = FLayout->lineAt(row);
    return line.isValid() ? line.textLength() : 0;
}

qreal TLineLayout::X(int column) const {
    if (FMono)
        return (column - FStarts[RowOf(column)]) * FMono->Advance();
    const QTextLine line = FLayout->lineForTextPosition(column);
    return line.isValid() ? line.cursorToX(column) : 0;
}

int TLineLayout::ColumnAt(int row, qreal x) const {
    if (FMono)
        return RowStart(row) +
               std::clamp(int(std::lround(x / FMono->Advance())), 0, RowLength(row));
    const QTextLine line = FLayout->lineAt(row);
    return line.isValid() ? line.xToCursor(x) : 0;
}

void TLineLayout::Draw(QPainter& painter, QPointF origin, int width, const QPalette& palette,
                       int from, int to, int caret) const {
    if (!FMono) {
        painter.fillRect(QRectF(origin, QSizeF(width, Rows() * FRowHeight)), palette.base());
        QList<QTextLayout::FormatRange> selections;
        if (from < to) {
            QTextLayout::FormatRange range;
            range.start = from;
            range.length = to - from;
            range.format.setBackground(palette.highlight());
            range.format.setForeground(palette.highlightedText());
            selections.append(range);
        }
        FLayout->draw(&painter, origin, selections, painter.clipBoundingRect());
        if (caret >= 0)
            FLayout->drawCursor(&painter, origin, caret);
        return;
    }
    const qreal advance = FMono->Advance();
    const QRectF clip = painter.clipBoundingRect();
    for (int row = 0; row < Rows(); ++row) {
        const QPointF at(origin.x(), origin.y() + row * FRowHeight);
        if (!clip.isNull() && (at.y() > clip.bottom() || at.y() + FRowHeight < clip.top()))
            continue;
        const int begin = RowStart(row), end = begin + RowLength(row);
        const int selBegin = std::clamp(from, begin, end), selEnd = std::clamp(to, begin, end);
        FMono->DrawRow(painter, at, RowText(row), FRowHeight, palette, selBegin - begin,
                       selEnd - begin, width);
        if (caret >= begin && (caret < end || (caret == end && row == Rows() - 1)))
            painter.fillRect(
                QRectF(at + QPointF((caret - begin) * advance, 0), QSizeF(1, FRowHeight)),
                palette.text());
    }
}
