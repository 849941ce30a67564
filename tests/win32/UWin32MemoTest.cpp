// The Windows memo on a real desktop (under Wine): what it keeps, how it wraps and follows the
// end, and what the mouse and the keys do to it.

#include "UWin32Memo.h"
#include "TCodePageCases.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A message box over the frame, as the error box opens, closed again from within its own loop.
void OpenAndCloseABox(HWND frame) {
    SetTimer(frame, 77, 50, [](HWND window, UINT, UINT_PTR id, DWORD) {
        KillTimer(window, id);
        if (HWND box = FindWindowA("#32770", "drag test"))
            PostMessageA(box, WM_COMMAND, IDOK, 0);
    });
    MessageBoxA(frame, "a box during the drag", "drag test", MB_OK | MB_ICONERROR);
}

class Win32MemoTest : public ::testing::Test {
protected:
    HWND Frame = CreateWindowExA(0, "STATIC", "memo test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                 400, 300, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    TWin32Memo Memo{Frame, GetModuleHandleA(nullptr)};
    int Cell = 0, Row = 0;

    void SetUp() override {
        Memo.SetFont(CreateFontA(-15, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN,
                                 "Courier New"));
        HDC dc = GetDC(Memo.Handle());
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(Memo.Handle(), WM_GETFONT, 0, 0)));
        TEXTMETRICA m{};
        GetTextMetricsA(dc, &m);
        ReleaseDC(Memo.Handle(), dc);
        Cell = m.tmAveCharWidth;
        Row = m.tmHeight;
        SizeTo(20, 5);
    }
    void TearDown() override { DestroyWindow(Frame); }

    // Gives the memo a text area of columns x rows cells.
    void SizeTo(int columns, int rows) {
        RECT r{0, 0, columns * Cell + 2 * TWin32Memo::Margin, rows * Row + 2 * TWin32Memo::Margin};
        AdjustWindowRectEx(&r, WS_CHILD, FALSE, WS_EX_CLIENTEDGE);
        MoveWindow(Memo.Handle(), 0, 0, r.right - r.left, r.bottom - r.top, TRUE);
    }
    LPARAM At(int column, int row) const {
        return MAKELPARAM(TWin32Memo::Margin + column * Cell + 1,
                          TWin32Memo::Margin + row * Row + Row / 2);
    }
    void Send(UINT message, WPARAM w, LPARAM l) { SendMessageA(Memo.Handle(), message, w, l); }
    void Key(UINT key, bool control = false, bool shift = false) {
        BYTE keys[256] = {};
        keys[VK_CONTROL] = control ? 0x80 : 0;
        keys[VK_SHIFT] = shift ? 0x80 : 0;
        SetKeyboardState(keys);
        Send(WM_KEYDOWN, key, 0);
        BYTE none[256] = {};
        SetKeyboardState(none);
    }
    std::string WindowText() {
        const auto length = SendMessageA(Memo.Handle(), WM_GETTEXTLENGTH, 0, 0);
        std::string text(std::size_t(length) + 1, '\0');
        text.resize(std::size_t(
            SendMessageA(Memo.Handle(), WM_GETTEXT, WPARAM(text.size()), LPARAM(text.data()))));
        return text;
    }
};

TEST_F(Win32MemoTest, LongLinesWrapAtAWordBoundaryOrAnywhereInAWordWiderThanTheRow) {
    const struct {
        std::string Line;
        int Rows;
    } cases[] = {
        {"short", 1},
        {std::string(20, 'x'), 1},            // exactly the width
        {std::string(41, 'x'), 3},            // a word wider than the row: anywhere
        {"aaaa bbbb cccc dddd eeee ffff", 2}, // at the space
        {std::string(19, 'a') + "     b", 2}, // spaces hang past the width
        {"", 1},
    };
    for (const auto& c : cases)
        Memo.AppendLine(c.Line);
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(Memo.RowsOf(i), cases[i].Rows) << cases[i].Line;

    SizeTo(10, 5); // a resize rewraps
    EXPECT_EQ(Memo.RowsOf(3), 3);
    EXPECT_TRUE(Memo.AtEnd());
}

