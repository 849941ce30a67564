#include "UMemo.h"
#include "UAnsiCharset.h"
#include "UAnsiText.h"
#include "UMemoPane.h"
#include "UMemoWrap.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <utility>

namespace {

QFont PaneFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")});
    font.setPixelSize(15);
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

class MemoTest : public ::testing::Test {
protected:
    QWidget Window;
    TMemo* Memo = new TMemo(&Window);
    QWidget* Other = new QWidget(&Window); // somewhere else for the focus to be
    int Columns = 0;

    void SetUp() override {
        auto* layout = new QVBoxLayout(&Window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(Memo);
        layout->addWidget(Other);
        Other->setFocusPolicy(Qt::StrongFocus);
        Other->setFixedHeight(10);
        Memo->setFont(PaneFont());
        Memo->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        SetColumns(40);
        Window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
        Window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Window)); // for the memo's focus to count
    }

    // Sizes the memo so that exactly columns characters fit on a row.
    void SetColumns(int columns) {
        Columns = columns;
        const int advance = QFontMetrics(Memo->font()).horizontalAdvance(u'x');
        const int frame = Memo->frameWidth();
        Window.resize(columns * advance + 2 * (TMemo::Margin + frame) + advance / 2, 300);
        QApplication::processEvents();
    }

    void Append(const std::string& line) { Memo->AppendLine(line); }

    // The row (from the top of the view) where position's character is shown, or -1.
    int RowShown(qint64 position) const {
        const QRect r = Memo->CharacterRect(position);
        return r.isEmpty() ? -1
                           : (r.top() - Memo->contentsRect().top() - TMemo::Margin) /
                                 QFontMetrics(Memo->font()).height();
    }
};

TEST_F(MemoTest, LongLinesWrapAtAWordBoundaryOrAnywhereInAWordWiderThanTheRow) {
    const std::string full(Columns, 'x');
    const struct {
        const char* Name;
        std::string Line;
        int Rows;
        std::size_t SecondRowStart; // where the second row starts, when there is one
    } cases[] = {
        {"short", "look", 1, 0},
        {"exactly the width", full, 1, 0},
        {"one over, no space", full + "y", 2, std::size_t(Columns)},
        {"at the last space that fits", "aaaa " + std::string(Columns - 3, 'b'), 2, 5},
        {"spaces past the width hang", full + "   z", 2, std::size_t(Columns) + 3},
        {"a word wider than the row", "ab " + std::string(2 * Columns, 'w'), 3, 3},
        {"control bytes and a tab", std::string("tab\there\x01\x1b[0m"), 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Append(c.Line);
        const int line = int(Memo->Lines().LineCount()) - 1;
        EXPECT_EQ(Memo->RowsOf(line), c.Rows);
        const qint64 start = qint64(Memo->Lines().LineStart(std::size_t(line)));
        if (c.Rows > 1) {
            const int first = RowShown(start);
            EXPECT_EQ(RowShown(start + qint64(c.SecondRowStart) - 1), first);
            EXPECT_EQ(RowShown(start + qint64(c.SecondRowStart)), first + 1);
        }
        EXPECT_EQ(Memo->TextRange(start, start + qint64(c.Line.size())),
                  QString::fromLatin1(c.Line.data(), qsizetype(c.Line.size())));
    }
}

// The wrap rule is shared with the Windows memo, which has no Qt to ask what a letter is.
TEST(MemoWrapTest, LettersAndDigitsAreQtsForEveryLatin1Byte) {
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(MemoWrap::IsAlnum(char(b)), QChar::fromLatin1(char(b)).isLetterOrNumber()) << b;
}

TEST_F(MemoTest, AResizeRewrapsAndKeepsTheEndInViewOnlyWhenItWasInView) {
    for (int i = 0; i < 60; ++i)
        Append("line " + std::to_string(i) + " " + std::string(std::size_t(Columns), 'x'));
    QApplication::processEvents();
    ASSERT_TRUE(Memo->AtEnd());
    ASSERT_EQ(Memo->RowsOf(59), 2);
    SetColumns(20);
    EXPECT_EQ(Memo->RowsOf(59), 3);
    EXPECT_TRUE(Memo->AtEnd());
    EXPECT_EQ(RowShown(Memo->Length() - 1) >= 0, true);

    Memo->ScrollRows(-30);
    const int top = Memo->TopLine();
    EXPECT_FALSE(Memo->AtEnd());
    SetColumns(40);
    EXPECT_FALSE(Memo->AtEnd());
    EXPECT_EQ(Memo->TopLine(), top);
}

TEST_F(MemoTest, AnAppendCancelsTheSelectionAndBringsTheEndBack) {
    for (int i = 0; i < 100; ++i)
        Append("line " + std::to_string(i));
    Memo->Select(0, 5);
    ASSERT_EQ(Memo->TopLine(), 0); // the selection's caret was brought into view
    Append("news");
    EXPECT_FALSE(Memo->HasSelection());
    EXPECT_EQ(Memo->Caret(), Memo->Length());
    EXPECT_TRUE(Memo->AtEnd());
    EXPECT_GT(Memo->TopLine(), 0);
}

TEST_F(MemoTest, SelectAllAndCopyGiveTheLatin1Text) {
    Append("caf\xe9 \xff <b>not markup</b>");
    Append("second");
    Memo->setFocus();
    QTest::keyClick(Memo, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Memo->SelectedText(),
              QString::fromLatin1("caf\xe9 \xff <b>not markup</b>\nsecond\n"));
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(Memo, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), Memo->SelectedText());
}

