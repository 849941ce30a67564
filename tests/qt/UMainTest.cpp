#include "UMain.h"

#include "EQueltError.h"
#include "TInputWordCases.h"
#include "TTestSupport.h"
#include "TWindowParts.h"
#include "UAnnouncer.h"
#include "UApplication.h"
#include "UGameServer.h"
#include "UMemo.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>

namespace {

using namespace std::chrono_literals;

// Waits for a condition while letting Qt's events run.
bool Until(const std::function<bool()>& done, int ms = 5000) {
    return QTest::qWaitFor(done, ms);
}

// Answers the next error box with OK, remembering what it showed.
struct TBoxWatcher {
    QString Text, Title;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    Qt::TextFormat Format = Qt::AutoText;
    int Seen = 0;

    void Arm() {
        QTimer::singleShot(10, [this] { Answer(); });
    }
    void Answer() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(10, [this] { Answer(); });
            return;
        }
        ++Seen;
        Text = box->text();
        Title = box->windowTitle();
        Icon = box->icon();
        Format = box->textFormat();
        box->button(QMessageBox::Ok)->click();
    }
};

class MainWindowTest : public ::testing::Test {
protected:
    TTempDir Dir;
    TGameServer Server;
    TTestTime Time;
    TApplication App{QString::fromStdString(Dir.Path().string() + "/quelt")};
    std::unique_ptr<TfQuelt> Window;

    void SetUp() override {
        Window = std::make_unique<TfQuelt>(App, Time, "127.0.0.1", Server.Port());
        ASSERT_FALSE(Window->Closed());
        ASSERT_TRUE(Server.WaitForClient(5s));
        Window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    }

    void TearDown() override { Window.reset(); }

    QString Pane() const { return Window->MemoOutput()->Text(); }
    std::string DayFile() const { return ReadFile(Dir.Path() / "quelt240615.log"); }
};

