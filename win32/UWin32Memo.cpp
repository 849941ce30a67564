#include "UWin32Memo.h"

#include "UMemoWrap.h"

#include <windowsx.h>

#include <algorithm>
#include <cstring>
#include <tuple>

namespace {

constexpr UINT CopyCommand = 1, SelectAllCommand = 2;
constexpr int WheelRows = 3;

bool KeyDown(int key) {
    return GetKeyState(key) < 0;
}

} // namespace

TWin32Memo::TWin32Memo(HWND parent, HINSTANCE instance) {
    WNDCLASSEXA c{};
    c.cbSize = sizeof c;
    c.style = CS_DBLCLKS;
    c.lpfnWndProc = WindowProc;
    c.hInstance = instance;
    c.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_IBEAM));
    c.lpszClassName = ClassName;
    RegisterClassExA(&c); // fails harmlessly for a second memo
    FHandle = CreateWindowExA(WS_EX_CLIENTEDGE, ClassName, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                              0, 0, 0, 0, parent, nullptr, instance, this);
}

TWin32Memo::~TWin32Memo() {
    if (IsWindow(FHandle)) {
        SetWindowLongPtrA(FHandle, GWLP_USERDATA, 0);
        DestroyWindow(FHandle);
    }
}

void TWin32Memo::SetFont(HFONT font) {
    FFont = font;
    HDC dc = GetDC(FHandle);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(FHandle, dc);
    FCellWidth = std::max<int>(1, metrics.tmAveCharWidth);
    FRowHeight = std::max<int>(1, metrics.tmHeight);
    FollowEnd();
}

void TWin32Memo::AppendLine(std::string_view latin1) {
    FText.Append(latin1);
    FCaret = FAnchor = FText.Size();
    FollowEnd();
}

void TWin32Memo::SetTop(TRow top) {
    FTop = top;
    FAtEnd = FTop == EndTop();
    Changed();
}

// The last row at the bottom: what every append does, so the end's top is found only once.
void TWin32Memo::FollowEnd() {
    FTop = EndTop();
    FAtEnd = true;
    Changed();
}

void TWin32Memo::Changed() {
    // Coalesced by the system: however many appends a tick makes, it paints once.
    InvalidateRect(FHandle, nullptr, FALSE);
}

int TWin32Memo::Columns() const {
    RECT r;
    GetClientRect(FHandle, &r);
    return std::max(1, int(r.right - 2 * Margin) / FCellWidth);
}

int TWin32Memo::VisibleRows() const {
    RECT r;
    GetClientRect(FHandle, &r);
    return std::max(1, int(r.bottom - 2 * Margin) / FRowHeight);
}

std::vector<int> TWin32Memo::StartsOf(int line) const {
    return MemoWrap::RowStarts(FText.Line(std::size_t(line)), Columns());
}

int TWin32Memo::RowsOf(int line) const {
    return int(StartsOf(line).size());
}

TWin32Memo::TRow TWin32Memo::EndTop() const {
    int left = VisibleRows();
    for (int line = int(FText.LineCount()) - 1; line >= 0; --line) {
        const int rows = RowsOf(line);
        if (rows >= left)
            return {line, rows - left};
        left -= rows;
    }
    return {};
}

bool TWin32Memo::NextRow(TRow& r) const {
    if (r.Row + 1 < RowsOf(r.Line))
        ++r.Row;
    else if (std::size_t(r.Line) + 1 < FText.LineCount())
        r = {r.Line + 1, 0};
    else
        return false;
    return true;
}

bool TWin32Memo::PreviousRow(TRow& r) const {
    if (r.Row > 0)
        --r.Row;
    else if (r.Line > 0)
        r = {r.Line - 1, RowsOf(r.Line - 1) - 1};
    else
        return false;
    return true;
}

TWin32Memo::TRow TWin32Memo::Advance(TRow from, int rows) const {
    TRow r = from;
    while (rows > 0 && FText.LineCount() > 0 && NextRow(r))
        --rows;
    while (rows < 0 && PreviousRow(r))
        ++rows;
    const TRow end = EndTop();
    if (std::tie(r.Line, r.Row) > std::tie(end.Line, end.Row))
        r = end;
    return r;
}