TEST_F(MemoTest, TheMouseSelectsARangeAWordOrALine) {
    Append("north and south");
    Append("east");
    const auto centre = [&](qint64 position) { return Memo->CharacterRect(position).center(); };
    QTest::mousePress(Memo, Qt::LeftButton, {}, centre(0) - QPoint(3, 0));
    QTest::mouseMove(Memo, centre(8) + QPoint(4, 0));
    QTest::mouseRelease(Memo, Qt::LeftButton, {}, centre(8) + QPoint(4, 0));
    EXPECT_EQ(Memo->SelectedText(), "north and");

    QTest::mouseDClick(Memo, Qt::LeftButton, {}, centre(12));
    EXPECT_EQ(Memo->SelectedText(), "south");
    QTest::mousePress(Memo, Qt::LeftButton, {}, centre(12)); // the third click
    EXPECT_EQ(Memo->SelectedText(), "north and south");
}

TEST_F(MemoTest, TheKeysMoveAndSelectWhileTheMemoHasTheFocus) {
    for (int i = 0; i < 100; ++i)
        Append("line " + std::to_string(i));
    Memo->setFocus();
    QTest::keyClick(Memo, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(Memo->Caret(), 0);
    EXPECT_EQ(Memo->TopLine(), 0);
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(Memo, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(Memo->SelectedText(), "line");
    QTest::keyClick(Memo, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(Memo->SelectedText(), "line 0\nline");
    QTest::keyClick(Memo, Qt::Key_PageDown);
    EXPECT_FALSE(Memo->HasSelection());
    EXPECT_GT(Memo->TopLine(), 0);
    QTest::keyClick(Memo, Qt::Key_End, Qt::ControlModifier);
    EXPECT_TRUE(Memo->AtEnd());
    const int bottom = Memo->TopLine();
    QTest::keyClick(Memo, Qt::Key_PageUp);
    EXPECT_LT(Memo->TopLine(), bottom);
}

TEST_F(MemoTest, TheWheelScrollsWithoutTheFocusAndAnEmptyMemoTakesEveryKey) {
    Other->setFocus();
    QWheelEvent none(QPointF(20, 20), Memo->mapToGlobal(QPointF(20, 20)), {}, QPoint(0, 120),
                     Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Memo, &none); // nothing to scroll yet
    Memo->setFocus();
    for (const Qt::Key key : {Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Up, Qt::Key_Down,
                              Qt::Key_Home, Qt::Key_End, Qt::Key_Left, Qt::Key_Right})
        QTest::keyClick(Memo, key, Qt::ShiftModifier);
    QTest::mouseDClick(Memo, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(Memo->Length(), 0);

    for (int i = 0; i < 100; ++i)
        Append("line " + std::to_string(i));
    Other->setFocus();
    const int bottom = Memo->TopLine();
    QWheelEvent up(QPointF(20, 20), Memo->mapToGlobal(QPointF(20, 20)), {}, QPoint(0, 120),
                   Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Memo, &up);
    EXPECT_EQ(Memo->TopLine(), bottom - QApplication::wheelScrollLines());
    EXPECT_TRUE(Other->hasFocus());
}

// Two fingers on a touchpad: many steps of a fraction of a notch (or pixels, where the system
// gives them), which together scroll as far as the notches they add up to.
TEST_F(MemoTest, ATouchpadsSmallStepsScroll) {
    for (int i = 0; i < 200; ++i)
        Append("line " + std::to_string(i));
    const auto wheel = [&](QPoint pixels, QPoint angle) {
        QWheelEvent e(QPointF(20, 20), Memo->mapToGlobal(QPointF(20, 20)), pixels, angle,
                      Qt::NoButton, {}, Qt::ScrollUpdate, false, Qt::MouseEventSynthesizedBySystem);
        QApplication::sendEvent(Memo, &e);
    };
    const int bottom = Memo->TopLine();
    for (int i = 0; i < 40; ++i)
        wheel({}, QPoint(0, 12)); // four notches' worth
    EXPECT_EQ(Memo->TopLine(), bottom - 4 * QApplication::wheelScrollLines());
    const int before = Memo->TopLine();
    const int row = QFontMetrics(Memo->font()).height();
    for (int i = 0; i < 10; ++i) // half rows, five rows in all; the pixels win over the angle
        wheel(QPoint(0, i % 2 ? row - row / 2 : row / 2), QPoint(0, 12));
    EXPECT_EQ(Memo->TopLine(), before - 5);
}

// The tick takes the focus back to the input line, so a selection that showed only with the
// focus would never be seen: it shows either way, in the inactive colours without the focus.
TEST_F(MemoTest, TheSelectionShowsWithAndWithoutTheFocus) {
    Append(std::string(30, 'M'));
    Memo->Select(0, 30);
    // Just inside the cell's top edge, above the glyph: the background alone.
    const QPoint inside = Memo->CharacterRect(10).topLeft() + QPoint(4, 1);
    const auto shown = [&](QPalette::ColorGroup group) {
        QApplication::processEvents();
        const QImage image = Memo->grab().toImage();
        const QColor highlight = Memo->palette().color(group, QPalette::Highlight);
        for (int dx = -3; dx <= 3; ++dx)
            if (image.pixelColor(inside + QPoint(dx, 0)) == highlight)
                return true;
        return false;
    };
    Memo->setFocus();
    EXPECT_TRUE(shown(QPalette::Active));
    Other->setFocus();
    EXPECT_TRUE(shown(QPalette::Inactive));
    Memo->Select(30, 30);
    EXPECT_FALSE(shown(QPalette::Inactive));
}

TEST_F(MemoTest, TheContextMenuOffersCopyAndSelectAll) {
    Append("look");
    QStringList offered;
    QTimer::singleShot(50, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions())
            offered << action->text() + (action->isEnabled() ? "" : " (off)");
        menu->actions().last()->trigger();
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10),
                            Memo->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(Memo, &event);
    EXPECT_EQ(offered, (QStringList{"&Copy (off)", "Select All"}));
    EXPECT_EQ(Memo->SelectedText(), "look\n");
    EXPECT_TRUE(Memo->findChildren<QScrollBar*>().isEmpty());
}

TEST_F(MemoTest, AssistiveTechnologyReadsTheTextLinesCaretAndSelection) {
    Append("You see a lantern.");
    Append("Exits: north");
    QAccessibleInterface* memo = QAccessible::queryAccessibleInterface(Memo);
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->role(), QAccessible::EditableText);
    EXPECT_TRUE(memo->state().readOnly);
    EXPECT_TRUE(memo->state().multiLine);
    QAccessibleTextInterface* text = memo->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->characterCount(), 32);
    EXPECT_EQ(text->text(0, 32), "You see a lantern.\nExits: north\n");
    int start = 0, end = 0;
    EXPECT_EQ(text->textAtOffset(22, QAccessible::LineBoundary, &start, &end), "Exits: north\n");
    EXPECT_EQ(start, 19);
    EXPECT_EQ(text->textAtOffset(4, QAccessible::WordBoundary, &start, &end), "see ");
    EXPECT_EQ(text->textAfterOffset(4, QAccessible::LineBoundary, &start, &end), "Exits: north\n");
    EXPECT_EQ(text->cursorPosition(), 32);
    text->setSelection(0, 4, 7);
    EXPECT_EQ(Memo->SelectedText(), "see");
    EXPECT_EQ(text->selectionCount(), 1);
    text->selection(0, &start, &end);
    EXPECT_EQ(std::pair(start, end), std::pair(4, 7));
}

// The pane the log appends to: stamp and text as one line in the memo.
// What the memo's window holds on the screen (the backing store's pixels), and what a repaint
// of the whole memo draws.
QImage Shown(TMemo& memo) {
    QTest::qWait(30); // the turn's flush, its paint, and the window's update
    const QPoint at = memo.mapTo(memo.window(), QPoint(0, 0));
    return memo.screen()
        ->grabWindow(memo.window()->winId(), at.x(), at.y(), memo.width(), memo.height())
        .toImage();
}

QImage Repainted(TMemo& memo) {
    memo.repaint();
    return Shown(memo);
}

// Whether the memo's window shows what Qt's painting of the memo (a grab) draws, inside the
// frame.
bool ShowsWhatPaintingDraws(TMemo& memo) {
    const auto contents = [&](const QImage& image) {
        return image.convertToFormat(QImage::Format_RGB32).copy(memo.contentsRect());
    };
    return contents(Shown(memo)) == contents(memo.grab().toImage());
}

// Turn by turn the rows shown move up and only the new ones are drawn; the picture must be
// the one a whole repaint draws, whatever a turn brought.
TEST_F(MemoTest, ThePictureAfterMovingAndDrawingTheNewRowsIsTheWholeRepaintsPicture) {
    const int rows =
        (Memo->contentsRect().height() - 2 * TMemo::Margin) / QFontMetrics(Memo->font()).height();
    ASSERT_GT(rows, 4);
    struct Turn {
        const char* Name;
        int Lines;
        std::string Text;
    };
    const Turn turns[] = {
        {"lines into an empty view", 2, "first"},
        {"until the view is full and past it", rows, "line"},
        {"one line a turn", 1, "one"},
        {"a line that wraps to three rows", 1, std::string(Columns * 2 + 5, 'w')},
        {"exactly a view's rows", rows, "view"},
        {"more than a view's rows", rows + 3, "more"},
        {"three lines", 3, "three"},
    };
    int n = 0;
    // With the focus (a caret) and without it, as while the tick keeps it in the input line.
    for (QWidget* focus : {static_cast<QWidget*>(Memo), Other}) {
        SCOPED_TRACE(focus == Memo ? "the memo has the focus" : "the memo has not the focus");
        focus->setFocus();
        for (const Turn& t : turns) {
            SCOPED_TRACE(t.Name);
            for (int i = 0; i < t.Lines; ++i)
                Append(t.Text + " " + std::to_string(n++));
            const QImage incremental = Shown(*Memo);
            EXPECT_TRUE(incremental == Repainted(*Memo));
        }
    }
}

// A tick holds the repaint: its lines are drawn as it ends, not at a turn of the event loop
// of their own, and in the picture a whole repaint draws.
TEST_F(MemoTest, LinesAppendedWhileTheRepaintIsHeldAreDrawnAtItsEnd) {
    Other->setFocus();
    for (int i = 0; i < 30; ++i)
        Append("before " + std::to_string(i));
    const QImage before = Shown(*Memo);
    {
        const TMemo::THeldRepaint held(*Memo);
        for (int i = 0; i < 3; ++i)
            Append("held " + std::to_string(i));
        EXPECT_TRUE(Shown(*Memo) == before);
    }
    const QImage after = Shown(*Memo);
    EXPECT_FALSE(after == before);
    EXPECT_TRUE(after == Repainted(*Memo));
}

// What the memo's window shows is what painting the memo draws, whatever brought it there: on
// X11 the rows the server draws from the glyph cells and the lines painted and put around them.
TEST_F(MemoTest, TheWindowShowsWhatPaintingTheMemoDraws) {
    for (int i = 0; i < 60; ++i)
        Append("line " + std::to_string(i) + (i % 7 == 0 ? " " + std::string(Columns, 'w') : ""));
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"at the end, without the focus", [&] { Other->setFocus(); }},
        {"a selection across lines, without the focus",
         [&] { Memo->Select(Memo->Length() - 60, Memo->Length() - 5); }},
        {"with the focus and its caret", [&] { Memo->setFocus(); }},
        {"scrolled up by rows and by one more, lines cut at the bottom",
         [&] { Memo->ScrollRows(-7); }},
        {"one row further", [&] { Memo->ScrollRows(-1); }},
        {"the focus gone again", [&] { Other->setFocus(); }},
        {"a line appended, the selection gone and the end back", [&] { Append("after"); }},
    };
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        step();
        EXPECT_TRUE(ShowsWhatPaintingDraws(*Memo));
    }
}

