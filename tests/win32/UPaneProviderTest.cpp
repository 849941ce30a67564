// The pane's text pattern as a screen reader walks it (under Wine, in process, as the system's
// UI Automation calls it): the document, its lines, words and pages, the selection both ways,
// where its rows stand on the screen, and what a question costs in a long session.

#include "UAutomation.h"
#include "UPaneRange.h"
#include "UWin32Memo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr PATTERNID TextPattern = 10014;

// A client's reference, released at the end of the scope.
template <class I> struct TRef {
    I* P = nullptr;
    TRef() = default;
    explicit TRef(I* p) : P(p) {}
    TRef(const TRef&) = delete;
    TRef& operator=(const TRef&) = delete;
    ~TRef() {
        if (P)
            P->Release();
    }
    I* operator->() const { return P; }
    I** operator&() { return &P; }
};
using TRange = TRef<IQueltTextRangeProvider>;

std::wstring TextOf(IQueltTextRangeProvider* range, int maxLength = -1) {
    BSTR text = nullptr;
    EXPECT_EQ(range->GetText(maxLength, &text), S_OK);
    std::wstring s(text ? text : L"", text ? SysStringLen(text) : 0);
    SysFreeString(text);
    return s;
}

// The ranges of a vector of them, each with a reference of its own.
std::vector<IQueltTextRangeProvider*> RangesOf(SAFEARRAY* array) {
    std::vector<IQueltTextRangeProvider*> ranges;
    LONG low = 0, high = -1;
    SafeArrayGetLBound(array, 1, &low);
    SafeArrayGetUBound(array, 1, &high);
    for (LONG i = low; i <= high; ++i) {
        IUnknown* unknown = nullptr;
        SafeArrayGetElement(array, &i, &unknown);
        IQueltTextRangeProvider* range = nullptr;
        unknown->QueryInterface(__uuidof(IQueltTextRangeProvider),
                                reinterpret_cast<void**>(&range));
        unknown->Release();
        ranges.push_back(range);
    }
    SafeArrayDestroy(array);
    return ranges;
}

class PaneProviderTest : public ::testing::Test {
protected:
    HWND Frame = CreateWindowExA(0, "STATIC", "pane test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                 400, 300, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    std::unique_ptr<TWin32Memo> Memo =
        std::make_unique<TWin32Memo>(Frame, GetModuleHandleA(nullptr));
    IQueltTextProvider* Text = nullptr;
    int Cell = 0, Row = 0;

    void SetUp() override {
        Memo->SetFont(CreateFontA(-15, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET,
                                  OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                  FIXED_PITCH | FF_MODERN, "Courier New"));
        HDC dc = GetDC(Memo->Handle());
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(Memo->Handle(), WM_GETFONT, 0, 0)));
        TEXTMETRICA m{};
        GetTextMetricsA(dc, &m);
        ReleaseDC(Memo->Handle(), dc);
        Cell = m.tmAveCharWidth;
        Row = m.tmHeight;
        // A text area of 20 columns and 5 rows.
        RECT r{0, 0, 20 * Cell + 2 * TWin32Memo::Margin, 5 * Row + 2 * TWin32Memo::Margin};
        AdjustWindowRectEx(&r, WS_CHILD, FALSE, WS_EX_CLIENTEDGE);
        MoveWindow(Memo->Handle(), 0, 0, r.right - r.left, r.bottom - r.top, TRUE);

