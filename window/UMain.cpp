#include "UMain.h"

#include "UApplication.h"
#include "UMemoPane.h"
#include "ui_UMain.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>

#include <thread>

namespace {

constexpr int DesignDpi = 96;
constexpr int DesignTextHeight = 13;
constexpr QSize OuterSize(870, 640);
constexpr QPoint Place(192, 156);

QFont DesignFont(const QStringList& families, int pixelHeight) {
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(pixelHeight);
    font.setStyleHint(families.contains(QStringLiteral("Courier New")) ? QFont::TypeWriter
                                                                       : QFont::SansSerif);
    return font;
}

} // namespace

TfQuelt::TfQuelt(TApplication& application, ITimeSource& time, const std::string& host, int port,
                 TNotifyArea::ViewFactory icons)
    : FUi(std::make_unique<Ui::TfQuelt>()), FApplication(application),
      FSession(*this, FTCPClient, time), FNotifyArea(std::move(icons)), FApplicationWindow(*this) {
    FUi->setupUi(this);
    FPane = std::make_unique<TMemoPane>(*FUi->MemoOutput);
    ApplyDesignFonts();
    move(Place);
    resize(OuterSize);
    FTCPClient.Host = host;
    FTCPClient.Port = port;

    MemoOutput()->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    EditInput()->installEventFilter(this);
    Pnl1()->installEventFilter(this);
    connect(Quit1(), &QAction::triggered, this,
            [this] { FApplication.Guard([this] { Quit1Click(); }); });

    FFrameWatch.setInterval(20);
    connect(&FFrameWatch, &QTimer::timeout, this, [this] { KeepOuterSize(); });

    FTimer1.setInterval(100);
    connect(&FTimer1, &QTimer::timeout, this,
            [this] { FApplication.Guard([this] { Timer1Timer(); }); });
    FTimer1.start();

    FApplication.Guard([this] { FormCreate(); });
}

TfQuelt::~TfQuelt() {
    FApplication.Guard([this] { FormDestroy(); });
}

QPlainTextEdit* TfQuelt::MemoOutput() const {
    return FUi->MemoOutput;
}
QLineEdit* TfQuelt::EditInput() const {
    return FUi->EditInput;
}
QFrame* TfQuelt::Pnl1() const {
    return FUi->pnl1;
}
QAction* TfQuelt::Quit1() const {
    return FUi->Quit1;
}

// The design is for 96 dpi with a 13-pixel text height; elsewhere the window font follows the
// screen, and the controls follow the font when its text height moved away from 13.
void TfQuelt::ApplyDesignFonts() {
    const double dpiRatio = logicalDpiY() / double(DesignDpi);
    const QFont windowFont =
        DesignFont({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                    QStringLiteral("Arial")},
                   qRound(11 * dpiRatio));
    setFont(windowFont);
    const int textHeight = QFontMetrics(windowFont).height();
    const double scale =
        textHeight == DesignTextHeight ? 1.0 : textHeight / double(DesignTextHeight);
    const QStringList mono{QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")};
    MemoOutput()->setFont(DesignFont(mono, qRound(15 * scale)));
    EditInput()->setFont(DesignFont(mono, qRound(12 * scale)));
    Pnl1()->setFixedHeight(qRound(24 * scale));
}

void TfQuelt::FormCreate() {
    FSession.FormCreate();
    if (FClosed)
        return;
    FAppIcon = QIcon(QStringLiteral(":/MAINICON"));
    FIconData.hWnd = this;
    FIconData.uID = 4000;
    FIconData.uFlags = NotifyIcon::NIF_MESSAGE | NotifyIcon::NIF_ICON | NotifyIcon::NIF_TIP;
    FIconData.uCallbackMessage = WM_TRAYICON;
    FIconData.hIcon = FAppIcon;
    qstrncpy(FIconData.szTip, "Quelt client", sizeof FIconData.szTip);
    FApplicationWindow.OnMinimize = [this] { FApplication.Guard([this] { AppMinimize(); }); };
}

// The first activation of the run: from now on the icon stands in for the taskbar button.
// Without a notification area the button stays, or a minimized window could not come back.
void TfQuelt::FormActivate() {
    FNotifyArea.Add(FIconData);
    if (FNotifyArea.Shown(FIconData) && FApplicationWindow.Visible())
        FApplicationWindow.Hide();
}

void TfQuelt::AppMinimize() {
    FNotifyArea.Add(FIconData);
    if (!FNotifyArea.Shown(FIconData)) {
        if (!isVisible())
            showMinimized(); // started minimized: iconic on the taskbar instead
        return;
    }
    hide();
    if (FApplicationWindow.Visible())
        FApplicationWindow.Hide();
}

void TfQuelt::TrayIconNotify(std::uint32_t, std::uint32_t lParam) {
    if (lParam != NotifyIcon::WM_LBUTTONUP && lParam != NotifyIcon::WM_LBUTTONDBLCLK)
        return;
    FApplicationWindow.Restore();
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    FApplicationWindow.BringToForeground();
    // Bringing the window to the foreground is its activation; the window manager's word on it
    // comes later, after the icon is gone.
    if (!FActivated) {
        FActivated = true;
        FormActivate();
    }
    FNotifyArea.Delete(FIconData);
}

void TfQuelt::FormDestroy() {
    FNotifyArea.Delete(FIconData);
}

void TfQuelt::FormShow() {
    FocusInput();
}

void TfQuelt::FormResize() {
    EditInput()->setGeometry(0, 2, Pnl1()->width(), Pnl1()->height() - 2);
}

void TfQuelt::Timer1Timer() {
    // An open error box runs its own event loop; holding ticks there keeps a repeating failure
    // from raising again behind it.
    if (FApplication.ErrorBoxOpen())
        return;
    FSession.Timer1Timer();
}

void TfQuelt::Quit1Click() {
    FSession.Quit1Click();
}

bool TfQuelt::EditInputKeyPress(char key) {
    FSession.EditInputKeyPress(key);
    return key == 0;
}

void TfQuelt::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!FOuterSizeKept && !FFrameWatch.isActive())
        FFrameWatch.start();
    if (!event->spontaneous())
        FApplication.Guard([this] { FormShow(); });
}