// Lines whose letters reach the bottom of their rows, so that a row drawn a few pixels too high
// or left behind shows.
std::string Descending(int length, int n) {
    std::string line = "jpg" + std::to_string(n);
    while (int(line.size()) < length)
        line += " gyp qj";
    line.resize(std::size_t(length));
    return line;
}

// Whatever came before, the picture the memo keeps and moves must end as the one a whole paint
// draws: the caret a held button or the context menu keeps shown, a view whose top row lies
// inside a wrapped line, a selection and a resize, each followed by appends.
TEST_F(MemoTest, AfterEveryKindOfEventThePictureIsTheWholePaintsPicture) {
    const auto caretAt = [&](qint64 position) {
        return Memo->CharacterRect(position).center() - QPoint(2, 0);
    };
    // The top row inside a wrapped line: its first row is above the view.
    const auto topInsideAWrappedLine = [&] {
        for (int i = 0; i < 40; ++i)
            Append(Descending(i % 2 ? Columns * 2 + 7 : 12, i));
        for (int i = 0; i < 3; ++i) {
            const auto top = std::size_t(Memo->TopLine());
            if (Memo->RowsOf(int(top)) > 1 &&
                Memo->CharacterRect(qint64(Memo->Lines().LineStart(top))).isEmpty())
                return true;
            Append("one row");
        }
        return false;
    };
    // What the display does when a window over the memo goes: Qt paints what it uncovers.
    const auto expose = [&] {
        QWidget cover(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        cover.setGeometry(QRect(Memo->mapToGlobal(QPoint(0, 0)), Memo->size()));
        cover.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&cover));
        cover.hide();
        QTest::qWait(30);
        Memo->update(); // offscreen, nothing is uncovered
    };
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"an append with the caret shown",
         [&] {
             QTest::mousePress(Memo, Qt::LeftButton, {}, caretAt(Memo->Length() - 8));
             Shown(*Memo);
             ASSERT_TRUE(Memo->hasFocus());
             Append(Descending(20, 1));
         }},
        {"appends with the caret shown, several in a turn and turn after turn",
         [&] {
             QTest::mousePress(Memo, Qt::LeftButton, {}, caretAt(Memo->Length() - 20));
             Shown(*Memo);
             for (int turn = 0; turn < 3; ++turn) {
                 for (int i = 0; i <= turn; ++i)
                     Append(Descending(15 + i, turn));
                 Shown(*Memo);
             }
         }},
        {"appends while the context menu is open",
         [&] {
             QTest::mouseClick(Memo, Qt::LeftButton, {}, caretAt(Memo->Length() - 8));
             Shown(*Memo);
             // Compared while the menu is open: its closing paints the memo whole.
             QTimer::singleShot(0, [&] {
                 Shown(*Memo);
                 EXPECT_TRUE(Memo->hasFocus());
                 for (int i = 0; i < 3; ++i) {
                     Append(Descending(18, i));
                     Shown(*Memo);
                 }
                 const QImage incremental = Shown(*Memo);
                 EXPECT_TRUE(incremental == Repainted(*Memo));
                 if (QWidget* menu = QApplication::activePopupWidget())
                     menu->close();
             });
             QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10),
                                     Memo->mapToGlobal(QPoint(10, 10)));
             QApplication::sendEvent(Memo, &event);
         }},
        {"an expose with the top row inside a wrapped line, then an append",
         [&] {
             ASSERT_TRUE(topInsideAWrappedLine());
             Shown(*Memo);
             expose();
             Shown(*Memo);
             Append(Descending(10, 2));
         }},
        {"a selection, then an append",
         [&] {
             Memo->Select(Memo->Length() - 30, Memo->Length() - 3);
             Shown(*Memo);
             Append(Descending(25, 3));
         }},
        {"a resize, then an append in the same turn",
         [&] {
             Window.resize(Window.width() - 3 * QFontMetrics(Memo->font()).horizontalAdvance(u'x'),
                           Window.height() - 17);
             Append(Descending(Columns * 2, 4));
         }},
    };
    for (const auto& [name, events] : cases) {
        SCOPED_TRACE(name);
        Other->setFocus();
        SetColumns(40);
        for (int i = 0; i < 30; ++i)
            Append(Descending(i % 3 ? 30 : Columns + 9, i));
        Shown(*Memo);
        events();
        const QImage incremental = Shown(*Memo);
        EXPECT_TRUE(incremental == Repainted(*Memo));
        if (Memo->Pressed())
            QTest::mouseRelease(Memo, Qt::LeftButton, {}, QPoint(5, 5));
    }
}