bool TWin32Memo::AtEnd() const {
    return FTop == EndTop();
}

void TWin32Memo::ScrollRows(int rows) {
    const TRow top = Advance(FTop, rows);
    if (top != FTop)
        SetTop(top);
}

TWin32Memo::TRow TWin32Memo::RowOf(std::uint64_t position) const {
    if (FText.LineCount() == 0)
        return {};
    const int line = int(FText.LineAt(position));
    const int column = int(position - FText.LineStart(std::size_t(line)));
    const std::vector<int> starts = StartsOf(line);
    return {line, int(std::upper_bound(starts.begin(), starts.end(), column) - starts.begin()) - 1};
}

void TWin32Memo::ScrollTo(std::uint64_t position) {
    const TRow target = RowOf(position);
    if (std::tie(target.Line, target.Row) < std::tie(FTop.Line, FTop.Row)) {
        SetTop(target);
        return;
    }
    const TRow bottom = Advance(FTop, VisibleRows() - 1);
    if (std::tie(target.Line, target.Row) > std::tie(bottom.Line, bottom.Row))
        SetTop(Advance(target, -(VisibleRows() - 1)));
}

std::uint64_t TWin32Memo::PositionAt(POINT point) const {
    if (FText.LineCount() == 0)
        return 0;
    TRow r = FTop;
    for (int k = std::max(0, int(point.y - Margin) / FRowHeight); k > 0; --k)
        if (!NextRow(r))
            return FText.Size(); // below the last row
    const std::vector<int> starts = StartsOf(r.Line);
    const int length = int(FText.LineLength(std::size_t(r.Line)));
    const int rowEnd = r.Row + 1 < int(starts.size()) ? starts[std::size_t(r.Row) + 1] : length;
    const int column = std::max(0, int(point.x - Margin + FCellWidth / 2) / FCellWidth);
    const int at = std::min(starts[std::size_t(r.Row)] + column, rowEnd);
    return FText.LineStart(std::size_t(r.Line)) + std::uint64_t(at);
}

void TWin32Memo::Select(std::uint64_t anchor, std::uint64_t caret) {
    FAnchor = std::min(anchor, FText.Size());
    FCaret = std::min(caret, FText.Size());
    ScrollTo(FCaret);
    Changed();
}

void TWin32Memo::MoveCaret(std::uint64_t caret, bool select) {
    Select(select ? FAnchor : caret, caret);
}

std::string TWin32Memo::Text(std::uint64_t from, std::uint64_t to) const {
    std::string text;
    for (std::uint64_t at = from; at < to; ++at) {
        const char c = FText.At(at);
        if (c == '\n')
            text += '\r';
        text += c;
    }
    return text;
}

std::string TWin32Memo::SelectedText() const {
    return Text(std::min(FCaret, FAnchor), std::max(FCaret, FAnchor));
}

void TWin32Memo::Copy() const {
    const std::string text = SelectedText();
    if (text.empty() || !OpenClipboard(FHandle))
        return;
    EmptyClipboard();
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1)) {
        std::memcpy(GlobalLock(memory), text.c_str(), text.size() + 1);
        GlobalUnlock(memory);
        SetClipboardData(CF_TEXT, memory);
    }
    CloseClipboard();
}