        ASSERT_NE(Memo->Automation(), nullptr) << "the system hands out no providers";
        IUnknown* pattern = nullptr;
        ASSERT_EQ(Memo->Automation()->GetPatternProvider(TextPattern, &pattern), S_OK);
        ASSERT_NE(pattern, nullptr) << "no text pattern";
        ASSERT_EQ(
            pattern->QueryInterface(__uuidof(IQueltTextProvider), reinterpret_cast<void**>(&Text)),
            S_OK);
        pattern->Release();
    }
    void TearDown() override {
        if (Text)
            Text->Release();
        Memo.reset();
        DestroyWindow(Frame);
    }
    TPaneProvider& Pane() const { return *static_cast<TPaneProvider*>(Memo->Automation()); }
    IQueltTextRangeProvider* Document() const {
        IQueltTextRangeProvider* range = nullptr;
        EXPECT_EQ(Text->get_DocumentRange(&range), S_OK);
        return range;
    }
    // An empty range at the document's start.
    IQueltTextRangeProvider* AtStart() const {
        IQueltTextRangeProvider* range = Document();
        range->MoveEndpointByRange(TTextEndpoint::End, range, TTextEndpoint::Start);
        return range;
    }
    POINT OnScreen(int column, int row) const {
        POINT p{TWin32Memo::Margin + column * Cell + 1, TWin32Memo::Margin + row * Row + Row / 2};
        ClientToScreen(Memo->Handle(), &p);
        return p;
    }
    void Send(UINT message, WPARAM w, int column, int row) {
        SendMessageA(Memo->Handle(), message, w,
                     MAKELPARAM(TWin32Memo::Margin + column * Cell + 1,
                                TWin32Memo::Margin + row * Row + Row / 2));
    }
};

// A line is the game's line, however many rows the pane's width wraps it into.
TEST_F(PaneProviderTest, TheDocumentReadsLineByLineWholeAcrossAWrappedLine) {
    const std::vector<std::string> lines = {"north gate", "aaaa bbbb cccc dddd eeee ffff", "",
                                            "caf\xe9 \x80"};
    for (const auto& l : lines)
        Memo->AppendLine(l);
    ASSERT_EQ(Memo->RowsOf(1), 2);
    const std::vector<std::wstring> shown = {
        L"north gate\r\n", L"aaaa bbbb cccc dddd eeee ffff\r\n", L"\r\n", L"caf\u00e9 \u20ac\r\n"};
    TRange document(Document());
    std::wstring whole;
    for (const auto& s : shown)
        whole += s;
    EXPECT_EQ(TextOf(document.P), whole);
    EXPECT_EQ(TextOf(document.P, 7), L"north g");
    EXPECT_EQ(TextOf(document.P, 11), L"north gate\r"); // a break is two characters of the text

    TRange line(AtStart());
    ASSERT_EQ(line->ExpandToEnclosingUnit(TTextUnit::Line), S_OK);
    int moved = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(TextOf(line.P), shown[i]) << i;
        ASSERT_EQ(line->Move(TTextUnit::Line, 1, &moved), S_OK);
        EXPECT_EQ(moved, i + 1 < shown.size() ? 1 : 0) << "past the last line";
    }
    EXPECT_EQ(TextOf(line.P), shown.back());
    ASSERT_EQ(line->Move(TTextUnit::Line, -10, &moved), S_OK);
    EXPECT_EQ(moved, -3);
    EXPECT_EQ(TextOf(line.P), shown[0]);
    // From within the wrapped line's second row, the whole line; a paragraph is the same.
    TRange inside(AtStart());
    inside->MoveEndpointByUnit(TTextEndpoint::End, TTextUnit::Character, 11 + 22, &moved);
    inside->MoveEndpointByUnit(TTextEndpoint::Start, TTextUnit::Character, 11 + 21, &moved);
    EXPECT_EQ(TextOf(inside.P), L"e");
    inside->ExpandToEnclosingUnit(TTextUnit::Paragraph);
    EXPECT_EQ(TextOf(inside.P), shown[1]);

    // The caret at the very end reads the last line.
    TRange end(Document());
    end->MoveEndpointByRange(TTextEndpoint::Start, end.P, TTextEndpoint::End);
    end->ExpandToEnclosingUnit(TTextUnit::Line);
    EXPECT_EQ(TextOf(end.P), shown.back());
}

