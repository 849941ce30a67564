#include "UWin32Memo.h"

#include "EWin32Error.h"
#include "UAnsiCharset.h"
#include "UAutomation.h"
#include "UMemoWrap.h"

#include <windowsx.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr UINT CopyCommand = 1, SelectAllCommand = 2;
// Posted to the memo once a turn owes the screen something (Flush()).
constexpr UINT WM_APP_FLUSH = WM_APP + 1;

bool KeyDown(int key) {
    return GetKeyState(key) < 0;
}

} // namespace

TWin32Memo::TWin32Memo(HWND parent, HINSTANCE instance) {
    FModel.SetLayout(FLayout);
    WNDCLASSEXA c{};
    c.cbSize = sizeof c;
    c.style = CS_DBLCLKS;
    c.lpfnWndProc = WindowProc;
    c.hInstance = instance;
    c.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_IBEAM));
    c.lpszClassName = ClassName;
    RegisterClassExA(&c); // fails harmlessly for a second memo
    FHandle = EWin32Error::Checked([&] {
        return CreateWindowExA(WS_EX_CLIENTEDGE, ClassName, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                               0, 0, 0, 0, parent, nullptr, instance, this);
    });
    if (TAutomation::Get().CanReturnProviders())
        FAutomation = new TPaneProvider(*this);
}

// The rule's characters, as the pane's font (ANSI_CHARSET) draws the bytes on any system, and
// never the system's code page, whose letters differ from the picture outside Windows-1252.
std::wstring TWin32Memo::Wide(std::string_view text) {
    const std::u16string characters = TAnsiCharset::Characters(text);
    return {characters.begin(), characters.end()};
}

TWin32Memo::~TWin32Memo() {
    if (FAutomation) {
        if (IsWindow(FHandle))
            TAutomation::Get().ReturnRawElementProvider(FHandle, 0, 0, nullptr);
        FAutomation->Disconnect();
        FAutomation->Release();
    }
    if (IsWindow(FHandle)) {
        SetWindowLongPtrA(FHandle, GWLP_USERDATA, 0);
        DestroyWindow(FHandle);
    }
}

void TWin32Memo::SetFont(HFONT font) {
    FFont = font;
    // Without a device context or metrics the cells keep their size until the next font.
    HDC dc = GetDC(FHandle);
    if (!dc)
        return;
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA metrics{};
    const bool measured = GetTextMetricsA(dc, &metrics) && metrics.tmAveCharWidth > 0;
    SelectObject(dc, old);
    ReleaseDC(FHandle, dc);
    if (!measured)
        return;
    FLayout.SetCellWidth(metrics.tmAveCharWidth);
    FRowHeight = std::max<int>(1, metrics.tmHeight);
    Resized();
}

void TWin32Memo::AppendLine(std::string_view stamp, std::string_view text) {
    const bool selectionShown = HasSelection();
    const TMemoModel::TAppendMove move = FModel.Append(stamp, text);
    if (FRepaint.Appended(move, IsWindowVisible(FHandle) && !selectionShown, FModel.VisibleRows()))
        QueueFlush();
}

void TWin32Memo::Changed() {
    if (FRepaint.All())
        QueueFlush();
}

// However many appends a tick makes, the memo is flushed once, after the messages waiting; a
// queue too full to take the message flushes now.
void TWin32Memo::QueueFlush() {
    if (!PostMessageA(FHandle, WM_APP_FLUSH, 0, 0))
        Flush();
}

// The rows below the top margin move up on the screen by a blit, which leaves what it uncovers
// invalid; the rows from the first new one down are drawn anew.
void TWin32Memo::Flush() {
    const TMemoRepaint::TOwed owed = FRepaint.Take(FModel.VisibleRows());
    if (owed.Whole) {
        InvalidateRect(FHandle, nullptr, FALSE);
        return;
    }
    RECT rows;
    GetClientRect(FHandle, &rows);
    rows.top = Margin;
    if (owed.Scroll > 0)
        ScrollWindowEx(FHandle, 0, -owed.Scroll * FRowHeight, &rows, &rows, nullptr, nullptr,
                       SW_INVALIDATE);
    if (owed.FromRow >= 0) {
        rows.top = Margin + owed.FromRow * FRowHeight;
        InvalidateRect(FHandle, &rows, FALSE);
    }
}

