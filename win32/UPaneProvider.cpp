#include "UPaneProvider.h"

#include "UAutomation.h"
#include "UPaneRange.h"
#include "UWin32Memo.h"

#include <algorithm>

namespace {

// UI Automation's identifiers, as the system numbers them.
constexpr PATTERNID ValuePattern = 10002, TextPattern = 10014;
constexpr PROPERTYID ControlTypeProperty = 30003, NameProperty = 30005,
                     IsKeyboardFocusableProperty = 30009, AutomationIdProperty = 30011,
                     IsPasswordProperty = 30019, IsTextPatternAvailableProperty = 30040,
                     IsValuePatternAvailableProperty = 30043, ValueIsReadOnlyProperty = 30046;
constexpr long DocumentControlType = 50030;
// The elements' servers answer on the window's own thread.
constexpr auto Options = static_cast<ProviderOptions>(ProviderOptions_ServerSideProvider |
                                                      ProviderOptions_UseComThreading);

VARIANT String(const wchar_t* text) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(text);
    if (!v.bstrVal)
        v.vt = VT_EMPTY;
    return v;
}

VARIANT Flag(bool on) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BOOL;
    v.boolVal = on ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

// The ranges as a client takes them: a vector of their IUnknowns.
HRESULT Ranges(std::initializer_list<IQueltTextRangeProvider*> ranges, SAFEARRAY** array) {
    *array = SafeArrayCreateVector(VT_UNKNOWN, 0, ULONG(ranges.size()));
    LONG i = 0;
    for (IQueltTextRangeProvider* range : ranges) {
        if (*array)
            SafeArrayPutElement(*array, &i, static_cast<IUnknown*>(range)); // adds a reference
        range->Release();
        ++i;
    }
    return *array ? S_OK : E_OUTOFMEMORY;
}

} // namespace

TPaneProvider::TPaneProvider(TWin32Memo& memo)
    : FWindow(memo.Handle()), FMemo(&memo), FText(memo.Lines()) {}

void TPaneProvider::Disconnect() {
    TAutomation::Get().Disconnect(this);
    FWindow = nullptr;
    FMemo = nullptr;
}

const TPaneText& TPaneProvider::Text() {
    FText.SetPageLines(FMemo->Model().VisibleRows());
    return FText;
}

std::vector<RECT> TPaneProvider::RowsOnScreen(std::uint64_t from, std::uint64_t to) const {
    const TMemoModel& model = FMemo->Model();
    const TFixedPitchLayout& layout = FMemo->Layout();
    const TMemoText& text = model.Text();
    const int height = FMemo->RowHeight();
    std::vector<RECT> rows;
    TMemoModel::TRow r = model.Top();
    for (int k = 0; k < model.VisibleRows() && std::size_t(r.Line) < text.LineCount(); ++k) {
        const auto line = std::size_t(r.Line);
        const std::uint64_t base = text.LineStart(line);
        const bool last = r.Row + 1 >= layout.Rows(line);
        const std::uint64_t start = base + std::uint64_t(layout.RowStart(line, r.Row));
        // The last row holds the line break, and the text's end holds the last row.
        const std::uint64_t end = last ? base + text.LineLength(line) + 1
                                       : base + std::uint64_t(layout.RowStart(line, r.Row + 1));
        const bool atTextEnd = last && end == text.Size();
        const bool holds = from == to ? from >= start && (from < end || (atTextEnd && from == end))
                                      : from < end && to > start;
        if (holds) {
            const std::uint64_t textEnd = last ? end - 1 : end;
            const auto column = [&](std::uint64_t at) {
                return int(std::clamp(at, start, textEnd) - base);
            };
            // A wrapped row's end is where the next row starts: its x is that row's.
            const auto x = [&](std::uint64_t at) {
                const int c = column(at);
                return !last && at >= end ? int(layout.X(line, c - 1)) + layout.CellWidth()
                                          : int(layout.X(line, c));
            };
            const int left = TWin32Memo::Margin + x(from);
            const int right = TWin32Memo::Margin + x(std::max(from, to));
            const int top = TWin32Memo::Margin + k * height;
            POINT corners[2] = {{left, top}, {right, top + height}};
            MapWindowPoints(FWindow, nullptr, corners, 2);
            rows.push_back({corners[0].x, corners[0].y, corners[1].x, corners[1].y});
        }
        r = last ? TMemoModel::TRow{r.Line + 1, 0} : TMemoModel::TRow{r.Line, r.Row + 1};
    }
    return rows;
}

