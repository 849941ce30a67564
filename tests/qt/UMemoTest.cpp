#include "UMemo.h"
#include "UMemoPane.h"
#include "UMemoWrap.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMenu>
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

} // namespace