void TWin32Memo::Resized() {
    RECT r;
    GetClientRect(FHandle, &r);
    FLayout.SetColumns(int(r.right - 2 * Margin) / FLayout.CellWidth());
    FModel.SetVisibleRows(int(r.bottom - 2 * Margin) / FRowHeight);
    Changed();
}

void TWin32Memo::ScrollRows(int rows) {
    FModel.ScrollRows(rows);
    Changed();
}

void TWin32Memo::ScrollTo(std::uint64_t position) {
    FModel.ScrollTo(position);
    Changed();
}

int TWin32Memo::RowsDownTo(int y) const {
    return (y - Margin) / FRowHeight - (y < Margin ? 1 : 0);
}

std::uint64_t TWin32Memo::PositionAt(POINT point) const {
    return FModel.PositionAt(RowsDownTo(point.y), point.x - Margin);
}

void TWin32Memo::Select(std::uint64_t anchor, std::uint64_t caret) {
    FModel.Select(anchor, caret);
    Changed();
}

std::string TWin32Memo::Text(std::uint64_t from, std::uint64_t to) const {
    std::string text;
    for (std::uint64_t at = from; at < to; ++at) {
        const char c = Lines().At(at);
        if (c == '\n')
            text += '\r';
        text += c;
    }
    return text;
}

std::string TWin32Memo::SelectedText() const {
    return Text(FModel.SelectionStart(), FModel.SelectionEnd());
}

// The characters go as Unicode text only: the system makes the ANSI text from them for a program
// that asks for that, in its own code page, where the bytes would be other letters.
bool TWin32Memo::PutOnClipboard(HWND owner, std::string_view bytes) {
    const std::wstring text = Wide(bytes);
    if (!OpenClipboard(owner))
        return false;
    EmptyClipboard();
    // Short of memory the clipboard is left empty, as an edit control's copy leaves it.
    bool taken = false;
    const std::size_t size = (text.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size)) {
        void* to = GlobalLock(memory);
        if (to) {
            std::memcpy(to, text.c_str(), size);
            GlobalUnlock(memory);
        }
        // The clipboard owns the memory only once it took it.
        taken = to && SetClipboardData(CF_UNICODETEXT, memory);
        if (!taken)
            GlobalFree(memory);
    }
    CloseClipboard();
    return taken;
}

void TWin32Memo::Copy() const {
    const std::string text = SelectedText();
    if (!text.empty())
        PutOnClipboard(FHandle, text);
}