HRESULT TPaneProvider::QueryInterface(REFIID riid, void** object) {
    if (!object)
        return E_POINTER;
    if (riid == __uuidof(IUnknown) || riid == __uuidof(IRawElementProviderSimple))
        *object = static_cast<IRawElementProviderSimple*>(this);
    else if (riid == __uuidof(IQueltValueProvider))
        *object = static_cast<IQueltValueProvider*>(this);
    else if (riid == __uuidof(IQueltTextProvider))
        *object = static_cast<IQueltTextProvider*>(this);
    else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG TPaneProvider::AddRef() {
    return ULONG(InterlockedIncrement(&FReferences));
}

ULONG TPaneProvider::Release() {
    const LONG left = InterlockedDecrement(&FReferences);
    if (left == 0)
        delete this;
    return ULONG(left);
}

HRESULT TPaneProvider::get_ProviderOptions(enum ProviderOptions* options) {
    if (!options)
        return E_POINTER;
    *options = Options;
    return S_OK;
}

HRESULT TPaneProvider::GetPatternProvider(PATTERNID pattern, IUnknown** provider) {
    if (!provider)
        return E_POINTER;
    *provider = nullptr;
    if (!FWindow)
        return TAutomation::ElementNotAvailable;
    if (pattern == ValuePattern) {
        *provider = static_cast<IQueltValueProvider*>(this);
        AddRef();
    } else if (pattern == TextPattern) {
        *provider = static_cast<IQueltTextProvider*>(this);
        AddRef();
    }
    return S_OK;
}

HRESULT TPaneProvider::GetPropertyValue(PROPERTYID property, VARIANT* value) {
    if (!value)
        return E_POINTER;
    VariantInit(value);
    if (!FWindow)
        return TAutomation::ElementNotAvailable;
    switch (property) {
    case ControlTypeProperty:
        value->vt = VT_I4;
        value->lVal = DocumentControlType;
        break;
    case NameProperty:
        *value = String(L"Game output");
        break;
    case AutomationIdProperty:
        *value = String(L"MemoOutput");
        break;
    case IsKeyboardFocusableProperty:
    case IsTextPatternAvailableProperty:
    case IsValuePatternAvailableProperty:
    case ValueIsReadOnlyProperty:
        *value = Flag(true);
        break;
    case IsPasswordProperty:
        *value = Flag(false);
        break;
    default:
        break; // VT_EMPTY: the host's answer, or the default
    }
    return S_OK;
}

HRESULT TPaneProvider::get_HostRawElementProvider(IRawElementProviderSimple** host) {
    if (!host)
        return E_POINTER;
    if (!FWindow) {
        *host = nullptr;
        return TAutomation::ElementNotAvailable;
    }
    return TAutomation::Get().HostProviderFromHwnd(FWindow, host);
}

HRESULT TPaneProvider::SetValue(LPCWSTR) {
    return TAutomation::ElementNotEnabled; // read-only
}

HRESULT TPaneProvider::get_Value(BSTR* value) {
    if (!value)
        return E_POINTER;
    *value = nullptr;
    if (!FWindow)
        return TAutomation::ElementNotAvailable;
    // Written once, straight into the string the client gets.
    *value = SysAllocStringLen(nullptr, UINT(FText.DocumentLength()));
    if (!*value)
        return E_OUTOFMEMORY;
    FText.Document(*value);
    return S_OK;
}

HRESULT TPaneProvider::get_IsReadOnly(BOOL* readOnly) {
    if (!readOnly)
        return E_POINTER;
    *readOnly = TRUE;
    return S_OK;
}

HRESULT TPaneProvider::GetSelection(SAFEARRAY** ranges) {
    if (!ranges)
        return E_POINTER;
    *ranges = nullptr;
    if (!FMemo)
        return TAutomation::ElementNotAvailable;
    // No selection: the caret, as an empty range.
    const TMemoModel& model = FMemo->Model();
    return Ranges({new TPaneRange(*this, model.SelectionStart(), model.SelectionEnd())}, ranges);
}

HRESULT TPaneProvider::GetVisibleRanges(SAFEARRAY** ranges) {
    if (!ranges)
        return E_POINTER;
    *ranges = nullptr;
    if (!FMemo)
        return TAutomation::ElementNotAvailable;
    const TMemoModel& model = FMemo->Model();
    const TMemoText& text = model.Text();
    if (text.LineCount() == 0)
        return Ranges({new TPaneRange(*this, 0, 0)}, ranges);
    const IMemoLayout& layout = FMemo->Layout();
    const TMemoModel::TRow top = model.Top();
    const TMemoModel::TRow bottom = model.Advance(top, model.VisibleRows() - 1);
    const auto bottomLine = std::size_t(bottom.Line);
    const std::uint64_t from = text.LineStart(std::size_t(top.Line)) +
                               std::uint64_t(layout.RowStart(std::size_t(top.Line), top.Row));
    const std::uint64_t to = bottom.Row + 1 < layout.Rows(bottomLine)
                                 ? text.LineStart(bottomLine) +
                                       std::uint64_t(layout.RowStart(bottomLine, bottom.Row + 1))
                                 : text.LineStart(bottomLine) + text.LineLength(bottomLine) + 1;
    return Ranges({new TPaneRange(*this, from, to)}, ranges);
}

HRESULT TPaneProvider::RangeFromChild(IRawElementProviderSimple*, IQueltTextRangeProvider** range) {
    if (!range)
        return E_POINTER;
    *range = nullptr;
    return FMemo ? E_INVALIDARG : TAutomation::ElementNotAvailable; // the pane has no children
}

HRESULT TPaneProvider::RangeFromPoint(TUiaPoint point, IQueltTextRangeProvider** range) {
    if (!range)
        return E_POINTER;
    *range = nullptr;
    if (!FMemo)
        return TAutomation::ElementNotAvailable;
    POINT at{LONG(point.x), LONG(point.y)};
    ScreenToClient(FWindow, &at);
    const std::uint64_t position = FMemo->PositionAt(at);
    *range = new TPaneRange(*this, position, position);
    return S_OK;
}

HRESULT TPaneProvider::get_DocumentRange(IQueltTextRangeProvider** range) {
    if (!range)
        return E_POINTER;
    *range = nullptr;
    if (!FMemo)
        return TAutomation::ElementNotAvailable;
    *range = new TPaneRange(*this, 0, FMemo->Lines().Size());
    return S_OK;
}

HRESULT TPaneProvider::get_SupportedTextSelection(TTextSelection* selection) {
    if (!selection)
        return E_POINTER;
    *selection = TTextSelection::Single;
    return S_OK;
}