TEST_F(Win32MemoTest, AnAppendCancelsTheSelectionAndBringsTheEndBack) {
    for (int i = 0; i < 50; ++i)
        Memo.AppendLine("line " + std::to_string(i));
    EXPECT_TRUE(Memo.AtEnd());
    EXPECT_EQ(Memo.TopLine(), 45);
    Memo.Select(0, 4); // brings the caret into view: the top
    Memo.ScrollRows(25);
    EXPECT_FALSE(Memo.AtEnd());
    SizeTo(20, 4); // scrolled up, a resize leaves the view where it is
    EXPECT_EQ(Memo.TopLine(), 25);

    Memo.AppendLine("news");
    EXPECT_EQ(Memo.Caret(), Memo.Lines().Size());
    EXPECT_EQ(Memo.Anchor(), Memo.Caret());
    EXPECT_TRUE(Memo.AtEnd());
    EXPECT_EQ(Memo.TopLine(), 47);
}

TEST_F(Win32MemoTest, TheTextIsLatin1WithCrLfBreaksForTheClipboardAndOtherPrograms) {
    Memo.AppendLine("caf\xe9 \x80\xff");
    Memo.AppendLine("<b>x</b> %s");
    EXPECT_EQ(WindowText(), "caf\xe9 \x80\xff\r\n<b>x</b> %s\r\n");
    Key('A', true);
    EXPECT_EQ(Memo.SelectedText(), WindowText());
    Key('C', true);
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE data = GetClipboardData(CF_TEXT);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(data))), WindowText());
    GlobalUnlock(data);
    CloseClipboard();
}

// The memo's tests of the character rule, at the system's code page (TCodePageCases.h).
class Win32MemoCharsetTest : public Win32MemoTest {
protected:
    void SetUp() override {
        if (CodePageAsked() != 0) {
            ASSERT_EQ(GetACP(), CodePageAsked()) << "the process did not get its code page";
        }
        Win32MemoTest::SetUp();
    }
};

// What the pane shows is what a screen reader is told (its UI Automation value, and the text
// the notifications say) and what a copy gives other programs: the bytes' characters by the
// rule, not by the system's code page.
TEST_F(Win32MemoCharsetTest, TheValueTheSpeechAndTheCopyAreTheBytesCharactersWhateverTheCodePage) {
    Memo.AppendLine(AnsiText);
    const std::wstring shown = AnsiCharacters + L"\r\n";
    EXPECT_EQ(TWin32Memo::Wide(AnsiText), AnsiCharacters);
    EXPECT_EQ(TWin32Memo::Wide("\x81\x8d\x8f\x90\x9d"), L"\x81\x8d\x8f\x90\x9d");

    ASSERT_NE(Memo.Automation(), nullptr) << "the system hands out no providers";
    IQueltValueProvider* value = nullptr;
    ASSERT_EQ(Memo.Automation()->QueryInterface(__uuidof(IQueltValueProvider),
                                                reinterpret_cast<void**>(&value)),
              S_OK);
    BSTR text = nullptr;
    ASSERT_EQ(value->get_Value(&text), S_OK);
    EXPECT_EQ(std::wstring(text, SysStringLen(text)), shown);
    SysFreeString(text);
    value->Release();

    Key('A', true);
    Key('C', true);
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(GlobalLock(data))), shown);
    GlobalUnlock(data);
    CloseClipboard();
}