void TfQuelt::closeEvent(QCloseEvent* event) {
    bool closed = false;
    FApplication.Guard([&] {
        FSession.FormClose();
        closed = true;
    });
    if (!closed) {
        event->ignore();
        return;
    }
    event->accept();
    FClosed = true;
    FTimer1.stop();
    emit Finished();
}

bool TfQuelt::event(QEvent* event) {
    if (event->type() == TNotifyIconEvent::EventType()) {
        const auto* notify = static_cast<TNotifyIconEvent*>(event);
        if (notify->Message == WM_TRAYICON)
            FApplication.Guard([&] { TrayIconNotify(notify->WParam, notify->LParam); });
        return true;
    }
    if (event->type() == QEvent::WindowActivate && !FActivated && !FClosed) {
        FActivated = true;
        FApplication.Guard([this] { FormActivate(); });
    }
    return QMainWindow::event(event);
}

// The designed place and size are the outer ones, frame included. The window manager tells the
// frame's size some time after the window is mapped, with no event to say so, and on a busy
// machine it may settle in more than one step; the first show watches for a few seconds until
// the frame stands where it was designed to, correcting it a few times at most.
void TfQuelt::KeepOuterSize() {
    if (++FFrameChecks > MaxFrameChecks || isMaximized() || isMinimized() || !isVisible()) {
        FFrameWatch.stop();
        return;
    }
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    if (outer == inner)
        return; // no frame known yet
    if (outer == QRect(Place, OuterSize) || FFrameCorrections == MaxFrameCorrections) {
        FFrameWatch.stop();
        FOuterSizeKept = true;
        return;
    }
    ++FFrameCorrections;
    resize(OuterSize - (outer.size() - inner.size()));
    move(Place);
}

bool TfQuelt::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Pnl1() && event->type() == QEvent::Resize) {
        FApplication.Guard([this] { FormResize(); });
    } else if (watched == EditInput() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            bool swallowed = false;
            FApplication.Guard([&] { swallowed = EditInputKeyPress(TServerSession::Enter); });
            return swallowed;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

std::string TfQuelt::InputText() {
    return EditInput()->text().toLatin1().toStdString();
}

void TfQuelt::SetInputText(const std::string& text) {
    EditInput()->setText(QString::fromLatin1(text.data(), qsizetype(text.size())));
}

void TfQuelt::SetInputMasked(bool masked) {
    EditInput()->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
}

// Coming from anywhere but a click, the focus selects the input's whole text, so that typing
// replaces it; Qt does exactly that for a Tab focus.
void TfQuelt::FocusInput() {
    if (!EditInput()->hasFocus())
        EditInput()->setFocus(Qt::TabFocusReason);
}

void TfQuelt::ProcessPendingEvents() {
    QCoreApplication::processEvents();
}

void TfQuelt::SetTimerEnabled(bool enabled) {
    if (enabled)
        FTimer1.start();
    else
        FTimer1.stop();
}

std::string TfQuelt::ExecutableDirectory() {
    return FApplication.ExecutableDirectory();
}

void TfQuelt::Sleep(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