// Only the rows within the invalid rectangle are drawn.
void TWin32Memo::Paint(HDC target, const RECT& invalid) {
    const int width = invalid.right - invalid.left, height = invalid.bottom - invalid.top;
    if (width <= 0 || height <= 0)
        return;
    // Drawn off screen and copied in one go, so a repaint never flickers; short of GDI
    // memory, drawn straight on the screen instead.
    HDC memory = CreateCompatibleDC(target);
    HBITMAP bitmap = memory ? CreateCompatibleBitmap(target, width, height) : nullptr;
    const bool buffered = bitmap != nullptr;
    HDC dc = buffered ? memory : target;
    HGDIOBJ oldBitmap = buffered ? SelectObject(dc, bitmap) : nullptr;
    if (buffered)
        SetViewportOrgEx(dc, -invalid.left, -invalid.top, nullptr);
    HGDIOBJ oldFont = SelectObject(dc, FFont ? FFont : GetStockObject(ANSI_FIXED_FONT));
    FillRect(dc, &invalid, GetSysColorBrush(COLOR_WINDOW));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    // Shown with or without the focus, which the tick takes back to the input line.
    const bool showSelection = HasSelection();
    const std::uint64_t from = FModel.SelectionStart(), to = FModel.SelectionEnd();
    const TMemoText& text = Lines();
    TMemoModel::TRow r = FModel.Top();
    // A line's text and rows, taken once for all of its rows in view.
    std::string line;
    std::vector<int> starts;
    int taken = -1;
    for (int k = 0; k < FModel.VisibleRows() + 1 && std::size_t(r.Line) < text.LineCount(); ++k) {
        if (r.Line != taken) {
            line = text.Line(std::size_t(r.Line));
            starts = FLayout.RowStartsOf(line);
            taken = r.Line;
        }
        const int start = starts[std::size_t(r.Row)];
        const int end =
            r.Row + 1 < int(starts.size()) ? starts[std::size_t(r.Row) + 1] : int(line.size());
        const int y = Margin + k * FRowHeight;
        const bool shown = y < invalid.bottom && y + FRowHeight > invalid.top;
        // The row's cells, a tab as the spaces to its stop, where the layout counts them.
        // Drawn as the characters by the program's one rule, not through the system's code page:
        // on a Russian or Japanese Windows the bytes would be other letters, or merge.
        const std::wstring cells = shown ? Wide(MemoWrap::Cells(std::string_view(line).substr(
                                               std::size_t(start), std::size_t(end - start))))
                                         : std::wstring();
        if (shown)
            TextOutW(dc, Margin, y, cells.data(), int(cells.size()));
        if (shown && showSelection) {
            const std::uint64_t base = text.LineStart(std::size_t(r.Line));
            const int a = int(std::clamp<std::uint64_t>(from, base + start, base + end) - base);
            const int b = int(std::clamp<std::uint64_t>(to, base + start, base + end) - base);
            if (a < b) {
                const int first = MemoWrap::Cell(line, start, a);
                const int last = MemoWrap::Cell(line, start, b);
                SetBkMode(dc, OPAQUE);
                SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
                SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
                TextOutW(dc, Margin + first * FLayout.CellWidth(), y, cells.data() + first,
                         last - first);
                SetBkMode(dc, TRANSPARENT);
                SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            }
        }
        if (r.Row + 1 < int(starts.size()))
            ++r.Row;
        else
            r = {r.Line + 1, 0};
    }
    SelectObject(dc, oldFont);
    if (buffered) {
        SetViewportOrgEx(dc, 0, 0, nullptr);
        BitBlt(target, invalid.left, invalid.top, width, height, dc, 0, 0, SRCCOPY);
        SelectObject(dc, oldBitmap);
        DeleteObject(bitmap);
    }
    if (memory)
        DeleteDC(memory);
}

// The selection stays as the drag left it. The flag goes first: releasing the capture tells the
// memo again (WM_CAPTURECHANGED).
void TWin32Memo::EndDrag() {
    if (!FDragging)
        return;
    FDragging = false;
    if (GetCapture() == FHandle)
        ReleaseCapture();
}

bool TWin32Memo::Key(UINT key) {
    const bool shift = KeyDown(VK_SHIFT), control = KeyDown(VK_CONTROL);
    static constexpr struct {
        UINT Virtual;
        TMemoKey Key;
    } keys[] = {
        {VK_LEFT, TMemoKey::Left}, {VK_RIGHT, TMemoKey::Right},  {VK_UP, TMemoKey::Up},
        {VK_DOWN, TMemoKey::Down}, {VK_PRIOR, TMemoKey::PageUp}, {VK_NEXT, TMemoKey::PageDown},
        {VK_HOME, TMemoKey::Home}, {VK_END, TMemoKey::End},
    };
    for (const auto& k : keys) {
        if (k.Virtual == key) {
            FModel.Key(k.Key, shift, control);
            Changed();
            return true;
        }
    }
    if (control && key == 'A')
        SelectAll();
    else if (control && (key == 'C' || key == VK_INSERT))
        Copy();
    else
        return false;
    return true;
}