TEST_F(MainWindowTest, IsBuiltAsDesigned) {
    EXPECT_EQ(Window->windowTitle(), "Quelt Client 0.1");
    // Place and size are the frame's, once the frame is known.
    EXPECT_TRUE(Until([&] { return Window->frameGeometry() == QRect(192, 156, 870, 640); }))
        << Window->frameGeometry().x() << "," << Window->frameGeometry().y() << " "
        << Window->frameGeometry().width() << "x" << Window->frameGeometry().height();
    const QList<QAction*> menus = Window->menuBar()->actions();
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(menus[0]->text(), "&File");
    ASSERT_EQ(menus[0]->menu()->actions().size(), 1);
    EXPECT_EQ(menus[0]->menu()->actions()[0], Window->Quit1());
    EXPECT_EQ(Window->Quit1()->text(), "&Quit");
    EXPECT_TRUE(Window->Quit1()->shortcut().isEmpty());

    const TMemo* pane = Window->MemoOutput();
    EXPECT_EQ(pane->frameShape(), QFrame::StyledPanel);
    EXPECT_EQ(pane->frameShadow(), QFrame::Sunken);
    EXPECT_EQ(pane->focusPolicy(), Qt::StrongFocus);
    EXPECT_TRUE(pane->findChildren<QScrollBar*>().isEmpty());
    EXPECT_TRUE(Pane().isEmpty());
    EXPECT_EQ(pane->font().pixelSize(), 15);
    EXPECT_EQ(Window->EditInput()->font().pixelSize(), 12);
    EXPECT_EQ(Window->EditInput()->maxLength(), 32767); // Qt's own ceiling; no limit of ours
    EXPECT_EQ(Window->Pnl1()->height(), 24);
    EXPECT_EQ(Window->Pnl1()->frameShadow(), QFrame::Raised);
    EXPECT_EQ(Window->Pnl1()->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(Timer1(*Window).interval(), 100);
    EXPECT_EQ(Timer1(*Window).timerType(), Qt::PreciseTimer);
    EXPECT_TRUE(Timer1(*Window).isActive());
}

TEST_F(MainWindowTest, ResizeKeepsTheInputAcrossThePanelAndThePaneAboveIt) {
    for (const QSize size : {QSize(870, 640), QSize(400, 300), QSize(1200, 900), QSize(871, 641)}) {
        Window->resize(size);
        ASSERT_TRUE(
            Until([&] { return Window->Pnl1()->width() == Window->centralWidget()->width(); }));
        QApplication::processEvents();
        const QRect input = Window->EditInput()->geometry();
        EXPECT_EQ(input, QRect(0, 2, Window->Pnl1()->width(), 22)) << size.width();
        EXPECT_EQ(Window->Pnl1()->width(), Window->centralWidget()->width());
        EXPECT_EQ(Window->MemoOutput()->height() + 24, Window->centralWidget()->height());
    }
}

TEST_F(MainWindowTest, FocusStartsInTheInputAndTabSelectsItsText) {
    ASSERT_TRUE(Until([&] { return Window->EditInput()->hasFocus(); }));
    QTest::keyClicks(Window->EditInput(), "north");
    QTest::keyClick(Window->EditInput(), Qt::Key_Tab);
    EXPECT_TRUE(Window->MemoOutput()->hasFocus());
    Timer1(*Window).stop(); // the tick would bring the focus back by itself
    QTest::keyClick(Window->MemoOutput(), Qt::Key_Tab);
    EXPECT_TRUE(Window->EditInput()->hasFocus());
    EXPECT_EQ(Window->EditInput()->selectedText(), "north");

    // A click into the input places the caret without selecting.
    Window->MemoOutput()->setFocus(Qt::MouseFocusReason);
    QTest::mouseClick(Window->EditInput(), Qt::LeftButton, {}, QPoint(4, 10));
    EXPECT_TRUE(Window->EditInput()->hasFocus());
    EXPECT_FALSE(Window->EditInput()->hasSelectedText());
}

TEST_F(MainWindowTest, ATickTakesTheFocusBackFromThePaneWithTheInputSelected) {
    QTest::keyClicks(Window->EditInput(), "say hi");
    QTest::mouseClick(Window->MemoOutput(), Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(Window->MemoOutput()->hasFocus());
    ASSERT_TRUE(Until([&] { return Window->EditInput()->hasFocus(); }));
    EXPECT_EQ(Window->EditInput()->selectedText(), "say hi");
}

// A drag in the pane keeps the keyboard there while the button is held, so that the selection
// it makes shows as it grows; the first tick after the release takes the keyboard back.
TEST_F(MainWindowTest, ATickLeavesTheFocusInThePaneWhileAButtonIsHeldThere) {
    Server.Send("north gate\r\n");
    ASSERT_TRUE(Until([&] { return Pane().endsWith("north gate\n"); }));
    TMemo* pane = Window->MemoOutput();
    QTest::mousePress(pane, Qt::LeftButton, {}, pane->CharacterRect(6).center());
    QTest::mouseMove(pane, pane->CharacterRect(9).center());
    QTest::qWait(350); // three ticks
    EXPECT_TRUE(pane->hasFocus());
    QTest::mouseRelease(pane, Qt::LeftButton, {}, pane->CharacterRect(9).center());
    EXPECT_TRUE(pane->HasSelection());
    EXPECT_TRUE(Until([&] { return Window->EditInput()->hasFocus(); }, 500));
    EXPECT_TRUE(pane->HasSelection());
}

// The tick takes the keyboard back from the pane within 100 ms of a drag: the copy key typed in
// the input line then copies the pane's selection, unless the input line has one of its own.
TEST_F(MainWindowTest, TheCopyKeyInTheInputCopiesWhatWasDraggedInThePane) {
    Server.Send("north gate\r\n");
    ASSERT_TRUE(Until([&] { return Pane().endsWith("north gate\n"); }));
    TMemo* pane = Window->MemoOutput();
    const QRect word = pane->CharacterRect(6).united(pane->CharacterRect(10));
    QTest::mousePress(pane, Qt::LeftButton, {}, pane->CharacterRect(6).center());
    QTest::mouseMove(pane, pane->CharacterRect(11).topLeft() + QPoint(0, word.height() / 2));
    QTest::mouseRelease(pane, Qt::LeftButton, {}, pane->CharacterRect(11).center());
    ASSERT_EQ(pane->SelectedText(), "north");
    ASSERT_TRUE(Until([&] { return Window->EditInput()->hasFocus(); }));

    QGuiApplication::clipboard()->clear();
    QTest::keyClick(Window->EditInput(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "north");

    QTest::keyClicks(Window->EditInput(), "look");
    Window->EditInput()->setSelection(0, 2);
    QTest::keyClick(Window->EditInput(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "lo") << "the input's own selection first";

    Server.Send("\xff\xfb\x01Password: ");
    ASSERT_TRUE(Until([&] { return Window->InputMasked(); }));
    pane->Select(6, 11);
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(Window->EditInput(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "") << "nothing while masked";
}

TEST_F(MainWindowTest, ServerLinesAreAppendedLiterallyWithTheCaretAtTheEnd) {
    Server.Send("<b>bold?</b> %s%n\r\ncaf\xe9\x1b[0m\r\n");
    ASSERT_TRUE(Until([&] { return Pane().count('\n') == 2; }));
    EXPECT_EQ(Pane(), QString::fromLatin1("09:05 <b>bold?</b> %s%n\n09:05 caf\xe9\x1b[0m\n"));
    EXPECT_EQ(Window->MemoOutput()->Lines().LineCount(), 2u);

    // A selection in the pane is cancelled by the next append.
    Window->MemoOutput()->Select(0, 5);
    Server.Send("next\r\n");
    ASSERT_TRUE(Until([&] { return Pane().count('\n') == 3; }));
    EXPECT_FALSE(Window->MemoOutput()->HasSelection());
    EXPECT_EQ(Window->MemoOutput()->Caret(), Pane().size());
}

TEST_F(MainWindowTest, ThePaneFollowsTheEnd) {
    std::string many;
    for (int i = 0; i < 200; ++i)
        many += "line " + std::to_string(i) + "\r\n";
    Server.Send(many);
    ASSERT_TRUE(Until([&] { return Pane().endsWith("line 199\n"); }));
    QApplication::processEvents();
    EXPECT_GT(Window->MemoOutput()->TopLine(), 0);
    EXPECT_TRUE(Window->MemoOutput()->AtEnd());
}

TEST_F(MainWindowTest, EnterSendsTheLineAndEmptyEnterNothing) {
    QTest::keyClick(Window->EditInput(), Qt::Key_Return);
    Window->EditInput()->setText(QString::fromUtf8("say caf\xc3\xa9"));
    QTest::keyClick(Window->EditInput(), Qt::Key_Enter);
    ASSERT_TRUE(Server.WaitFor([](const std::string& r) { return r.size() >= 10; }, 5s));
    EXPECT_EQ(Server.Received(), "say caf\xe9\r\n");
    EXPECT_EQ(Window->EditInput()->text(), "");
    EXPECT_EQ(DayFile(), "09:05 say caf\xe9\r\n");
    EXPECT_TRUE(Pane().isEmpty());
}

TEST_F(MainWindowTest, FileQuitSaysQuitThenQuitAndCloses) {
    QTest::keyClicks(Window->EditInput(), "unsent");
    Window->Quit1()->trigger();
    EXPECT_TRUE(Window->Closed());
    EXPECT_FALSE(Window->isVisible());
    ASSERT_TRUE(Server.WaitForDisconnect(5s));
    EXPECT_EQ(Server.Received(), "Quit\r\nquit\r\n");
    EXPECT_EQ(DayFile(), "09:05 Quit\r\n");
}

TEST_F(MainWindowTest, TheServerClosingShowsOneBoxAndTheWindowStillCloses) {
    TBoxWatcher box;
    box.Arm();
    Server.Close();
    ASSERT_TRUE(Until([&] { return box.Seen == 1; }));
    EXPECT_EQ(box.Text, "Connection Closed Gracefully.");
    EXPECT_EQ(box.Title, "quelt");
    EXPECT_EQ(box.Icon, QMessageBox::Critical);
    EXPECT_EQ(box.Format, Qt::PlainText);
    QTest::qWait(300);
    EXPECT_EQ(box.Seen, 1);
    EXPECT_TRUE(Window->close());
    EXPECT_TRUE(Window->Closed());
}

TEST_F(MainWindowTest, WhileABoxIsOpenTicksAreHeld) {
    const auto day = Dir.Path() / "quelt240615.log";
    std::filesystem::create_symlink("/dev/full", day);
    bool heldWhileOpen = false;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        watch.stop();
        // Inside the box's own loop: more data arrives, and no tick may take it.
        std::filesystem::remove(day);
        Server.Send("second\r\n");
        QTest::qWait(400);
        heldWhileOpen = Pane().isEmpty();
        box->button(QMessageBox::Ok)->click();
    });
    watch.start();
    Server.Send("first\r\n");
    ASSERT_TRUE(Until([&] { return heldWhileOpen; }));
    ASSERT_TRUE(Until([&] { return Pane().count('\n') == 2; }));
    EXPECT_EQ(ReadFile(day), "09:05 first\r\n09:05 second\r\n");
}

TEST_F(MainWindowTest, TheInputLineHidesAPasswordWhileTheServerAsksForOne) {
    Server.Send("\xff\xfb\x01Password: ");
    ASSERT_TRUE(Until([&] { return Window->InputMasked(); }));
    QTest::keyClicks(Window->EditInput(), "hunter2");
    // Neither the screen nor assistive technology ever holds the typed text.
    EXPECT_EQ(Window->EditInput()->text(), QString(7, QChar(0x2022)));
    QAccessibleInterface* input = QAccessible::queryAccessibleInterface(Window->EditInput());
    ASSERT_NE(input, nullptr);
    EXPECT_FALSE(input->textInterface()->text(0, 100).contains("hunter"));
    QTest::keyClick(Window->EditInput(), Qt::Key_Return);
    EXPECT_EQ(Window->EditInput()->text(), "");
    Server.Send("\xff\xfc\x01\r\n");
    ASSERT_TRUE(Until([&] { return !Window->InputMasked(); }));
    ASSERT_TRUE(Server.WaitFor([](const std::string& r) { return r == "hunter2\r\n"; }, 5s));
    EXPECT_EQ(DayFile().find("hunter2"), std::string::npos);
    EXPECT_EQ(Pane().count("hunter2"), 0);
}

// A secret typed for a prompt that ends before Enter is emptied as the mask goes, with nothing
// for undo to bring back: it never shows, goes out or reaches the day file as an ordinary line.
TEST_F(MainWindowTest, APasswordPromptThatEndsBeforeEnterTakesTheTypedSecretWithIt) {
    Server.Send("\xff\xfb\x01Password: ");
    ASSERT_TRUE(Until([&] { return Window->InputMasked(); }));
    QTest::keyClicks(Window->EditInput(), "hunter2");
    Server.Send("\xff\xfc\x01\r\n");
    ASSERT_TRUE(Until([&] { return !Window->InputMasked(); }));
    EXPECT_EQ(Window->EditInput()->text(), "");
    QTest::keyClick(Window->EditInput(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Window->EditInput()->text(), "");
    QTest::keyClick(Window->EditInput(), Qt::Key_Return);
    QTest::keyClicks(Window->EditInput(), "look");
    QTest::keyClick(Window->EditInput(), Qt::Key_Return);
    ASSERT_TRUE(Server.WaitFor([](const std::string& r) { return r == "look\r\n"; }, 5s));
    EXPECT_EQ(DayFile().find("hunter2"), std::string::npos);
}

// File > Quit says its farewell even where the day file cannot take it: one box, then the
// window closes.
TEST_F(MainWindowTest, FileQuitWithADayFileThatCannotBeWrittenStillSaysFarewellAndCloses) {
    std::filesystem::remove_all(Dir.Path());
    TBoxWatcher box;
    box.Arm();
    Window->Quit1()->trigger();
    EXPECT_EQ(box.Seen, 1);
    EXPECT_EQ(box.Text, "Invalid filename.");
    EXPECT_TRUE(Window->Closed());
    ASSERT_TRUE(Server.WaitForDisconnect(5s));
    EXPECT_EQ(Server.Received(), "Quit\r\nquit\r\n");
}

// Text with line breaks, however it reaches the input line, leaves only its first line there:
// its other lines never go out as commands, nor into the day file without a stamp.
TEST_F(MainWindowTest, TwoLinesPastedOrDroppedIntoTheInputSendOnlyTheFirst) {
    QLineEdit* input = Window->EditInput();
    const auto drop = [input] {
        QMimeData data;
        data.setText("north\nsay hello");
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(input, &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(input, &drop);
    };
    const struct {
        const char* Way;
        std::function<void()> Paste;
    } ways[] = {
        {"Ctrl+V", [input] { QTest::keyClick(input, Qt::Key_V, Qt::ControlModifier); }},
        {"Shift+Insert", [input] { QTest::keyClick(input, Qt::Key_Insert, Qt::ShiftModifier); }},
        {"the context menu's Paste", [input] { input->paste(); }},
        {"a drop", drop},
    };
    std::string wire, file;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.Way);
        QGuiApplication::clipboard()->setText("north\r\nsay hello\r\n");
        way.Paste();
        EXPECT_EQ(input->text(), "north");
        QTest::keyClick(input, Qt::Key_Return);
        wire += "north\r\n";
        file += "09:05 north\r\n";
        ASSERT_TRUE(Server.WaitFor([&](const std::string& r) { return r == wire; }, 5s));
    }
    // Pasted into a line, the first line goes where the caret is, and the line's own text after
    // the caret stays.
    QTest::keyClicks(input, "say  now");
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(input, Qt::Key_Left);
    QGuiApplication::clipboard()->setText("hello\nthere");
    QTest::keyClick(input, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(input->text(), "say hello now");
    EXPECT_EQ(input->cursorPosition(), 9);
    QTest::keyClick(input, Qt::Key_Return);
    ASSERT_TRUE(
        Server.WaitFor([&](const std::string& r) { return r == wire + "say hello now\r\n"; }, 5s));
    EXPECT_EQ(DayFile(), file + "09:05 say hello now\r\n");
}

// The word keys do what the Windows program's input line does, by the same table.
TEST_F(MainWindowTest, CtrlBackspaceAndCtrlDeleteDeleteAWord) {
    QLineEdit* input = Window->EditInput();
    const auto put = [input](const char* marked) {
        QString text = QString::fromLatin1(marked);
        const int caret = int(text.indexOf(u'|'));
        text.remove(caret, 1);
        input->setText(text);
        input->setCursorPosition(caret);
    };
    const auto marked = [input] {
        QString text = input->text();
        return text.insert(input->cursorPosition(), u'|').toLatin1().toStdString();
    };
    for (const TInputWordCase& c : InputWordCases) {
        SCOPED_TRACE(c.Before);
        put(c.Before);
        QTest::keyClick(input, Qt::Key_Backspace, Qt::ControlModifier);
        EXPECT_EQ(marked(), c.AfterCtrlBackspace);
        put(c.Before);
        QTest::keyClick(input, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(marked(), c.AfterCtrlDelete);
    }
}

// Up and Down in the input line, as typed: the lines sent come back, the password never does,
// and Enter sends the recalled line with the caret where typing goes on.
TEST_F(MainWindowTest, UpAndDownRecallTheLinesSentAndNeverThePassword) {
    QTest::keyClicks(Window->EditInput(), "north");
    QTest::keyClick(Window->EditInput(), Qt::Key_Return);
    Server.Send("\xff\xfb\x01Password: ");
    ASSERT_TRUE(Until([&] { return Window->InputMasked(); }));
    QTest::keyClicks(Window->EditInput(), "hunter2");
    QTest::keyClick(Window->EditInput(), Qt::Key_Return);
    QTest::keyClick(Window->EditInput(), Qt::Key_Up); // masked: nothing comes back
    EXPECT_EQ(Window->EditInput()->text(), "");
    Server.Send("\xff\xfc\x01\r\n");
    ASSERT_TRUE(Until([&] { return !Window->InputMasked(); }));
    QTest::keyClicks(Window->EditInput(), "kill goblin");
    QTest::keyClick(Window->EditInput(), Qt::Key_Return);

    QStringList shown;
    for (const Qt::Key key : {Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Down, Qt::Key_Down}) {
        QTest::keyClick(Window->EditInput(), key);
        shown << Window->EditInput()->text();
    }
    EXPECT_EQ(shown, (QStringList{"kill goblin", "north", "north", "kill goblin", ""}));
    QTest::keyClick(Window->EditInput(), Qt::Key_Up);
    EXPECT_EQ(Window->EditInput()->cursorPosition(), 11);
    QTest::keyClicks(Window->EditInput(), " 2");
    QTest::keyClick(Window->EditInput(), Qt::Key_Return);
    ASSERT_TRUE(Server.WaitFor(
        [](const std::string& r) {
            return r == "north\r\nhunter2\r\nkill goblin\r\nkill goblin 2\r\n";
        },
        5s));
}

// What assistive technology is told to say, as this Qt tells it: an announcement of the
// window's (Qt 6.8 and later), or the notification's appearing, named with the text (before).
class TSaid : public QObject {
public:
    struct TSaying {
        QString Text;
        bool Assertive = false;
        bool operator==(const TSaying&) const = default;
    };

    explicit TSaid(TAnnouncer& announcer) {
        Heard().clear();
        QAccessible::installUpdateHandler(&Hear);
        // The tick's lines and a line asked for again each have a notification of their own.
        for (TAnnouncer* each : announcer.parentWidget()->findChildren<TAnnouncer*>())
            each->installEventFilter(this);
    }
    ~TSaid() override { QAccessible::installUpdateHandler(nullptr); }
    const std::vector<TSaying>& Sayings() const { return Heard(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(watched);
            EXPECT_EQ(shown->role(), QAccessible::Notification);
            Heard().push_back({shown->text(QAccessible::Name), false});
        }
        return false;
    }

private:
    static std::vector<TSaying>& Heard() {
        static std::vector<TSaying> heard;
        return heard;
    }
    static void Hear([[maybe_unused]] QAccessibleEvent* event) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        if (event->type() == QAccessible::Announcement) {
            const auto* said = static_cast<QAccessibleAnnouncementEvent*>(event);
            EXPECT_TRUE(event->object()->isWidgetType() &&
                        static_cast<QWidget*>(event->object())->isWindow());
            Heard().push_back(
                {said->message(),
                 said->politeness() == QAccessible::AnnouncementPoliteness::Assertive});
        }
#endif
    }
};

TEST_F(MainWindowTest, EachTickSaysItsNewLinesWithoutStampsWhileTheFocusStaysInTheInput) {
    auto* announcer = Window->findChild<TAnnouncer*>();
    ASSERT_NE(announcer, nullptr);
    ASSERT_TRUE(Until([&] { return Window->EditInput()->hasFocus(); }));
    TSaid said(*announcer);

    // With no assistive technology listening, nothing is said.
    bool listening = false;
    announcer->Listening = [&] { return listening; };
    Server.Send("Nobody hears this.\r\n");
    ASSERT_TRUE(Until([&] { return Pane().endsWith("Nobody hears this.\n"); }));
    QTest::qWait(250);
    EXPECT_TRUE(said.Sayings().empty());

    listening = true;
    QTest::keyClicks(Window->EditInput(), "half a comm");
    Server.Send("You see a lantern.\r\n\r\nExits: north\r\n");
    ASSERT_TRUE(Until([&] { return !said.Sayings().empty(); }));
    EXPECT_EQ(said.Sayings(), (std::vector<TSaid::TSaying>{{"You see a lantern.\nExits: north"}}));
    EXPECT_TRUE(Window->EditInput()->hasFocus());
    EXPECT_EQ(Window->EditInput()->text(), "half a comm");
    // The next tick with nothing new withdraws a notification shown; the player's own lines
    // are never said.
    ASSERT_TRUE(Until([&] { return !announcer->isVisible(); }));
    QTest::keyClicks(Window->EditInput(), "and");
    QTest::keyClick(Window->EditInput(), Qt::Key_Return);
    ASSERT_TRUE(Server.WaitFor([](const std::string& r) { return !r.empty(); }, 5s));
    QTest::qWait(300);
    EXPECT_EQ(said.Sayings().size(), 1u);
    EXPECT_FALSE(announcer->isVisible());
}

// Alt+1 to Alt+0 say the 1st to 10th most recent server line again, and nothing more.
TEST_F(MainWindowTest, AltAndADigitSaysARecentLineAndLeavesTheInputAlone) {
    auto* announcer = Window->findChild<TAnnouncer*>();
    ASSERT_NE(announcer, nullptr);
    announcer->Listening = [] { return true; };
    ASSERT_TRUE(Until([&] { return Window->EditInput()->hasFocus(); }));
    std::string lines;
    for (int i = 1; i <= 12; ++i)
        lines += "line " + std::to_string(i) + "\r\n";
    Server.Send(lines);
    ASSERT_TRUE(Until([&] { return Pane().endsWith("line 12\n"); }));
    ASSERT_TRUE(Until([&] { return !announcer->isVisible(); })); // the tick's own withdrawn
    Timer1(*Window).stop();
    QTest::keyClicks(Window->EditInput(), "lo");
    TSaid said(*announcer);
    const struct {
        Qt::Key Key;
        const char* Said;
    } keys[] = {{Qt::Key_1, "line 12"}, {Qt::Key_3, "line 10"}, {Qt::Key_0, "line 3"}};
    // Asked for, a line is said at once where the system can say so (Qt 6.8 and later).
    const bool assertive = QT_VERSION >= QT_VERSION_CHECK(6, 8, 0);
    for (const auto& k : keys) {
        QTest::keyClick(Window->EditInput(), k.Key, Qt::AltModifier);
        ASSERT_FALSE(said.Sayings().empty());
        EXPECT_EQ(said.Sayings().back(), (TSaid::TSaying{k.Said, assertive}));
    }
    EXPECT_EQ(said.Sayings().size(), std::size(keys));
    EXPECT_EQ(Window->EditInput()->text(), "lo");
    EXPECT_TRUE(Window->EditInput()->hasFocus());
}

// The review keys walk the session's lines from the input line and Alt+C copies the one
// reviewed, as said; the input's text and caret stay, its line history is not walked.
TEST_F(MainWindowTest, TheReviewKeysSayTheSessionsLinesAndLeaveTheInputAlone) {
    auto* announcer = Window->findChild<TAnnouncer*>();
    ASSERT_NE(announcer, nullptr);
    announcer->Listening = [] { return true; };
    ASSERT_TRUE(Until([&] { return Window->EditInput()->hasFocus(); }));
    std::string lines;
    for (int i = 1; i <= 14; ++i)
        lines += "line " + std::to_string(i) + "\r\n\r\n";
    Server.Send(lines);
    ASSERT_TRUE(Until([&] { return Pane().endsWith("line 14\n09:05 \n"); }));
    ASSERT_TRUE(Pane().startsWith("09:05 line 1\n"));
    QTest::keyClicks(Window->EditInput(), "look");
    QTest::keyClick(Window->EditInput(), Qt::Key_Return);
    ASSERT_TRUE(Server.WaitFor([](const std::string& r) { return r == "look\r\n"; }, 5s));
    ASSERT_TRUE(Until([&] { return !announcer->isVisible(); }));
    Timer1(*Window).stop();
    QTest::keyClicks(Window->EditInput(), "lo");
    Window->EditInput()->setCursorPosition(1);
    QGuiApplication::clipboard()->clear();
    TSaid said(*announcer);
    const struct {
        Qt::Key Key;
        const char* Said;
    } keys[] = {{Qt::Key_Up, "line 14"},  {Qt::Key_Up, "line 13"},  {Qt::Key_Down, "line 14"},
                {Qt::Key_Down, "Bottom"}, {Qt::Key_Home, "line 1"}, {Qt::Key_Up, "Top"},
                {Qt::Key_Down, "line 2"}, {Qt::Key_C, "Copied"},    {Qt::Key_End, "line 14"}};
    for (const auto& k : keys) {
        QTest::keyClick(Window->EditInput(), k.Key, Qt::AltModifier);
        ASSERT_FALSE(said.Sayings().empty()) << k.Said;
        EXPECT_EQ(said.Sayings().back().Text, k.Said);
    }
    EXPECT_EQ(said.Sayings().size(), std::size(keys));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "line 2");
    EXPECT_EQ(Window->EditInput()->text(), "lo");
    EXPECT_EQ(Window->EditInput()->cursorPosition(), 1);
    EXPECT_FALSE(Window->EditInput()->hasSelectedText());
    EXPECT_TRUE(Window->EditInput()->hasFocus());
}

// The digit row by its keys' places: on a French keyboard the key of 1 gives "&", and Alt with
// it says the newest line, types nothing, and pressed again within the double-click time (by
// the keys' own times) copies the line. A keypad digit is not one of them.
TEST_F(MainWindowTest, TheDigitRowsKeysSayAndCopyARecentLineWhateverTheyType) {
    auto* announcer = Window->findChild<TAnnouncer*>();
    ASSERT_NE(announcer, nullptr);
    announcer->Listening = [] { return true; };
    ASSERT_TRUE(Until([&] { return Window->EditInput()->hasFocus(); }));
    Server.Send("\xff\xfb\x01troll\r\nogre\r\n");
    ASSERT_TRUE(Until([&] { return Pane().endsWith("ogre\n"); }));
    ASSERT_TRUE(Until([&] { return !announcer->isVisible(); }));
    Timer1(*Window).stop();
    QGuiApplication::clipboard()->clear();
    TSaid said(*announcer);
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    const auto press = [&](quint32 keycode, int key, const QString& text, ulong at,
                           Qt::KeyboardModifiers modifiers = Qt::AltModifier) {
        QKeyEvent down(QEvent::KeyPress, key, modifiers, keycode, 0, 0, text);
        down.setTimestamp(at);
        QApplication::sendEvent(Window->EditInput(), &down);
        QKeyEvent up(QEvent::KeyRelease, key, modifiers, keycode, 0, 0, text);
        up.setTimestamp(at + 1);
        QApplication::sendEvent(Window->EditInput(), &up);
    };
    press(10, Qt::Key_Ampersand, "&", 100000);
    ASSERT_EQ(said.Sayings().size(), 1u);
    EXPECT_EQ(said.Sayings().back().Text, "ogre");
    press(10, Qt::Key_Ampersand, "&", 100000 + ulong(interval) + 1); // too late: said again
    EXPECT_EQ(said.Sayings().back().Text, "ogre");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "");
    press(11, Qt::Key_Eacute, QString::fromUtf8("\u00e9"), 200000);
    EXPECT_EQ(said.Sayings().back().Text, "troll");
    press(11, Qt::Key_Eacute, QString::fromUtf8("\u00e9"), 200000 + ulong(interval) / 2);
    EXPECT_EQ(said.Sayings().back().Text, "Copied");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "troll");
    EXPECT_EQ(said.Sayings().size(), 4u);
    press(87, Qt::Key_1, "1", 300000, Qt::AltModifier | Qt::KeypadModifier); // the keypad's 1
    EXPECT_EQ(said.Sayings().size(), 4u);
    // Keys a screen reader handed on carry no time (0): the program's own clock tells a second
    // press then, and two such presses further apart than the double-click time are two sayings.
    press(10, Qt::Key_Ampersand, "&", 0);
    EXPECT_EQ(said.Sayings().back().Text, "ogre");
    QTest::qWait(interval + 50);
    press(10, Qt::Key_Ampersand, "&", 0);
    EXPECT_EQ(said.Sayings().back().Text, "ogre");
    EXPECT_EQ(said.Sayings().size(), 6u);
    press(10, Qt::Key_Ampersand, "&", 0); // at once: a double press
    EXPECT_EQ(said.Sayings().back().Text, "Copied");
    EXPECT_EQ(Window->EditInput()->text().count(QChar('&')), 0);
    EXPECT_FALSE(Window->EditInput()->text().contains(QString::fromUtf8("\u00e9")));
}

// A byte is its character of the ANSI character set (Windows-1252) wherever the player meets it:
// the pane's text, what a screen reader is told, the clipboard, and what the input line sends
// for what was typed. The day file keeps the bytes.
TEST_F(MainWindowTest, BytesAreShownSaidCopiedAndTypedAsTheAnsiCharacterSetHasThem) {
    auto* announcer = Window->findChild<TAnnouncer*>();
    ASSERT_NE(announcer, nullptr);
    announcer->Listening = [] { return true; };
    TSaid said(*announcer);
    const QString shown = QString::fromUtf8("\u201cHi\u201d \u20ac5 caf\u00e9 \u2013 ok\u2026");
    Server.Send("\x93Hi\x94 \x80"
                "5 caf\xe9 \x96 ok\x85\r\n");
    ASSERT_TRUE(Until([&] { return Pane().endsWith(shown + "\n"); })) << Pane().toStdString();
    ASSERT_TRUE(Until([&] { return !said.Sayings().empty(); }));
    EXPECT_EQ(said.Sayings().front().Text, shown);
    QAccessibleInterface* pane = QAccessible::queryAccessibleInterface(Window->MemoOutput());
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->textInterface()->text(0, int(Pane().size())).contains(shown));
    Window->MemoOutput()->SelectAll();
    Window->MemoOutput()->Copy();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(shown));
    EXPECT_NE(DayFile().find("\x93Hi\x94 \x80"
                             "5 caf\xe9"),
              std::string::npos);

    for (const QChar typed : QString::fromUtf8("\u20ac\u2019\u00e9\u0416")) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(typed));
        QApplication::sendEvent(Window->EditInput(), &press);
    }
    QTest::keyClick(Window->EditInput(), Qt::Key_Return);
    ASSERT_TRUE(Server.WaitFor([](const std::string& r) { return r == "\x80\x92\xe9?\r\n"; }, 5s));
}