TEST_F(Win32MemoTest, TheMouseSelectsARangeAWordOrALine) {
    Memo.AppendLine("north gate opens");
    Memo.AppendLine("south");
    Send(WM_LBUTTONDOWN, MK_LBUTTON, At(0, 0));
    Send(WM_MOUSEMOVE, MK_LBUTTON, At(5, 0));
    Send(WM_LBUTTONUP, 0, At(5, 0));
    EXPECT_EQ(Memo.SelectedText(), "north");
    EXPECT_EQ(GetFocus(), Memo.Handle());

    Send(WM_LBUTTONDBLCLK, MK_LBUTTON, At(7, 0));
    EXPECT_EQ(Memo.SelectedText(), "gate");
    Send(WM_LBUTTONDOWN, MK_LBUTTON, At(7, 0));         // the third click
    EXPECT_EQ(Memo.SelectedText(), "north gate opens"); // the line without its break
}

// The drag's release comes to another window when the memo loses the mouse while the button is
// held: an error box opens, another window takes the mouse, the player switches away. The drag
// ends there with the selection it made, the memo lets the mouse go, and a later move with the
// button up selects nothing more (the main window's tick would otherwise never take the
// keyboard back from the memo).
TEST_F(Win32MemoTest, ADragEndsWhenTheMemoLosesTheMouseToAnotherWindow) {
    const struct {
        const char* Loss;
        std::function<void(HWND memo, HWND frame)> Happen;
    } cases[] = {
        {"an error box opens", [](HWND, HWND frame) { OpenAndCloseABox(frame); }},
        {"another window takes the mouse", [](HWND, HWND frame) { SetCapture(frame); }},
        {"the system cancels the mode",
         [](HWND memo, HWND) { SendMessageA(memo, WM_CANCELMODE, 0, 0); }},
        {"the keyboard goes elsewhere", [](HWND, HWND frame) { SetFocus(frame); }},
        {"the button let go unheard: a move without it",
         [](HWND memo, HWND) { SendMessageA(memo, WM_MOUSEMOVE, 0, MAKELPARAM(1, 1)); }},
    };
    Memo.AppendLine("north gate opens");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Loss);
        Send(WM_LBUTTONDOWN, MK_LBUTTON, At(0, 0));
        Send(WM_MOUSEMOVE, MK_LBUTTON, At(5, 0));
        ASSERT_TRUE(Memo.Dragging());
        ASSERT_EQ(GetCapture(), Memo.Handle());
        c.Happen(Memo.Handle(), Frame);
        EXPECT_FALSE(Memo.Dragging());
        EXPECT_NE(GetCapture(), Memo.Handle());
        Send(WM_MOUSEMOVE, 0, At(12, 0));
        EXPECT_EQ(Memo.SelectedText(), "north");
        ReleaseCapture();
        // The next press selects afresh, not from the lost drag's anchor.
        Send(WM_LBUTTONDOWN, MK_LBUTTON, At(6, 0));
        Send(WM_MOUSEMOVE, MK_LBUTTON, At(10, 0));
        Send(WM_LBUTTONUP, 0, At(10, 0));
        EXPECT_EQ(Memo.SelectedText(), "gate");
        EXPECT_FALSE(Memo.Dragging());
    }
}

// The memo's usual state: full, at the end. A click selects what is under the pointer without
// moving the view, and a drag over two lines selects exactly them.
TEST_F(Win32MemoTest, AClickAndADragInAFullPaneAtTheEndTakeWhatIsUnderThePointer) {
    for (int i = 0; i < 12; ++i)
        Memo.AppendLine("line " + std::to_string(i));
    ASSERT_TRUE(Memo.AtEnd());
    ASSERT_EQ(Memo.TopLine(), 7);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, At(0, 2));
    Send(WM_LBUTTONUP, 0, At(0, 2));
    EXPECT_EQ(Memo.TopLine(), 7);
    EXPECT_EQ(Memo.Caret(), Memo.Lines().LineStart(9));

    Send(WM_LBUTTONDOWN, MK_LBUTTON, At(0, 2));
    Send(WM_MOUSEMOVE, MK_LBUTTON, At(7, 3));
    Send(WM_LBUTTONUP, 0, At(7, 3));
    EXPECT_EQ(Memo.SelectedText(), "line 9\r\nline 10");
    EXPECT_EQ(Memo.TopLine(), 7);
}