// The system's lines a notch, or a page a notch when it says so.
void TWin32Memo::Wheel(int delta) {
    UINT lines = 3;
    SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    if (lines == 0)
        return; // the wheel is set to scroll nothing
    const int rows = FModel.WheelRows(delta, lines == WHEEL_PAGESCROLL ? 0 : int(lines));
    if (rows != 0)
        ScrollRows(rows);
}

void TWin32Memo::ContextMenu(POINT screen) {
    HMENU menu = CreatePopupMenu();
    if (!menu) // the keys still copy and select
        return;
    AppendMenuA(menu, MF_STRING | (HasSelection() ? 0 : MF_GRAYED), CopyCommand, "&Copy");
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
        Paint(dc, paint.rcPaint);
        EndPaint(FHandle, &paint);
        return 0;
    }
    case WM_APP_FLUSH:
        Flush();
        return 0;
    case WM_ERASEBKGND:
        return 1; // the paint covers it all
    case WM_SIZE:
        Resized();
        return 0;
    case WM_SETFONT:
        SetFont(reinterpret_cast<HFONT>(w));
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(FFont);
    case WM_SETFOCUS:
        Changed(); // the caret shows only with the focus
        return 0;
    case WM_KILLFOCUS:
        EndDrag();
        Changed();
        return 0;
    case WM_CAPTURECHANGED:
        // Another window took the mouse (a box opened, the player switched away): the drag is
        // over without its release, which would come to that window.
        if (reinterpret_cast<HWND>(l) != FHandle)
            EndDrag();
        return 0;
    case WM_CANCELMODE:
        EndDrag();
        return DefWindowProcA(FHandle, message, w, l);
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
        return Key(UINT(w)) ? 0 : DefWindowProcA(FHandle, message, w, l);
    case WM_CHAR:
        return 0; // read-only
    case WM_LBUTTONDOWN: {
        SetFocus(FHandle);
        const POINT at{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
        const bool triple =
            FModel.Press(PositionAt(at), (w & MK_SHIFT) != 0, GetTickCount(), GetDoubleClickTime());
        Changed();
        if (!triple) {
            FDragging = true;
            SetCapture(FHandle);
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        // The button let go where the memo did not hear it ends the drag where it was.
        if (FDragging && (w & MK_LBUTTON) == 0)
            EndDrag();
        if (FDragging) {
            FModel.DragTo(RowsDownTo(GET_Y_LPARAM(l)), GET_X_LPARAM(l) - Margin);
            Changed();
        }
        return 0;
    case WM_LBUTTONUP:
        EndDrag();
        return 0;
    case WM_LBUTTONDBLCLK:
        FModel.DoubleClick(PositionAt({GET_X_LPARAM(l), GET_Y_LPARAM(l)}), GetTickCount());
        Changed();
        return 0;
    case WM_MOUSEWHEEL:
        Wheel(GET_WHEEL_DELTA_WPARAM(w));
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
        return LRESULT(std::min<std::uint64_t>(Lines().Size() + Lines().LineCount(), 0x7FFFFFFF));
    case WM_GETTEXT: {
        if (w == 0)
            return 0;
        const std::string text = Text(0, Lines().Size());
        const std::size_t n = std::min<std::size_t>(text.size(), std::size_t(w) - 1);
        std::memcpy(reinterpret_cast<char*>(l), text.data(), n);
        reinterpret_cast<char*>(l)[n] = '\0';
        return LRESULT(n);
    }
    case WM_SETTEXT:
        return FALSE; // text only comes by appending
    case WM_GETOBJECT:
        // UI Automation's clients ask for the root; MSAA's get the system's proxy as before.
        if (FAutomation && LONG(l) == TAutomation::RootObjectId)
            return TAutomation::Get().ReturnRawElementProvider(FHandle, w, l, FAutomation);
        return DefWindowProcA(FHandle, message, w, l);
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