void TWin32Memo::Paint(HDC target) {
    RECT client;
    GetClientRect(FHandle, &client);
    // Drawn off screen and copied in one go, so a repaint never flickers.
    HDC dc = CreateCompatibleDC(target);
    HBITMAP bitmap = CreateCompatibleBitmap(target, client.right, client.bottom);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HGDIOBJ oldFont = SelectObject(dc, FFont ? FFont : GetStockObject(ANSI_FIXED_FONT));
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    const bool showSelection = GetFocus() == FHandle && FCaret != FAnchor;
    const std::uint64_t from = std::min(FCaret, FAnchor), to = std::max(FCaret, FAnchor);
    TRow r = FTop;
    for (int k = 0; k < VisibleRows() + 1 && std::size_t(r.Line) < FText.LineCount(); ++k) {
        const std::string line = FText.Line(std::size_t(r.Line));
        const std::vector<int> starts = MemoWrap::RowStarts(line, Columns());
        const int start = starts[std::size_t(r.Row)];
        const int end =
            r.Row + 1 < int(starts.size()) ? starts[std::size_t(r.Row) + 1] : int(line.size());
        const int y = Margin + k * FRowHeight;
        TextOutA(dc, Margin, y, line.data() + start, end - start);
        if (showSelection) {
            const std::uint64_t base = FText.LineStart(std::size_t(r.Line));
            const int a = int(std::clamp<std::uint64_t>(from, base + start, base + end) - base);
            const int b = int(std::clamp<std::uint64_t>(to, base + start, base + end) - base);
            if (a < b) {
                SetBkMode(dc, OPAQUE);
                SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
                SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
                TextOutA(dc, Margin + (a - start) * FCellWidth, y, line.data() + a, b - a);
                SetBkMode(dc, TRANSPARENT);
                SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            }
        }
        if (r.Row + 1 < int(starts.size()))
            ++r.Row;
        else
            r = {r.Line + 1, 0};
    }
    BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

void TWin32Memo::Key(UINT key) {
    const bool shift = KeyDown(VK_SHIFT), control = KeyDown(VK_CONTROL);
    const int page = std::max(1, VisibleRows() - 1);
    switch (key) {
    case VK_PRIOR:
    case VK_NEXT: {
        const int rows = key == VK_PRIOR ? -page : page;
        if (!shift) {
            ScrollRows(rows);
            return;
        }
        const TRow at = RowOf(FCaret);
        TRow to = at;
        for (int k = 0; k < page; ++k)
            if (!(rows < 0 ? PreviousRow(to) : NextRow(to)))
                break;
        const std::uint64_t base = FText.LineStart(std::size_t(to.Line));
        MoveCaret(to == at ? (rows < 0 ? 0 : FText.Size())
                           : base + std::uint64_t(StartsOf(to.Line)[std::size_t(to.Row)]),
                  true);
        return;
    }
    case VK_HOME:
    case VK_END:
        if (control && !shift && key == VK_END) {
            FollowEnd();
        } else if (control && !shift) {
            SetTop({});
        } else if (control) {
            MoveCaret(key == VK_HOME ? 0 : FText.Size(), true);
        } else if (FText.LineCount() > 0) {
            const std::size_t line = FText.LineAt(FCaret);
            const std::uint64_t start = FText.LineStart(line);
            MoveCaret(key == VK_HOME ? start : start + FText.LineLength(line), shift);
        }
        return;
    case VK_LEFT:
        MoveCaret(FCaret > 0 ? FCaret - 1 : 0, shift);
        return;
    case VK_RIGHT:
        MoveCaret(std::min(FCaret + 1, FText.Size()), shift);
        return;
    case VK_UP:
    case VK_DOWN:
        if (FText.LineCount() > 0) {
            const std::size_t line = FText.LineAt(FCaret);
            const std::size_t other = key == VK_UP ? (line > 0 ? line - 1 : line)
                                                   : std::min(line + 1, FText.LineCount() - 1);
            const std::uint64_t column = FCaret - FText.LineStart(line);
            MoveCaret(FText.LineStart(other) +
                          std::min<std::uint64_t>(column, FText.LineLength(other)),
                      shift);
        }
        return;
    case 'A':
        if (control)
            SelectAll();
        return;
    case 'C':
    case VK_INSERT:
        if (control)
            Copy();
        return;
    default:
        return;
    }
}

void TWin32Memo::ContextMenu(POINT screen) {
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING | (FCaret == FAnchor ? MF_GRAYED : 0), CopyCommand, "&Copy");
    AppendMenuA(menu, MF_STRING, SelectAllCommand, "Select &All");
    const UINT chosen = UINT(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x,
                                            screen.y, 0, FHandle, nullptr));
    DestroyMenu(menu);
    if (chosen == CopyCommand)
        Copy();
    else if (chosen == SelectAllCommand)
        SelectAll();
}