TEST_F(Win32MemoTest, TheKeysSelectAndScrollAndTheWheelScrolls) {
    for (int i = 0; i < 30; ++i)
        Memo.AppendLine("line " + std::to_string(i));
    SetFocus(Memo.Handle());
    EXPECT_EQ(Memo.TopLine(), 25);
    Key(VK_PRIOR);
    EXPECT_EQ(Memo.TopLine(), 20); // a page is the rows in view
    Key(VK_HOME, true);
    EXPECT_EQ(Memo.TopLine(), 0);
    Key(VK_END, true);
    EXPECT_TRUE(Memo.AtEnd());
    Send(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    EXPECT_EQ(Memo.TopLine(), 22);

    Memo.Select(0, 0);
    Key(VK_RIGHT, false, true);
    Key(VK_RIGHT, false, true);
    Key(VK_DOWN, false, true);
    EXPECT_EQ(Memo.SelectedText(), "line 0\r\nli");
}

std::vector<COLORREF> Shown(HWND memo);

// The pane draws the bytes as the rule's characters whatever the code page: its row is the
// picture of those characters drawn in its font, not of the letters the code page has there.
TEST_F(Win32MemoCharsetTest, ThePaneDrawsTheBytesCharactersWhateverTheCodePage) {
    Memo.AppendLine(AnsiText);
    const std::vector<COLORREF> shown = Shown(Memo.Handle());
    RECT r;
    GetClientRect(Memo.Handle(), &r);
    HDC screen = GetDC(Memo.Handle());
    HDC drawn = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, r.right, r.bottom);
    HGDIOBJ oldBitmap = SelectObject(drawn, bitmap);
    FillRect(drawn, &r, GetSysColorBrush(COLOR_WINDOW));
    HGDIOBJ oldFont =
        SelectObject(drawn, reinterpret_cast<HFONT>(SendMessageA(Memo.Handle(), WM_GETFONT, 0, 0)));
    SetBkMode(drawn, TRANSPARENT);
    SetTextColor(drawn, GetSysColor(COLOR_WINDOWTEXT));
    TextOutW(drawn, TWin32Memo::Margin, TWin32Memo::Margin, AnsiCharacters.data(),
             int(AnsiCharacters.size()));
    int differing = 0, inked = 0;
    const int right = std::min<int>(r.right, TWin32Memo::Margin + int(AnsiText.size()) * Cell);
    for (int y = TWin32Memo::Margin; y < TWin32Memo::Margin + Row; ++y)
        for (int x = TWin32Memo::Margin; x < right; ++x) {
            const COLORREF expected = GetPixel(drawn, x, y);
            differing += shown[std::size_t(y * r.right + x)] != expected;
            inked += expected != GetSysColor(COLOR_WINDOW);
        }
    SelectObject(drawn, oldFont);
    SelectObject(drawn, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(drawn);
    ReleaseDC(Memo.Handle(), screen);
    EXPECT_GT(inked, 0);
    EXPECT_EQ(differing, 0) << "of the row's pixels";
}

// The memo's client area as the screen holds it, once the messages waiting (the turn's flush
// and paints) ran; or once the whole memo was painted anew.
std::vector<COLORREF> Shown(HWND memo) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&message);
    RECT r;
    GetClientRect(memo, &r);
    HDC screen = GetDC(memo);
    HDC copy = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, r.right, r.bottom);
    HGDIOBJ old = SelectObject(copy, bitmap);
    BitBlt(copy, 0, 0, r.right, r.bottom, screen, 0, 0, SRCCOPY);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < r.bottom; ++y)
        for (int x = 0; x < r.right; ++x)
            pixels.push_back(GetPixel(copy, x, y));
    SelectObject(copy, old);
    DeleteObject(bitmap);
    DeleteDC(copy);
    ReleaseDC(memo, screen);
    return pixels;
}

