#include "UMain.h"

#include "EWin32Error.h"
#include "UAccessibleNames.h"
#include "UAnsiCharset.h"
#include "UAutomation.h"
#include "UDesignRule.h"
#include "UFrameFit.h"
#include "UInputWords.h"
#include "UResolution.h"

#include <oleacc.h>

#include <windowsx.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

namespace {

constexpr const char* MainClassName = "TfQuelt";
constexpr const char* PanelClassName = "TPanel";
// Posted to the main window once it is shown, for FormShow.
constexpr UINT WM_APP_SHOWN = WM_APP + 2;

// pitch: where the face is missing, the font mapper then takes one of the same kind. A font
// the system cannot make (out of GDI objects) is null, and its control keeps the system font.
HFONT DesignFont(const char* face, int height, BYTE pitch) {
    return CreateFontA(-height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, pitch, face);
}

void RegisterClasses(HINSTANCE instance, WNDPROC main, WNDPROC panel) {
    WNDCLASSEXA c{};
    c.cbSize = sizeof c;
    c.lpfnWndProc = main;
    c.hInstance = instance;
    c.hIcon = LoadIconA(instance, "MAINICON");
    c.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    c.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    c.lpszClassName = MainClassName;
    RegisterClassExA(&c);
    c.lpfnWndProc = panel;
    c.hIcon = nullptr;
    c.lpszClassName = PanelClassName;
    RegisterClassExA(&c);
}

TScreenRect ScreenRect(const RECT& r) {
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// The design counted from the corner of the monitor its place falls on (the primary one, whose
// corner is 0,0, unless another holds that point), within that monitor's work area: above the
// taskbar on a small laptop's screen. Taken once, at the start.
TScreenRect StartFrame() {
    const TScreenRect design{Design::Left, Design::Top, Design::OuterWidth, Design::OuterHeight};
    MONITORINFO info{};
    info.cbSize = sizeof info;
    const HMONITOR monitor =
        MonitorFromPoint(POINT{Design::Left, Design::Top}, MONITOR_DEFAULTTOPRIMARY);
    if (!monitor || !GetMonitorInfoA(monitor, &info))
        return design;
    TScreenRect work = ScreenRect(info.rcWork);
    // Wine 10's own desktop leaves its taskbar in the work area it reports.
    RECT taskbar{};
    if (HWND bar = FindWindowA("Shell_TrayWnd", nullptr);
        bar && IsWindowVisible(bar) && GetWindowRect(bar, &taskbar))
        work = WorkAreaBeside(work, ScreenRect(taskbar));
    return FittedFrame(design, ScreenRect(info.rcMonitor), work);
}

} // namespace

TfQuelt::TfQuelt(TWin32Application& application, ITimeSource& time,
                 std::unique_ptr<TTCPClient> client, std::exception_ptr connectFailure,
                 TSpeaker speaker)
    : FApplication(application), FTCPClient(std::move(client)), FSpeak(std::move(speaker)) {
    if (!FSpeak)
        FSpeak = [this](const std::string& text, TAutomation::Kind kind) { Notify(text, kind); };
    // Classes that could not be registered show in the windows' creation, which fails.
    RegisterClasses(FApplication.Instance(), WindowProc, PanelProc);
    SetLastError(ERROR_SUCCESS);
    HMENU file = CreatePopupMenu();
    HMENU mainMenu1 = CreateMenu();
    if (!file || !mainMenu1 || !AppendMenuA(file, MF_STRING, Quit1, "&Quit") ||
        !AppendMenuA(mainMenu1, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File")) {
        const EWin32Error error = EWin32Error::Last();
        DestroyMenu(mainMenu1);
        DestroyMenu(file);
        throw error;
    }
    // Created at its designed place and outer size (a Win32 window's size is its frame's), within
    // the work area, owned by the application window, which carries the taskbar button instead.
    const TScreenRect frame = StartFrame();
    SetLastError(ERROR_SUCCESS);
    FHandle =
        CreateWindowExA(0, MainClassName, Design::Title, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                        frame.Left, frame.Top, frame.Width, frame.Height, FApplication.Handle(),
                        mainMenu1, FApplication.Instance(), this);
    if (!FHandle) {
        const EWin32Error error = EWin32Error::Last();
        DestroyMenu(mainMenu1); // a menu a window took is destroyed with it, this one was not
        throw error;
    }
    try {
        CreateControls();
        IWindowShell& shell = *this;
        FRules = std::make_unique<TWindowController>(shell, *FTCPClient, time,
                                                     application.ExecutableDirectory());
        EWin32Error::Checked([&] { return SetTimer(FHandle, Timer1, Design::TickMs, nullptr); });
    } catch (...) {
        // The half-made window must not call into this object while it goes.
        SetWindowLongPtrA(FHandle, GWLP_USERDATA, 0);
        DestroyWindow(FHandle);
        DeleteFonts();
        throw;
    }
    FApplication.SetMainWindow(FHandle);
    FApplication.PreTranslate = [this](MSG& message) {
        return TabBetweenStops(message) || SayKey(message);
    };
    FApplication.Guard([&] { FormCreate(connectFailure); });
}

std::unique_ptr<TfQuelt> TfQuelt::Create(TWin32Application& application, ITimeSource& time,
                                         std::unique_ptr<TTCPClient> client,
                                         std::exception_ptr connectFailure, TSpeaker speaker) {
    std::unique_ptr<TfQuelt> made;
    application.Guard([&] {
        application.CreateHandle();
        made = std::make_unique<TfQuelt>(application, time, std::move(client),
                                         std::move(connectFailure), std::move(speaker));
    });
    return made;
}

TfQuelt::~TfQuelt() {
    FApplication.PreTranslate = nullptr;
    FApplication.OnMinimize = nullptr;
    if (IsWindow(FHandle))
        DestroyWindow(FHandle);
    DeleteFonts();
    if (FAppIcon)
        DestroyIcon(FAppIcon);
}

void TfQuelt::DeleteFonts() {
    for (HFONT font : {FWindowFont, FMemoFont, FInputFont})
        if (font)
            DeleteObject(font);
    FWindowFont = FMemoFont = FInputFont = nullptr;
}

void TfQuelt::CreateControls() {
    const HINSTANCE instance = FApplication.Instance();
    FMemoOutput = std::make_unique<TWin32Memo>(FHandle, instance);
    FPanel = EWin32Error::Checked([&] {
        return CreateWindowExA(WS_EX_CONTROLPARENT, PanelClassName, "", WS_CHILD | WS_VISIBLE, 0, 0,
                               0, 0, FHandle, nullptr, instance, this);
    });
    // A Unicode edit control, so that what is typed and pasted reaches the rule as characters
    // (TAnsiCharset), not as bytes of the system's code page.
    FInput = EWin32Error::Checked([&] {
        return CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                               WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 0, 0, 0, 0,
                               FPanel, nullptr, instance, nullptr);
    });
    SendMessageW(FInput, EM_SETLIMITTEXT, 0, 0);
    SetWindowLongPtrW(FInput, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // Not subclassed, the line would not take Enter to the session.
    FInputDefault = reinterpret_cast<WNDPROC>(EWin32Error::Checked([&] {
        return SetWindowLongPtrW(FInput, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(InputProc));
    }));
    // Where the system has no service for them (Wine stubs it), the controls go unnamed.
    DescribeForAssistiveTechnology(FMemoOutput->Handle(), L"Game output", ROLE_SYSTEM_TEXT);
    NameForAssistiveTechnology(FInput, L"Command");
    ApplyDesignFonts(WindowDpi(FHandle));
    LayOut();
}

void TfQuelt::LayOut() {
    RECT client;
    GetClientRect(FHandle, &client);
    SendMessageA(FHandle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
}

// The window font follows the resolution, and the controls follow the font's text
// (TDesignRule): at the start, and again on a screen of another resolution, as if the program
// had started there.
void TfQuelt::ApplyDesignFonts(int dpi) {
    TDesignRule rule(dpi);
    HFONT windowFont =
        DesignFont("MS Sans Serif", rule.WindowFontHeight(), VARIABLE_PITCH | FF_SWISS);
    if (HDC screen = GetDC(nullptr)) {
        HGDIOBJ old = SelectObject(screen, windowFont);
        SIZE zero{};
        if (GetTextExtentPoint32A(screen, "0", 1, &zero))
            rule.SetTextHeight(zero.cy);
        SelectObject(screen, old);
        ReleaseDC(nullptr, screen);
    }
    // The controls take the new fonts before the old ones go.
    const HFONT old[] = {FWindowFont, FMemoFont, FInputFont};
    FWindowFont = windowFont;
    FMemoFont =
        DesignFont("Courier New", rule.Scaled(Design::MemoFontHeight), FIXED_PITCH | FF_MODERN);
    FInputFont =
        DesignFont("Courier New", rule.Scaled(Design::InputFontHeight), FIXED_PITCH | FF_MODERN);
    FPanelHeight = rule.Scaled(Design::PanelHeight);
    FInputInset = rule.Scaled(Design::InputInset);
    const BOOL redraw = FShown;
    SendMessageA(FHandle, WM_SETFONT, WPARAM(FWindowFont), redraw);
    SendMessageA(FMemoOutput->Handle(), WM_SETFONT, WPARAM(FMemoFont), redraw);
    SendMessageW(FInput, WM_SETFONT, WPARAM(FInputFont), redraw);
    for (HFONT font : old)
        if (font)
            DeleteObject(font);
}

// Moved onto a screen of another resolution: laid out anew for it, so that the text is drawn
// at the new resolution rather than stretched by the system. The rule keeps the outer size in the
// screen's pixels, so of the system's suggestion only the place is taken: its centre, which
// stays under the pointer and on the new screen (CentredOn).
void TfQuelt::ResolutionChanged(int dpi, const RECT* suggested) {
    RECT outer;
    GetWindowRect(FHandle, &outer);
    ApplyDesignFonts(dpi);
    if (suggested) {
        const TScreenRect frame =
            CentredOn(ScreenRect(*suggested), outer.right - outer.left, outer.bottom - outer.top);
        SetWindowPos(FHandle, nullptr, frame.Left, frame.Top, frame.Width, frame.Height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    LayOut();
    InvalidateRect(FHandle, nullptr, TRUE);
}

void TfQuelt::Show(int showCommand) {
    FShown = true;
    // Any minimized command, not only the inactive one (7): Wine's "start /min" says 2.
    if (showCommand == SW_SHOWMINNOACTIVE || showCommand == SW_SHOWMINIMIZED ||
        showCommand == SW_MINIMIZE) {
        FApplication.Minimize();
        return;
    }
    FApplication.Show();
    ShowWindow(FHandle, showCommand == SW_SHOWMAXIMIZED ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    SetForegroundWindow(FHandle);
}

void TfQuelt::FormCreate(std::exception_ptr connectFailure) {
    if (FRules->Start(std::move(connectFailure)))
        SetUpIcon();
}

void TfQuelt::FormShow() {
    FRules->Shown();
}

void TfQuelt::FormResize() {
    RECT panel;
    GetClientRect(FPanel, &panel);
    MoveWindow(FInput, 0, FInputInset, panel.right, panel.bottom - FInputInset, TRUE);
}

void TfQuelt::Timer1Timer() {
    FRules->Tick();
}

// A screen reader hears each tick's new lines as one notification, while the focus stays in
// the input line, and a recent line asked for again in place of one not yet said.
void TfQuelt::Announce(const std::string& lines) {
    if (!lines.empty())
        FSpeak(lines, TAutomation::ItemAdded);
}

void TfQuelt::AnnounceRecent(const std::string& line) {
    FSpeak(line, TAutomation::Other);
}

// A notification of UI Automation, raised for the pane. Nothing is raised while no client
// listens, nor on a system without the notification (then nothing is said, as before). A
// recent line asked for again replaces one not yet said; the server's lines queue.
void TfQuelt::Notify(const std::string& text, TAutomation::Kind kind) {
    const TAutomation& automation = TAutomation::Get();
    if (!FMemoOutput->Automation() || !automation.ClientsAreListening())
        return;
    const bool recent = kind == TAutomation::Other;
    automation.RaiseNotification(
        FMemoOutput->Automation(), kind, recent ? TAutomation::MostRecent : TAutomation::All,
        TWin32Memo::Wide(text).c_str(), recent ? L"Quelt.RecentLine" : L"Quelt.ServerText");
}

// Alt and a digit, a review key or the review's copy key, held back from the menu bar, which
// would only beep at them; Alt+F still opens the File menu. The review's arrows, Home and End
// are the keys of their own (extended), not the keypad's, with which Alt types a character by
// its code. Each press's own time tells a second press from a new one.
bool TfQuelt::SayKey(const MSG& message) {
    const bool alt = (message.lParam & (LPARAM(1) << 29)) != 0;
    const bool extended = (message.lParam & (LPARAM(1) << 24)) != 0;
    if (message.message != WM_SYSKEYDOWN || !alt || GetKeyState(VK_CONTROL) < 0 ||
        GetKeyState(VK_SHIFT) < 0 || GetAncestor(message.hwnd, GA_ROOT) != FHandle)
        return false;
    const WPARAM key = message.wParam;
    if (key >= '0' && key <= '9') {
        const int digit = int(key - '0');
        FApplication.Guard(
            [&] { FRules->SayRecentLine(digit == 0 ? 10 : digit, std::uint32_t(message.time)); });
        return true;
    }
    const std::pair<WPARAM, TReview> moves[] = {{VK_UP, TReview::Older},
                                                {VK_DOWN, TReview::Newer},
                                                {VK_HOME, TReview::First},
                                                {VK_END, TReview::Last}};
    for (const auto& [code, move] : moves)
        if (key == code && extended) {
            FApplication.Guard([&] { FRules->Review(move); });
            return true;
        }
    if (key == 'C') {
        FApplication.Guard([this] { FRules->CopyReviewLine(); });
        return true;
    }
    return false;
}

// As the pane's copy (TWin32Memo::PutOnClipboard).
void TfQuelt::PutOnClipboard(const std::string& text) {
    TWin32Memo::PutOnClipboard(FHandle, text);
}

void TfQuelt::Quit1Click() {
    FRules->Quit();
}

bool TfQuelt::EditInputKeyPress(char key) {
    return FRules->KeyPress(key);
}

std::u16string TfQuelt::InputCharacters() const {
    const int length = GetWindowTextLengthW(FInput);
    std::wstring line(std::size_t(length) + 1, L'\0');
    line.resize(std::size_t(GetWindowTextW(FInput, line.data(), length + 1)));
    return {line.begin(), line.end()};
}

std::string TfQuelt::InputText() {
    return TAnsiCharset::Bytes(InputCharacters());
}

bool TfQuelt::InputHasSelection() {
    DWORD start = 0, end = 0;
    SendMessageW(FInput, EM_GETSEL, WPARAM(&start), LPARAM(&end));
    return start != end;
}

void TfQuelt::SetTimerEnabled(bool enabled) {
    if (enabled)
        SetTimer(FHandle, Timer1, Design::TickMs, nullptr);
    else
        KillTimer(FHandle, Timer1);
}

void TfQuelt::FormClose() {
    FRules->Closing();
    FClosed = true;
    DestroyWindow(FHandle);
}

// The caret at the end, as the player left it typing. A new text leaves the edit control nothing
// to undo.
void TfQuelt::SetInputText(const std::string& text) {
    const std::u16string characters = TAnsiCharset::Characters(text);
    SetWindowTextW(FInput, std::wstring(characters.begin(), characters.end()).c_str());
    SendMessageW(FInput, EM_SETSEL, WPARAM(text.size()), LPARAM(text.size()));
}

// The words are found in the line's bytes taken a UTF-16 unit each (a pasted character outside
// the basic plane as two), so that their places are the control's.
void TfQuelt::DeleteWord(bool before) {
    DWORD start = 0, end = 0;
    SendMessageW(FInput, EM_GETSEL, WPARAM(&start), LPARAM(&end));
    if (start == end) {
        std::string text;
        for (const char16_t unit : InputCharacters())
            text += TAnsiCharset::Byte(unit);
        const bool masked = SendMessageW(FInput, EM_GETPASSWORDCHAR, 0, 0) != 0;
        if (before)
            start = masked ? 0 : DWORD(TInputWords::PreviousStart(text, start));
        else
            end = masked ? DWORD(text.size()) : DWORD(TInputWords::NextStart(text, end));
        SendMessageW(FInput, EM_SETSEL, start, end);
    }
    SendMessageW(FInput, EM_REPLACESEL, TRUE, LPARAM(L"")); // as a key's edit: undone by Ctrl+Z
}

void TfQuelt::SetInputMasked(bool masked) {
    SendMessageW(FInput, EM_SETPASSWORDCHAR, masked ? WPARAM(L'*') : 0, 0);
    InvalidateRect(FInput, nullptr, TRUE);
}

// The menu loop runs for an open menu and for the menu bar that a tap of Alt gave the keyboard;
// the thread's menu state also knows the menus the window does not hear of (the pane's and the
// input line's context menus, whose loops tell their own windows).
TKeyboard TfQuelt::KeyboardAt() {
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    const bool threadInMenu =
        GetGUIThreadInfo(GetCurrentThreadId(), &gui) &&
        (gui.flags & (GUI_INMENUMODE | GUI_POPUPMENUMODE | GUI_SYSTEMMENUMODE)) != 0;
    if (FInMenu || threadInMenu)
        return TKeyboard::Menu;
    if (FMemoOutput->Dragging())
        return TKeyboard::Drag;
    return GetFocus() == FInput ? TKeyboard::Input : TKeyboard::Elsewhere;
}

void TfQuelt::FocusInput() {
    SetFocus(FInput);
    SendMessageW(FInput, EM_SETSEL, 0, -1);
}

bool TfQuelt::TabBetweenStops(const MSG& message) {
    if (message.message != WM_KEYDOWN || message.wParam != VK_TAB ||
        (message.hwnd != FMemoOutput->Handle() && message.hwnd != FInput))
        return false;
    if (message.hwnd == FMemoOutput->Handle())
        FocusInput();
    else
        SetFocus(FMemoOutput->Handle());
    return true;
}

LRESULT TfQuelt::Handle(UINT message, WPARAM w, LPARAM l) {
    switch (message) {
    case WM_SIZE: {
        const int width = LOWORD(l), height = HIWORD(l);
        MoveWindow(FMemoOutput->Handle(), 0, 0, width, height - FPanelHeight, TRUE);
        MoveWindow(FPanel, 0, height - FPanelHeight, width, FPanelHeight, TRUE);
        return 0;
    }
    case WM_DPICHANGED:
        ResolutionChanged(HIWORD(w), reinterpret_cast<const RECT*>(l));
        return 0;
    case WM_SHOWWINDOW:
        if (w)
            PostMessageA(FHandle, WM_APP_SHOWN, 0, 0);
        break;
    case WM_APP_SHOWN:
        FApplication.Guard([this] { FormShow(); });
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(w) == WA_INACTIVE) {
            FFocused = GetFocus();
        } else {
            SetFocus(FFocused && IsChild(FHandle, FFocused) ? FFocused : FInput);
            if (!FActivated && !FClosed) {
                FActivated = true;
                FApplication.Guard([this] { FormActivate(); });
            }
        }
        return 0;
    case WM_TIMER:
        if (w == Timer1)
            FApplication.Guard([this] { Timer1Timer(); });
        return 0;
    case WM_COMMAND:
        if (HIWORD(w) == 0 && LOWORD(w) == Quit1)
            FApplication.Guard([this] { Quit1Click(); });
        return 0;
    case WM_ENTERMENULOOP:
        FInMenu = true;
        break;
    case WM_EXITMENULOOP:
        FInMenu = false;
        break;
    case WM_SYSCOMMAND:
        // Minimizing the main window minimizes the application, as the taskbar button does.
        if ((w & 0xFFF0) == SC_MINIMIZE) {
            FApplication.Minimize();
            return 0;
        }
        break;
    case WM_MOUSEWHEEL: {
        // The wheel goes to the focused control and up to here; it scrolls the pane under the
        // pointer, whichever control has the focus.
        POINT at{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
        RECT memo;
        GetWindowRect(FMemoOutput->Handle(), &memo);
        if (PtInRect(&memo, at))
            SendMessageA(FMemoOutput->Handle(), WM_MOUSEWHEEL, w, l);
        return 0;
    }
    case WM_CLOSE:
        FApplication.Guard([this] { FormClose(); });
        return 0;
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_ENDSESSION:
        // Sign-out or shutdown: the close's farewell, within the few seconds the system gives,
        // and then the program ends. No box, which would hold the session's end up: a farewell
        // that could not be sent has nobody left to tell.
        if (w && !FClosed) {
            try {
                FRules->Closing();
            } catch (...) {
            }
            FClosed = true;
            DestroyWindow(FHandle);
        }
        return 0;
    case WM_DESTROY:
        KillTimer(FHandle, Timer1);
        FApplication.Guard([this] { FormDestroy(); });
        FClosed = true;
        // Closed while it was being made (a failed connect), the window ends the program
        // before any loop runs; a quit message now would close the error box at once.
        if (FShown)
            PostQuitMessage(0);
        return 0;
    default:
        if (message == WM_TRAYICON) {
            FApplication.Guard([&] { TrayIconNotify(w, l); });
            return 0;
        }
        if (message == TaskbarCreated()) {
            IconsLost();
            return 0;
        }
        break;
    }
    return DefWindowProcA(FHandle, message, w, l);
}

LRESULT CALLBACK TfQuelt::WindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<TfQuelt*>(reinterpret_cast<CREATESTRUCTA*>(l)->lpCreateParams);
        self->FHandle = window;
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<TfQuelt*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    // The controls are made after the window: messages before them take the default way.
    if (!self || !self->FPanel)
        return DefWindowProcA(window, message, w, l);
    return self->Handle(message, w, l);
}

// The bottom panel: a raised one-pixel bevel on the button face; its size sets the input's.
LRESULT CALLBACK TfQuelt::PanelProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE)
        SetWindowLongPtrA(
            window, GWLP_USERDATA,
            reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(l)->lpCreateParams));
    auto* self = reinterpret_cast<TfQuelt*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT r;
        GetClientRect(window, &r);
        FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(dc, &r, BDR_RAISEDOUTER, BF_RECT);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_SIZE:
        if (self && self->FInput)
            self->FApplication.Guard([self] { self->FormResize(); });
        return 0;
    default:
        return DefWindowProcA(window, message, w, l);
    }
}

// The input line takes Enter to the handler before the control sees it, Up and Down to the lines
// sent, the copy keys (Ctrl+C, Ctrl+Insert) to the pane's selection when it has none of its
// own, and Ctrl+Backspace and Ctrl+Delete to deleting a word, which the edit control does not do
// (it types Ctrl+Backspace's character, DEL, into the line, which would then go to the server).
// Its characters come in UTF-16; one the rule lacks is typed as the "?" it goes out as, and a
// character outside the basic plane (two units) as one.
LRESULT CALLBACK TfQuelt::InputProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    auto* self = reinterpret_cast<TfQuelt*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    const bool copyKey = (message == WM_CHAR && w == 0x03) ||
                         (message == WM_KEYDOWN && w == VK_INSERT && GetKeyState(VK_CONTROL) < 0);
    bool copied = false;
    if (copyKey)
        self->FApplication.Guard([&] { copied = self->FRules->CopyKey(); });
    if (copied)
        return 0;
    if (message == WM_KEYDOWN && (w == VK_UP || w == VK_DOWN) && GetKeyState(VK_CONTROL) >= 0 &&
        GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_MENU) >= 0) {
        bool taken = false;
        self->FApplication.Guard([&] { taken = self->FRules->HistoryKey(w == VK_UP); });
        if (taken)
            return 0;
    }
    if (message == WM_KEYDOWN && (w == VK_BACK || w == VK_DELETE) && GetKeyState(VK_CONTROL) < 0 &&
        GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_MENU) >= 0) {
        self->DeleteWord(w == VK_BACK);
        return 0;
    }
    if (message == WM_CHAR && (w == 0x7F || (w >= 0xDC00 && w <= 0xDFFF)))
        return 0;
    if (message == WM_CHAR && w >= 0x20)
        w = TAnsiCharset::Character(static_cast<unsigned char>(TAnsiCharset::Byte(char32_t(w))));
    if (message == WM_CHAR && w == WPARAM(Enter)) {
        bool swallowed = false;
        self->FApplication.Guard([&] { swallowed = self->EditInputKeyPress(Enter); });
        if (swallowed)
            return 0;
    }
    return CallWindowProcW(self->FInputDefault, window, message, w, l);
}