LRESULT TWin32Memo::Handle(UINT message, WPARAM w, LPARAM l) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(FHandle, &paint);
        Paint(dc);
        EndPaint(FHandle, &paint);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1; // the paint covers it all
    case WM_SIZE:
        // The rows move with the new width: the end stays in view when it was in view.
        FTop.Row = FText.LineCount() ? std::min(FTop.Row, RowsOf(FTop.Line) - 1) : 0;
        if (FAtEnd)
            FollowEnd();
        else
            SetTop(Advance(FTop, 0));
        return 0;
    case WM_SETFONT:
        SetFont(reinterpret_cast<HFONT>(w));
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(FFont);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        Changed(); // the selection shows only with the focus
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
        Key(UINT(w));
        return 0;
    case WM_CHAR:
        return 0; // read-only
    case WM_LBUTTONDOWN: {
        SetFocus(FHandle);
        const POINT at{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
        const bool triple =
            FDoubleClicked && GetTickCount() - FLastDoubleClick <= GetDoubleClickTime();
        FDoubleClicked = false;
        if (triple && FText.LineCount() > 0) {
            const std::size_t line = FText.LineAt(PositionAt(at));
            const std::uint64_t start = FText.LineStart(line);
            Select(start, std::min(start + FText.LineLength(line) + 1, FText.Size()));
            return 0;
        }
        const std::uint64_t position = PositionAt(at);
        MoveCaret(position, (w & MK_SHIFT) != 0);
        FDragging = true;
        SetCapture(FHandle);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (FDragging) {
            POINT at{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
            RECT client;
            GetClientRect(FHandle, &client);
            if (at.y < 0)
                ScrollRows(-1);
            else if (at.y >= client.bottom)
                ScrollRows(1);
            at.y = std::clamp<LONG>(at.y, 0, client.bottom - 1);
            FCaret = PositionAt(at);
            Changed();
        }
        return 0;
    case WM_LBUTTONUP:
        if (FDragging) {
            FDragging = false;
            ReleaseCapture();
        }
        return 0;
    case WM_LBUTTONDBLCLK: {
        FLastDoubleClick = GetTickCount();
        FDoubleClicked = true;
        const std::uint64_t at = PositionAt({GET_X_LPARAM(l), GET_Y_LPARAM(l)});
        std::uint64_t from = at, to = at;
        while (from > 0 && MemoWrap::IsAlnum(FText.At(from - 1)))
            --from;
        while (to < FText.Size() && MemoWrap::IsAlnum(FText.At(to)))
            ++to;
        if (from == to && to < FText.Size() && FText.At(to) != '\n')
            ++to; // not in a word: the one character
        Select(from, to);
        return 0;
    }
    case WM_MOUSEWHEEL:
        ScrollRows(-GET_WHEEL_DELTA_WPARAM(w) * WheelRows / WHEEL_DELTA);
        return 0;
    case WM_CONTEXTMENU: {
        POINT at{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
        if (at.x == -1 && at.y == -1) { // from the keyboard
            at = {Margin, Margin};
            ClientToScreen(FHandle, &at);
        }
        ContextMenu(at);
        return 0;
    }
    case WM_GETTEXTLENGTH:
        return LRESULT(std::min<std::uint64_t>(FText.Size() + FText.LineCount(), 0x7FFFFFFF));
    case WM_GETTEXT: {
        if (w == 0)
            return 0;
        const std::string text = Text(0, FText.Size());
        const std::size_t n = std::min<std::size_t>(text.size(), std::size_t(w) - 1);
        std::memcpy(reinterpret_cast<char*>(l), text.data(), n);
        reinterpret_cast<char*>(l)[n] = '\0';
        return LRESULT(n);
    }
    case WM_SETTEXT:
        return FALSE; // text only comes by appending
    default:
        return DefWindowProcA(FHandle, message, w, l);
    }
}

LRESULT CALLBACK TWin32Memo::WindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<TWin32Memo*>(reinterpret_cast<CREATESTRUCTA*>(l)->lpCreateParams);
        self->FHandle = window;
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<TWin32Memo*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    return self ? self->Handle(message, w, l) : DefWindowProcA(window, message, w, l);
}
