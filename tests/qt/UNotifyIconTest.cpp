#include "UNotifyIcon.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

namespace {

using namespace NotifyIcon;

// Records the callback messages a window receives.
class TRecordingWindow : public QWidget {
public:
    std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> Got;
    bool event(QEvent* e) override {
        if (e->type() == TNotifyIconEvent::EventType()) {
            const auto* n = static_cast<TNotifyIconEvent*>(e);
            Got.emplace_back(n->Message, n->WParam, n->LParam);
            return true;
        }
        return QWidget::event(e);
    }
};

struct TView : INotifyIconView {
    explicit TView(int& alive) : Alive(alive) { ++Alive; }
    ~TView() override { --Alive; }
    int& Alive;
};

class NotifyAreaTest : public ::testing::Test {
protected:
    int Alive = 0;
    TNotifyArea::Deliver Deliver;
    TRecordingWindow Window;
    TNotifyArea Area{[this](const TNotifyIconData&, TNotifyArea::Deliver d) {
        Deliver = std::move(d);
        return std::make_unique<TView>(Alive);
    }};
    TNotifyIconData Data;

    void SetUp() override {
        Data.hWnd = &Window;
        Data.uID = 4000;
        Data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
        Data.uCallbackMessage = 0x13A0;
    }
};

TEST_F(NotifyAreaTest, AddingTwiceOrDeletingWhatIsNotShownChangesNothing) {
    EXPECT_TRUE(Area.Add(Data));
    EXPECT_FALSE(Area.Add(Data));
    EXPECT_EQ(Alive, 1);
    EXPECT_TRUE(Area.Delete(Data));
    EXPECT_FALSE(Area.Delete(Data));
    EXPECT_EQ(Alive, 0);
    EXPECT_FALSE(Area.Shown(Data));
}

TEST_F(NotifyAreaTest, MouseMessagesArePostedToTheWindowAsItsCallbackMessage) {
    ASSERT_TRUE(Area.Add(Data));
    Deliver(WM_LBUTTONDOWN);
    Deliver(WM_LBUTTONUP);
    EXPECT_TRUE(Window.Got.empty()); // posted, not sent from inside the icon's handler
    QApplication::processEvents();
    using T = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>;
    EXPECT_EQ(Window.Got,
              (std::vector<T>{{0x13A0, 4000, WM_LBUTTONDOWN}, {0x13A0, 4000, WM_LBUTTONUP}}));
}

TEST_F(NotifyAreaTest, WithoutTheMessageFlagNothingIsPosted) {
    Data.uFlags = NIF_ICON;
    ASSERT_TRUE(Area.Add(Data));
    Deliver(WM_LBUTTONUP);
    QApplication::processEvents();
    EXPECT_TRUE(Window.Got.empty());
}

TEST(NotifyAreaNoneTest, WithoutANotificationAreaAddFails) {
    TNotifyArea none([](const TNotifyIconData&, TNotifyArea::Deliver) { return nullptr; });
    TNotifyIconData data;
    EXPECT_FALSE(none.Add(data));
    EXPECT_FALSE(none.Shown(data));
}

} // namespace
