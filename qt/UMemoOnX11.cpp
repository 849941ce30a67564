#include "UMemo.h"

#include <QPainter>

#include <algorithm>

// The memo's drawing on its picture on the X server (see TX11Canvas): the turn's flush and the
// painting that is put there.

void TMemo::FlushCanvas(const TMemoRepaint::TOwed& owed) {
    if (!isVisible())
        return; // shown again, the window is exposed and painted whole
    if (!FCanvas->Ready(size()) || FCanvas->Refused()) {
        KeepCanvas();
        update(); // a new picture: everything is painted
        return;
    }
    const QRect rows = RowsArea();
    if (owed.Whole) {
        // The top margin as Paint() leaves it, whatever was there.
        const QRect contents = contentsRect();
        FCanvas->Fill(
            QRect(contents.left(), contents.top(), contents.width(), rows.top() - contents.top()),
            palette().base().color().rgb());
        DrawRowsOnCanvas(rows);
        // Under the last whole row: part of the next line's, when the view stops above the end.
        PaintOnCanvas(QRect(contents.left(), rows.bottom() + 1, contents.width(),
                            contents.bottom() - rows.bottom()));
        FCanvas->Show(contents);
        return;
    }
    if (owed.Scroll > 0)
        FCanvas->ScrollUp(rows, owed.Scroll * RowHeight());
    if (owed.FromRow >= 0)
        DrawRowsOnCanvas(rows.adjusted(0, owed.FromRow * RowHeight(), 0, 0));
    if (owed.CaretRow >= 0)
        DrawRowsOnCanvas(RowOfView(owed.CaretRow));
    FCanvas->Show(rows);
}

// Draws the whole rows of area as Paint() would: lines in the plain colours as rows of glyph
// cells on the server; a line with the selection or the caret painted and put.
void TMemo::DrawRowsOnCanvas(const QRect& area) {
    const QPalette colours = RowColours();
    const QImage* atlas = FMono->Atlas(colours, RowHeight());
    if (!atlas) {
        PaintOnCanvas(area);
        return;
    }
    // The background first, as Paint() fills the margins and the rows: then a row's cells, and
    // nothing for the rest of it.
    const QRect text = TextArea();
    const QRgb margin = palette().base().color().rgb(), back = colours.base().color().rgb();
    FCanvas->Fill(area, margin);
    if (back != margin)
        FCanvas->Fill(QRect(text.left(), area.top(), text.width(), area.height()), back);
    ForLinesIn(
        area.top(), area.bottom(), [&](const TLineLayout& layout, int y, qint64 start, qint64 end) {
            if (SelectionOn(start, end) || CaretOn(start, end)) {
                PaintOnCanvas(QRect(area.left(), y, area.width(), layout.Rows() * RowHeight()) &
                              area);
                return;
            }
            for (int row = 0; row < layout.Rows(); ++row) {
                const int top = y + row * RowHeight();
                if (top >= area.top() && top <= area.bottom())
                    DrawCells(*atlas, layout.RowText(row), QPoint(text.left(), top), text.width());
            }
        });
}

// As TMonoGlyphs::DrawRow draws a row of cells (only those that fit), but on the server.
void TMemo::DrawCells(const QImage& atlas, std::string_view text, QPoint at, int width) {
    const int cell = FMono->Cell();
    FCanvas->Cells(atlas, cell, text.substr(0, std::size_t(std::max(0, width) / cell)), at);
}

bool TMemo::KeepCanvas() {
    if (!FCanvas || !FCanvas->Refused())
        return FCanvas != nullptr;
    FCanvas.reset();
    setAttribute(Qt::WA_PaintOnScreen, false);
    return false;
}

void TMemo::PaintOnCanvas(const QRect& area) {
    if (area.isEmpty())
        return;
    QImage image(area.size(), QImage::Format_RGB32);
    QPainter painter(&image);
    painter.translate(-area.topLeft());
    Paint(painter, area);
    painter.end();
    FCanvas->Put(image, area.topLeft());
}