std::vector<COLORREF> Repainted(HWND memo) {
    InvalidateRect(memo, nullptr, FALSE);
    UpdateWindow(memo);
    return Shown(memo);
}

// Turn by turn the rows shown move up on the screen and only the new ones are drawn; the
// picture must be the one a whole repaint draws, whatever a turn brought.
TEST_F(Win32MemoTest, ThePictureAfterMovingAndDrawingTheNewRowsIsTheWholeRepaintsPicture) {
    UpdateWindow(Frame);
    const struct {
        const char* Name;
        int Lines;
        std::string Text;
    } turns[] = {
        {"lines into an empty view", 2, "first"},
        {"until the view is full and past it", 5, "line"},
        {"one line a turn", 1, "one"},
        {"a line that wraps to three rows", 1, std::string(45, 'w')},
        {"exactly a view's rows", 5, "view"},
        {"more than a view's rows", 8, "more"},
        {"three lines", 3, "three"},
    };
    int n = 0;
    for (const auto& t : turns) {
        SCOPED_TRACE(t.Name);
        for (int i = 0; i < t.Lines; ++i)
            Memo.AppendLine(t.Text + " " + std::to_string(n++));
        const std::vector<COLORREF> incremental = Shown(Memo.Handle());
        EXPECT_TRUE(incremental == Repainted(Memo.Handle()));
    }
}

// A tab moves to the next multiple of eight cells, as in the Linux memo: a row with a tab is
// drawn as the same row with spaces to its stop, selected or not, and the mouse finds the bytes
// by their cells.
TEST_F(Win32MemoTest, ATabMovesToTheNextMultipleOfEightCells) {
    SizeTo(20, 5);
    UpdateWindow(Frame);
    Memo.AppendLine("a\tb");
    Memo.AppendLine("a       b");
    Memo.AppendLine("abcdefgh\tx");
    Memo.AppendLine("abcdefgh        x");
    RECT client;
    GetClientRect(Memo.Handle(), &client);
    const auto row = [&](const std::vector<COLORREF>& pixels, int k) {
        std::vector<COLORREF> cells;
        for (int y = TWin32Memo::Margin + k * Row; y < TWin32Memo::Margin + (k + 1) * Row; ++y)
            for (int x = TWin32Memo::Margin; x < TWin32Memo::Margin + 20 * Cell; ++x)
                cells.push_back(pixels[std::size_t(y * client.right + x)]);
        return cells;
    };
    for (const bool selected : {false, true}) {
        SCOPED_TRACE(selected ? "selected" : "not selected");
        if (selected)
            Memo.Select(0, Memo.Lines().Size());
        const std::vector<COLORREF> pixels = Repainted(Memo.Handle());
        EXPECT_TRUE(row(pixels, 0) == row(pixels, 1)) << "b at cell 8";
        EXPECT_TRUE(row(pixels, 2) == row(pixels, 3)) << "x at cell 16";
        EXPECT_FALSE(row(pixels, 0) == row(pixels, 2));
    }

    Send(WM_LBUTTONDOWN, MK_LBUTTON, At(4, 0));
    Send(WM_LBUTTONUP, 0, At(4, 0));
    EXPECT_EQ(Memo.Caret(), 1u) << "the tab's first half: before it";
    Send(WM_LBUTTONDOWN, MK_LBUTTON, At(5, 0));
    Send(WM_LBUTTONUP, 0, At(5, 0));
    EXPECT_EQ(Memo.Caret(), 2u) << "its second half: after it";
    Send(WM_LBUTTONDOWN, MK_LBUTTON, At(0, 2));
    Send(WM_MOUSEMOVE, MK_LBUTTON, At(16, 2));
    Send(WM_LBUTTONUP, 0, At(16, 2));
    EXPECT_EQ(Memo.SelectedText(), "abcdefgh\t");
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