// A window of 32-bit pixels (one with a see-through background) gives the memo a window the
// server's 24-bit picture cannot be copied to: Qt paints it then, and it shows all the same.
TEST(MemoInAWindowOfOtherPixels, ShowsWhatPaintingItDraws) {
    QWidget window;
    window.setAttribute(Qt::WA_TranslucentBackground);
    auto* memo = new TMemo(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(memo);
    memo->setFont(PaneFont());
    window.resize(300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (int i = 0; i < 20; ++i)
        memo->AppendLine("line " + std::to_string(i));
    EXPECT_TRUE(ShowsWhatPaintingDraws(*memo));
}

TEST_F(MemoTest, ThePaneShowsStampedLines) {
    TMemoPane pane(*Memo);
    pane.AppendLine("09:05 ", "north");
    pane.AppendLine("09:05 ", "");
    EXPECT_EQ(Memo->Text(), "09:05 north\n09:05 \n");
}

// The cells of a line's row in the memo's picture: from the text's left edge, count cells wide.
QImage RowCells(TMemo& memo, qint64 lineStart, int count) {
    const QRect first = memo.CharacterRect(lineStart);
    return memo.grab()
        .toImage()
        .convertToFormat(QImage::Format_RGB32)
        .copy(first.left(), first.top(), count * first.width(), first.height());
}

// Windows-1252 has punctuation at 0x80 to 0x9F (’ “ ” – … €), which game text often holds: each
// is drawn as the font's glyph for it, in one cell, as Qt draws the same character in the same
// font; the five bytes the set leaves undefined take a cell each too.
TEST_F(MemoTest, BytesFrom0x80To0x9FAreDrawnAsTheirWindows1252Glyphs) {
    Other->setFocus(); // no caret
    std::string high;
    for (int b = 0x80; b <= 0x9F; ++b)
        high += char(b);
    Append(high);
    Append("\x81\x8d\x8f\x90\x9dx");
    QApplication::processEvents();
    const qint64 start = qint64(Memo->Lines().LineStart(0));
    const QRect first = Memo->CharacterRect(start);
    const int cell = first.width();
    ASSERT_EQ(cell, QFontMetrics(Memo->font()).horizontalAdvance(u'x'));
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(Memo->CharacterRect(start + i).left(), first.left() + i * cell) << i;

    const QImage shown = RowCells(*Memo, start, 32);
    QImage drawn(shown.size(), QImage::Format_RGB32);
    const QPalette colours = Memo->palette();
    drawn.fill(colours.color(QPalette::Inactive, QPalette::Base));
    QPainter painter(&drawn);
    painter.setFont(Memo->font());
    painter.setPen(colours.color(QPalette::Inactive, QPalette::Text));
    for (int i = 0; i < 32; ++i) { // each in its cell: a dash's edges stay out of the next
        painter.setClipRect(i * cell, 0, cell, drawn.height());
        painter.drawText(QPointF(i * cell, QFontMetricsF(Memo->font()).ascent()),
                         AnsiText(high.substr(std::size_t(i), 1)));
    }
    painter.end();
    QImage blank(cell, shown.height(), QImage::Format_RGB32);
    blank.fill(colours.color(QPalette::Inactive, QPalette::Base));
    for (int i = 0; i < 32; ++i) {
        const unsigned char byte = static_cast<unsigned char>(0x80 + i);
        if (TAnsiCharset::Character(byte) == byte)
            continue; // undefined: its own code point, as the font shows that
        const QRect at(i * cell, 0, cell, shown.height());
        EXPECT_TRUE(shown.copy(at) == drawn.copy(at)) << "byte " << int(byte);
        EXPECT_FALSE(shown.copy(at) == blank) << "byte " << int(byte);
    }
    const qint64 undefined = qint64(Memo->Lines().LineStart(1));
    EXPECT_EQ(Memo->CharacterRect(undefined + 5).left(), first.left() + 5 * cell);
    EXPECT_TRUE(ShowsWhatPaintingDraws(*Memo));
}

// A tab moves to the next multiple of eight cells, so that columns the game lines up with tabs
// line up with the rows above and below, and a row with a tab is drawn as the same row with
// spaces to the stop: selected too.
TEST_F(MemoTest, ATabMovesToTheNextMultipleOfEightCells) {
    Other->setFocus();
    Append("0123456789abcdefghij");
    Append("a\tb");
    Append("a       b");
    Append("abcdefgh\tx");
    Append("abcdefgh        x");
    Append(std::string(36, 'w') + " yyyyy\tz"); // the tab on the second row stops by its cells
    Append("yyyyy   z");
    QApplication::processEvents();
    const auto start = [&](int line) { return qint64(Memo->Lines().LineStart(std::size_t(line))); };
    const auto left = [&](qint64 position) { return Memo->CharacterRect(position).left(); };
    EXPECT_EQ(left(start(1) + 2), left(start(0) + 8)) << "b at cell 8";
    EXPECT_EQ(left(start(3) + 9), left(start(0) + 16)) << "x at cell 16";
    EXPECT_EQ(left(start(5) + 37), left(start(0))) << "yyyyy starts the second row";
    EXPECT_EQ(left(start(5) + 43), left(start(0) + 8)) << "z at its row's cell 8";
    const QRect tab = Memo->CharacterRect(start(1) + 1);
    EXPECT_EQ(tab.left(), left(start(0) + 1));
    EXPECT_EQ(tab.right() + 1, left(start(0) + 8)) << "the tab fills cells 1 to 7";

    for (const bool selected : {false, true}) {
        SCOPED_TRACE(selected ? "selected" : "not selected");
        if (selected)
            Memo->Select(start(1), Memo->Length());
        QApplication::processEvents();
        EXPECT_TRUE(RowCells(*Memo, start(1), 20) == RowCells(*Memo, start(2), 20));
        EXPECT_TRUE(RowCells(*Memo, start(3), 20) == RowCells(*Memo, start(4), 20));
        EXPECT_TRUE(RowCells(*Memo, start(5) + 37, 20) == RowCells(*Memo, start(6), 20));
        EXPECT_TRUE(ShowsWhatPaintingDraws(*Memo));
    }
}

// Qt's own line breaking would break "alpha/beta" after the slash; the memo's wrap rule breaks
// at the space before it, whatever control byte or Windows-1252 punctuation the line holds.
TEST_F(MemoTest, ALineWithAControlByteWrapsAsTheSameLineWithoutIt) {
    const std::string words = " guard says: go north and take alpha/betagammadelta";
    ASSERT_EQ(words.find("alpha"), std::size_t(31));
    Append("'" + words);
    for (const char control : {'\x93', '\x01', '\x1b', '\x7f', '\x81'})
        Append(control + words);
    for (int line = 0; line < int(Memo->Lines().LineCount()); ++line) {
        SCOPED_TRACE(line);
        const qint64 start = qint64(Memo->Lines().LineStart(std::size_t(line)));
        ASSERT_EQ(Memo->RowsOf(line), 2);
        const int first = RowShown(start);
        EXPECT_EQ(RowShown(start + 31), first) << "the space before alpha";
        EXPECT_EQ(RowShown(start + 32), first + 1) << "alpha starts the second row";
        EXPECT_EQ(Memo->CharacterRect(start + 32).left(), Memo->CharacterRect(start).left());
        EXPECT_EQ(Memo->CharacterRect(start + 1).left(),
                  Memo->CharacterRect(start).left() + Memo->CharacterRect(start).width())
            << "the first byte is one cell";
    }
}

// "a\tbc": the tab fills cells 1 to 7. A click in its first half puts the caret before it, in
// its second half after it; a drag across it selects it; a double click on it selects it alone.
TEST_F(MemoTest, TheMouseFindsAndSelectsByCellsAcrossATab) {
    Append("a\tbc");
    Append("0123456789");
    const QRect cell0 = Memo->CharacterRect(0);
    const auto cellAt = [&](int cell) {
        return QPoint(cell0.left() + cell * cell0.width() + cell0.width() / 2, cell0.center().y());
    };
    const int w = cell0.width();
    QTest::mouseClick(Memo, Qt::LeftButton, {}, cellAt(2) - QPoint(w / 4, 0));
    EXPECT_EQ(Memo->Caret(), 1) << "the tab's first half";
    QTest::mouseClick(Memo, Qt::LeftButton, {}, cellAt(6));
    EXPECT_EQ(Memo->Caret(), 2) << "the tab's second half";
    QTest::mousePress(Memo, Qt::LeftButton, {}, cellAt(0) - QPoint(w / 3, 0));
    QTest::mouseMove(Memo, cellAt(8) + QPoint(w / 3, 0));
    QTest::mouseRelease(Memo, Qt::LeftButton, {}, cellAt(8) + QPoint(w / 3, 0));
    EXPECT_EQ(Memo->SelectedText(), "a\tb");
    QTest::mousePress(Memo, Qt::LeftButton, {}, cellAt(8) - QPoint(w / 3, 0));
    const QPoint below = cellAt(8) + QPoint(-w / 3, cell0.height());
    QTest::mouseMove(Memo, below);
    QTest::mouseRelease(Memo, Qt::LeftButton, {}, below);
    EXPECT_EQ(Memo->SelectedText(), "bc\n01234567");
    QTest::mouseDClick(Memo, Qt::LeftButton, {}, cellAt(4));
    EXPECT_EQ(Memo->SelectedText(), "\t");
}

} // namespace