TEST_F(PaneProviderTest, WordsCharactersAndPagesAreTheUnitsAReaderExpects) {
    Memo->AppendLine("  north gate,  opens");
    Memo->AppendLine("x");
    const struct {
        TTextUnit Unit;
        std::vector<std::wstring> Units;
    } cases[] = {
        {TTextUnit::Word, {L"  ", L"north ", L"gate", L",  ", L"opens", L"\r\n", L"x", L"\r\n"}},
        {TTextUnit::Character, {L" ", L" ", L"n"}},
        {TTextUnit::Document, {L"  north gate,  opens\r\nx\r\n"}},
        {TTextUnit::Format, {L"  north gate,  opens\r\nx\r\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Unit));
        TRange unit(AtStart());
        unit->ExpandToEnclosingUnit(c.Unit);
        int moved = 0;
        for (std::size_t i = 0; i < c.Units.size(); ++i) {
            EXPECT_EQ(TextOf(unit.P), c.Units[i]) << i;
            unit->Move(c.Unit, 1, &moved);
        }
    }
    // A line break is one character; an endpoint moves by words onto their starts.
    TRange breakAt(AtStart());
    int moved = 0;
    breakAt->Move(TTextUnit::Character, 20, &moved);
    EXPECT_EQ(moved, 20);
    breakAt->ExpandToEnclosingUnit(TTextUnit::Character);
    EXPECT_EQ(TextOf(breakAt.P), L"\r\n");
    TRange words(AtStart());
    words->MoveEndpointByUnit(TTextEndpoint::End, TTextUnit::Word, 3, &moved);
    EXPECT_EQ(moved, 3);
    EXPECT_EQ(TextOf(words.P), L"  north gate");
    // A caret within a word moves back to that word's start first.
    words->MoveEndpointByRange(TTextEndpoint::Start, words.P, TTextEndpoint::End);
    words->Move(TTextUnit::Character, -2, &moved);
    words->Move(TTextUnit::Word, -1, &moved);
    EXPECT_EQ(moved, -1);
    words->ExpandToEnclosingUnit(TTextUnit::Word);
    EXPECT_EQ(TextOf(words.P), L"gate");

    // A page is the view's rows (5) in lines.
    for (int i = 0; i < 10; ++i)
        Memo->AppendLine("line " + std::to_string(i));
    TRange page(AtStart());
    page->Move(TTextUnit::Line, 7, &moved);
    page->ExpandToEnclosingUnit(TTextUnit::Page);
    EXPECT_EQ(TextOf(page.P), L"line 3\r\nline 4\r\nline 5\r\nline 6\r\nline 7\r\n");
}

TEST_F(PaneProviderTest, TheSelectionIsTheMemosBothWays) {
    Memo->AppendLine("north gate opens");
    Memo->AppendLine("south");
    TTextSelection kind{};
    ASSERT_EQ(Text->get_SupportedTextSelection(&kind), S_OK);
    EXPECT_EQ(kind, TTextSelection::Single);

    auto selection = [&] {
        SAFEARRAY* array = nullptr;
        EXPECT_EQ(Text->GetSelection(&array), S_OK);
        std::vector<IQueltTextRangeProvider*> ranges = RangesOf(array);
        EXPECT_EQ(ranges.size(), 1u);
        TRange range(ranges.at(0));
        const TPaneRange* own = TPaneRange::Of(range.P, Pane());
        return std::pair{TextOf(range.P), own ? own->Start() : ~0ull};
    };
    // No selection: the caret, at the end after the append.
    EXPECT_EQ(selection(), std::pair(std::wstring(), Memo->Lines().Size()));

    Send(WM_LBUTTONDOWN, MK_LBUTTON, 6, 0);
    Send(WM_MOUSEMOVE, MK_LBUTTON, 3, 1);
    Send(WM_LBUTTONUP, 0, 3, 1);
    EXPECT_EQ(selection().first, L"gate opens\r\nsou");

    TRange document(Document());
    BSTR needle = SysAllocString(L"OPENS\r\nS"), exact = SysAllocString(L"OPENS");
    TRange found;
    ASSERT_EQ(document->FindText(needle, FALSE, TRUE, &found), S_OK);
    ASSERT_NE(found.P, nullptr);
    ASSERT_EQ(found->Select(), S_OK);
    EXPECT_EQ(Memo->SelectedText(), "opens\r\ns");
    EXPECT_EQ(selection().first, L"opens\r\ns");
    TRange missing;
    EXPECT_EQ(document->FindText(exact, FALSE, FALSE, &missing), S_OK);
    EXPECT_EQ(missing.P, nullptr) << "case counts unless asked not to";
    SysFreeString(needle);
    SysFreeString(exact);

    BOOL same = FALSE;
    TRange clone;
    found->Clone(&clone);
    EXPECT_EQ(found->Compare(clone.P, &same), S_OK);
    EXPECT_TRUE(same);
    EXPECT_EQ(found->Compare(document.P, &same), S_OK);
    EXPECT_FALSE(same);
    int order = 0;
    EXPECT_EQ(
        found->CompareEndpoints(TTextEndpoint::Start, document.P, TTextEndpoint::Start, &order),
        S_OK);
    EXPECT_GT(order, 0);
    EXPECT_EQ(found->CompareEndpoints(TTextEndpoint::End, document.P, TTextEndpoint::End, &order),
              S_OK);
    EXPECT_LT(order, 0);
}

// Rows are counted on the screen: one rectangle a row in view, none for a line scrolled away.
TEST_F(PaneProviderTest, RangesStandWhereTheirRowsAreOnTheScreen) {
    for (int i = 0; i < 8; ++i)
        Memo->AppendLine("line " + std::to_string(i));
    Memo->AppendLine("aaaa bbbb cccc dddd eeee ffff"); // rows 3 and 4 of the view
    ASSERT_EQ(Memo->TopLine(), 5);

    SAFEARRAY* visible = nullptr;
    ASSERT_EQ(Text->GetVisibleRanges(&visible), S_OK);
    std::vector<IQueltTextRangeProvider*> ranges = RangesOf(visible);
    ASSERT_EQ(ranges.size(), 1u);
    TRange shown(ranges[0]);
    EXPECT_EQ(TextOf(shown.P), L"line 5\r\nline 6\r\nline 7\r\naaaa bbbb cccc dddd eeee ffff\r\n");

    auto rectangles = [](IQueltTextRangeProvider* range) {
        SAFEARRAY* array = nullptr;
        EXPECT_EQ(range->GetBoundingRectangles(&array), S_OK);
        std::vector<double> values(array ? array->rgsabound[0].cElements : 0);
        for (LONG i = 0; i < LONG(values.size()); ++i)
            SafeArrayGetElement(array, &i, &values[std::size_t(i)]);
        SafeArrayDestroy(array);
        return values;
    };
    TRange wrapped(Document());
    int moved = 0;
    wrapped->MoveEndpointByUnit(TTextEndpoint::Start, TTextUnit::Line, 8, &moved);
    wrapped->ExpandToEnclosingUnit(TTextUnit::Line);
    ASSERT_EQ(TextOf(wrapped.P), L"aaaa bbbb cccc dddd eeee ffff\r\n");
    const std::vector<double> rows = rectangles(wrapped.P);
    ASSERT_EQ(rows.size(), 8u) << "two rows";
    const POINT rowThree = OnScreen(0, 3), rowFour = OnScreen(0, 4);
    EXPECT_EQ(rows[0], rowThree.x - 1);
    EXPECT_LE(rows[1], rowThree.y);
    EXPECT_GT(rows[1] + rows[3], rowThree.y);
    EXPECT_EQ(rows[2], 20 * Cell);
    EXPECT_EQ(rows[6], 9 * Cell);
    EXPECT_LE(rows[5], rowFour.y);
    EXPECT_GT(rows[5] + rows[7], rowFour.y);

    TRange away(AtStart());
    away->ExpandToEnclosingUnit(TTextUnit::Line);
    EXPECT_TRUE(rectangles(away.P).empty()) << "line 0 is scrolled away";

    TRange at;
    const POINT point = OnScreen(5, 1);
    ASSERT_EQ(Text->RangeFromPoint({double(point.x), double(point.y)}, &at), S_OK);
    at->MoveEndpointByUnit(TTextEndpoint::End, TTextUnit::Character, 1, &moved);
    EXPECT_EQ(TextOf(at.P), L"6");
    // Brought into view, line 0 is the top row.
    EXPECT_EQ(away->ScrollIntoView(TRUE), S_OK);
    EXPECT_EQ(Memo->TopLine(), 0);
    EXPECT_EQ(rectangles(away.P).size(), 4u);
}

// A range is two offsets into a text that only grows at its end: appends leave it reading what
// it read, and a question reads only its own bytes, however long the session.
TEST_F(PaneProviderTest, ALinesTextInALongSessionReadsOnlyThatLine) {
    for (int i = 0; i < 100000; ++i)
        Memo->AppendLine("line number " + std::to_string(i) + " of the session");
    const std::uint64_t before = Pane().BytesRead();
    TRange line(Document());
    int moved = 0;
    line->MoveEndpointByRange(TTextEndpoint::Start, line.P, TTextEndpoint::End);
    line->Move(TTextUnit::Line, -50000, &moved);
    line->ExpandToEnclosingUnit(TTextUnit::Line);
    EXPECT_EQ(TextOf(line.P), L"line number 50000 of the session\r\n");
    line->Move(TTextUnit::Line, 1, &moved);
    EXPECT_EQ(TextOf(line.P), L"line number 50001 of the session\r\n");
    line->Move(TTextUnit::Word, 1, &moved);
    EXPECT_EQ(TextOf(line.P), L"number ");
    EXPECT_LT(Pane().BytesRead() - before, 200u) << "a line's question read beyond it";

    Memo->AppendLine("news");
    EXPECT_EQ(TextOf(line.P), L"number ");

    // The value is the whole text, read once.
    const std::uint64_t valueBefore = Pane().BytesRead();
    IQueltValueProvider* value = nullptr;
    ASSERT_EQ(Memo->Automation()->QueryInterface(__uuidof(IQueltValueProvider),
                                                 reinterpret_cast<void**>(&value)),
              S_OK);
    BSTR text = nullptr;
    ASSERT_EQ(value->get_Value(&text), S_OK);
    value->Release();
    EXPECT_EQ(SysStringLen(text), Memo->Lines().Size() + Memo->Lines().LineCount());
    EXPECT_EQ(std::wstring(text + SysStringLen(text) - 6, 6), L"news\r\n");
    SysFreeString(text);
    EXPECT_EQ(Pane().BytesRead() - valueBefore, Memo->Lines().Size());
}

// A client may keep a range after the pane is gone: asking it then fails as the element does.
TEST_F(PaneProviderTest, ARangeKeptAfterThePaneIsGoneFailsAsTheElementDoes) {
    Memo->AppendLine("north");
    TRange kept(Document());
    Memo.reset();
    BSTR text = nullptr;
    EXPECT_EQ(kept->GetText(-1, &text), TAutomation::ElementNotAvailable);
    EXPECT_EQ(text, nullptr);
    int moved = 0;
    EXPECT_EQ(kept->Move(TTextUnit::Line, 1, &moved), TAutomation::ElementNotAvailable);
    EXPECT_EQ(kept->Select(), TAutomation::ElementNotAvailable);
    TRange range;
    EXPECT_EQ(Text->get_DocumentRange(&range), TAutomation::ElementNotAvailable);
}

} // namespace
