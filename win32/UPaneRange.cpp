#include "UPaneRange.h"

#include "UAutomation.h"
#include "UWin32Memo.h"

namespace {

constexpr TEXTATTRIBUTEID IsReadOnlyAttribute = 40015;
// UIA_E_INVALIDOPERATION: the pane has one selection, which a range cannot add to.
constexpr HRESULT InvalidOperation = HRESULT(0x80131509);

// The value that says a text attribute is not one the pane has, from the system's
// UiaGetReservedNotSupportedValue where it has one; else empty.
VARIANT NotSupported() {
    VARIANT v;
    VariantInit(&v);
    TAutomation::Get(); // loads the system's library
    using Fn = HRESULT(WINAPI*)(IUnknown**);
    HMODULE core = GetModuleHandleA("UIAutomationCore.dll");
    const auto get = core ? reinterpret_cast<Fn>(reinterpret_cast<void*>(
                                GetProcAddress(core, "UiaGetReservedNotSupportedValue")))
                          : nullptr;
    IUnknown* value = nullptr;
    if (get && SUCCEEDED(get(&value)) && value) {
        v.vt = VT_UNKNOWN;
        v.punkVal = value;
    }
    return v;
}

} // namespace

TPaneRange::TPaneRange(TPaneProvider& pane, std::uint64_t start, std::uint64_t end)
    : FPane(pane), FStart(start), FEnd(end) {
    FPane.AddRef();
}

TPaneRange::~TPaneRange() {
    FPane.Release();
}

TPaneRange* TPaneRange::Of(IQueltTextRangeProvider* range, const TPaneProvider& pane) {
    TPaneRange* own = nullptr;
    if (!range ||
        FAILED(range->QueryInterface(__uuidof(TPaneRange), reinterpret_cast<void**>(&own))))
        return nullptr;
    own->Release(); // the caller holds the range
    return &own->FPane == &pane ? own : nullptr;
}