TEST_F(MainWindowTest, ATickLeavesTheFocusAloneWhileAMenuIsOpen) {
    ASSERT_TRUE(Until([&] { return Window->EditInput()->hasFocus(); }));
    Timer1(*Window).stop();
    Window->MemoOutput()->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), Window->MemoOutput());
    QMenu* file = Window->menuBar()->actions()[0]->menu();
    file->popup(Window->mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(Until([&] { return QApplication::activePopupWidget() == file; }));
    Window->Timer1Timer();
    EXPECT_EQ(QApplication::focusWidget(), Window->MemoOutput());
    file->close();
    ASSERT_TRUE(Until([&] { return QApplication::activePopupWidget() == nullptr; }));
    Window->Timer1Timer();
    EXPECT_TRUE(Window->EditInput()->hasFocus());
}

// A tap of Alt gives the menu bar the keyboard, to walk the menu with the arrow keys: the ticks
// leave it there, and the typed line comes back as it was, not selected for the next key to
// replace.
TEST_F(MainWindowTest, ATapOfAltLeavesTheMenuBarTheKeyboardAndTheTypedLineAlone) {
    ASSERT_TRUE(Until([&] { return Window->EditInput()->hasFocus(); }));
    QTest::keyClicks(Window->EditInput(), "look");
    QTest::keyClick(Window->EditInput(), Qt::Key_Alt);
    ASSERT_TRUE(Until([&] { return Window->menuBar()->hasFocus(); }));
    QSignalSpy ticks(&Timer1(*Window), &QTimer::timeout);
    ASSERT_TRUE(Until([&] { return ticks.count() >= 3; }));
    EXPECT_TRUE(Window->menuBar()->hasFocus());
    QTest::keyClick(Window->menuBar(), Qt::Key_Escape);
    ASSERT_TRUE(Until([&] { return Window->EditInput()->hasFocus(); }));
    EXPECT_FALSE(Window->EditInput()->hasSelectedText());
    QTest::keyClicks(Window->EditInput(), " north");
    QTest::keyClick(Window->EditInput(), Qt::Key_Return);
    ASSERT_TRUE(Server.WaitFor([](const std::string& r) { return r == "look north\r\n"; }, 5s));
}

// A drag whose release the pane never saw (a box took it) is over: the next tick gives the
// keyboard back.
TEST_F(MainWindowTest, ADragWhoseReleaseWentElsewhereGivesTheKeyboardBack) {
    Server.Send("north gate\r\n");
    ASSERT_TRUE(Until([&] { return Pane().endsWith("north gate\n"); }));
    TMemo* pane = Window->MemoOutput();
    QTest::mousePress(pane, Qt::LeftButton, {}, pane->CharacterRect(6).center());
    QSignalSpy ticks(&Timer1(*Window), &QTimer::timeout);
    ASSERT_TRUE(Until([&] { return ticks.count() >= 2; }));
    ASSERT_TRUE(pane->hasFocus()); // the drag holds it
    QTest::mouseRelease(Window->Pnl1(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(Until([&] { return Window->EditInput()->hasFocus(); }, 500));
}

TEST(MainWindowStartTest, ARefusedConnectShowsTheBoxAndNeverTheWindow) {
    TTempDir dir;
    TTestTime time;
    TApplication app(QString::fromStdString(dir.Path().string() + "/Quelt.bin"));
    const int deadPort = TGameServer().Port(); // the listener is gone again
    TBoxWatcher box;
    box.Arm();
    TfQuelt window(app, time, "127.0.0.1", deadPort);
    EXPECT_TRUE(window.Closed());
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(box.Seen, 1);
    EXPECT_EQ(box.Text, "Socket Error # 111\r\nConnection refused.");
    EXPECT_EQ(box.Title, "Quelt");
}

struct TitleCase {
    const char* Path;
    const char* Title;
};

TEST(ApplicationTest, TitleComesFromTheExecutableName) {
    for (const TitleCase c : {TitleCase{"/usr/bin/quelt", "quelt"},
                              {"/opt/Q/QUELT", "Quelt"},
                              {"/a.b/MyClient.x.y", "Myclient"},
                              {"quelt", "quelt"},
                              {"/x/.hidden", ""},
                              {"/x/q", "q"},
                              {"/x/ÉCLAIR", "Éclair"}})
        EXPECT_EQ(TApplication::TitleFrom(QString::fromUtf8(c.Path)), QString::fromUtf8(c.Title))
            << c.Path;
}

TEST(ApplicationTest, GuardStopsEveryErrorAndShowsIt) {
    TApplication app(QStringLiteral("/x/quelt"));
    TBoxWatcher box;
    box.Arm();
    app.Guard([] { throw EQueltError("Too many open files"); });
    EXPECT_EQ(box.Text, "Too many open files.");
}

} // namespace

int main(int argc, char** argv) {
    // Offscreen unless a run asks for X11, where the memo draws on the X server. The offscreen
    // screen is as large as the desktop tests' (its own default, 800x600, is smaller than the
    // window's design, which the window would then be fitted into).
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" QUELT_OFFSCREEN_SCREEN);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