HRESULT TPaneRange::QueryInterface(REFIID riid, void** object) {
    if (!object)
        return E_POINTER;
    if (riid == __uuidof(IUnknown) || riid == __uuidof(IQueltTextRangeProvider) ||
        riid == __uuidof(TPaneRange))
        *object = static_cast<IQueltTextRangeProvider*>(this);
    else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG TPaneRange::AddRef() {
    return ULONG(InterlockedIncrement(&FReferences));
}

ULONG TPaneRange::Release() {
    const LONG left = InterlockedDecrement(&FReferences);
    if (left == 0)
        delete this;
    return ULONG(left);
}

void TPaneRange::SetEndpoint(TTextEndpoint endpoint, std::uint64_t position) {
    Endpoint(endpoint) = position;
    if (endpoint == TTextEndpoint::Start && FEnd < position)
        FEnd = position;
    if (endpoint == TTextEndpoint::End && FStart > position)
        FStart = position;
}

HRESULT TPaneRange::Clone(IQueltTextRangeProvider** range) {
    if (!range)
        return E_POINTER;
    *range = nullptr;
    if (!FPane.Connected())
        return TAutomation::ElementNotAvailable;
    *range = new TPaneRange(FPane, FStart, FEnd);
    return S_OK;
}

HRESULT TPaneRange::Compare(IQueltTextRangeProvider* range, BOOL* same) {
    if (!same)
        return E_POINTER;
    *same = FALSE;
    if (!FPane.Connected())
        return TAutomation::ElementNotAvailable;
    const TPaneRange* other = Of(range, FPane);
    if (!other)
        return E_INVALIDARG;
    *same = other->FStart == FStart && other->FEnd == FEnd;
    return S_OK;
}

HRESULT TPaneRange::CompareEndpoints(TTextEndpoint endpoint, IQueltTextRangeProvider* target,
                                     TTextEndpoint targetEndpoint, int* order) {
    if (!order)
        return E_POINTER;
    *order = 0;
    if (!FPane.Connected())
        return TAutomation::ElementNotAvailable;
    TPaneRange* other = Of(target, FPane);
    if (!other)
        return E_INVALIDARG;
    const std::uint64_t a = Endpoint(endpoint), b = other->Endpoint(targetEndpoint);
    *order = a < b ? -1 : a > b ? 1 : 0;
    return S_OK;
}

HRESULT TPaneRange::ExpandToEnclosingUnit(TTextUnit unit) {
    if (!FPane.Connected())
        return TAutomation::ElementNotAvailable;
    const TPaneText& text = FPane.Text();
    FStart = text.UnitStart(unit, FStart);
    FEnd = text.Next(unit, FStart);
    return S_OK;
}

HRESULT TPaneRange::FindAttribute(TEXTATTRIBUTEID, VARIANT, BOOL, IQueltTextRangeProvider** found) {
    if (!found)
        return E_POINTER;
    *found = nullptr; // the text has no attributes that differ within it
    return FPane.Connected() ? S_OK : TAutomation::ElementNotAvailable;
}

HRESULT TPaneRange::FindText(BSTR text, BOOL backward, BOOL ignoreCase,
                             IQueltTextRangeProvider** found) {
    if (!found)
        return E_POINTER;
    *found = nullptr;
    if (!FPane.Connected())
        return TAutomation::ElementNotAvailable;
    if (!text || SysStringLen(text) == 0)
        return E_INVALIDARG;
    const auto bytes = TPaneText::BytesOf({text, SysStringLen(text)});
    if (!bytes)
        return S_OK; // characters the pane cannot show: not there
    const auto at = FPane.Text().Find(*bytes, FStart, FEnd, backward, ignoreCase);
    if (at)
        *found = new TPaneRange(FPane, *at, *at + bytes->size());
    return S_OK;
}

HRESULT TPaneRange::GetAttributeValue(TEXTATTRIBUTEID attribute, VARIANT* value) {
    if (!value)
        return E_POINTER;
    VariantInit(value);
    if (!FPane.Connected())
        return TAutomation::ElementNotAvailable;
    if (attribute == IsReadOnlyAttribute) {
        value->vt = VT_BOOL;
        value->boolVal = VARIANT_TRUE;
    } else {
        *value = NotSupported();
    }
    return S_OK;
}

HRESULT TPaneRange::GetBoundingRectangles(SAFEARRAY** rectangles) {
    if (!rectangles)
        return E_POINTER;
    *rectangles = nullptr;
    if (!FPane.Connected())
        return TAutomation::ElementNotAvailable;
    const std::vector<RECT> rows = FPane.RowsOnScreen(FStart, FEnd);
    SAFEARRAY* array = SafeArrayCreateVector(VT_R8, 0, ULONG(rows.size() * 4));
    if (!array)
        return E_OUTOFMEMORY;
    LONG i = 0;
    for (const RECT& r : rows) {
        for (double d :
             {double(r.left), double(r.top), double(r.right - r.left), double(r.bottom - r.top)})
            SafeArrayPutElement(array, &i, &d), ++i;
    }
    *rectangles = array;
    return S_OK;
}

HRESULT TPaneRange::GetEnclosingElement(IRawElementProviderSimple** element) {
    if (!element)
        return E_POINTER;
    *element = nullptr;
    if (!FPane.Connected())
        return TAutomation::ElementNotAvailable;
    *element = &FPane;
    FPane.AddRef();
    return S_OK;
}

HRESULT TPaneRange::GetText(int maxLength, BSTR* text) {
    if (!text)
        return E_POINTER;
    *text = nullptr;
    if (!FPane.Connected())
        return TAutomation::ElementNotAvailable;
    if (maxLength < -1)
        return E_INVALIDARG;
    const std::wstring characters = FPane.Text().Characters(FStart, FEnd, maxLength);
    *text = SysAllocStringLen(characters.data(), UINT(characters.size()));
    return *text ? S_OK : E_OUTOFMEMORY;
}

// A range of text moves to its unit's start and becomes that unit; an empty one (a caret) stays
// empty, moving from where it is.
HRESULT TPaneRange::Move(TTextUnit unit, int count, int* moved) {
    if (!moved)
        return E_POINTER;
    *moved = 0;
    if (!FPane.Connected())
        return TAutomation::ElementNotAvailable;
    if (count == 0)
        return S_OK;
    const TPaneText& text = FPane.Text();
    const bool degenerate = FStart == FEnd;
    std::uint64_t at = degenerate ? FStart : text.UnitStart(unit, FStart);
    while (*moved < count) {
        const std::uint64_t next = text.Next(unit, at);
        if (next >= text.Size())
            break;
        at = next;
        ++*moved;
    }
    while (*moved > count && at > 0) {
        at = text.Previous(unit, at);
        --*moved;
    }
    FStart = at;
    FEnd = degenerate ? at : text.Next(unit, at);
    return S_OK;
}

HRESULT TPaneRange::MoveEndpointByUnit(TTextEndpoint endpoint, TTextUnit unit, int count,
                                       int* moved) {
    if (!moved)
        return E_POINTER;
    *moved = 0;
    if (!FPane.Connected())
        return TAutomation::ElementNotAvailable;
    const TPaneText& text = FPane.Text();
    std::uint64_t at = Endpoint(endpoint);
    for (; *moved < count && at < text.Size(); ++*moved)
        at = text.Next(unit, at);
    for (; *moved > count && at > 0; --*moved)
        at = text.Previous(unit, at);
    SetEndpoint(endpoint, at);
    return S_OK;
}

HRESULT TPaneRange::MoveEndpointByRange(TTextEndpoint endpoint, IQueltTextRangeProvider* target,
                                        TTextEndpoint targetEndpoint) {
    if (!FPane.Connected())
        return TAutomation::ElementNotAvailable;
    TPaneRange* other = Of(target, FPane);
    if (!other)
        return E_INVALIDARG;
    SetEndpoint(endpoint, other->Endpoint(targetEndpoint));
    return S_OK;
}

HRESULT TPaneRange::Select() {
    if (!FPane.Connected())
        return TAutomation::ElementNotAvailable;
    FPane.Memo().Select(FStart, FEnd);
    return S_OK;
}

HRESULT TPaneRange::AddToSelection() {
    return FPane.Connected() ? InvalidOperation : TAutomation::ElementNotAvailable;
}

HRESULT TPaneRange::RemoveFromSelection() {
    return FPane.Connected() ? InvalidOperation : TAutomation::ElementNotAvailable;
}

HRESULT TPaneRange::ScrollIntoView(BOOL alignToTop) {
    if (!FPane.Connected())
        return TAutomation::ElementNotAvailable;
    FPane.Memo().ScrollTo(alignToTop || FEnd == FStart ? FStart : FEnd - 1);
    return S_OK;
}

HRESULT TPaneRange::GetChildren(SAFEARRAY** children) {
    if (!children)
        return E_POINTER;
    *children = nullptr;
    if (!FPane.Connected())
        return TAutomation::ElementNotAvailable;
    *children = SafeArrayCreateVector(VT_UNKNOWN, 0, 0); // the text holds no elements
    return *children ? S_OK : E_OUTOFMEMORY;
}
