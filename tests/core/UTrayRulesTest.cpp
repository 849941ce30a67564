// The notification-area decisions over a tray that records what it is asked to do.

#include "UTrayRules.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

class TRecordingTray : public ITray {
public:
    bool Present = true; // the desktop has a notification area
    bool Icon = false, Button = true, Window = true;
    std::vector<std::string> Calls;

    bool AddIcon() override {
        Icon = Icon || Present;
        return Icon;
    }
    void DeleteIcon() override { Icon = false; }
    void DeleteIconAfterClick() override {
        Icon = false;
        Calls.push_back("delete icon after the click");
    }
    bool TaskbarButtonVisible() override { return Button; }
    void HideTaskbarButton() override {
        Button = false;
        Calls.push_back("hide button");
    }
    void ShowTaskbarButton() override {
        Button = true;
        Calls.push_back("show button");
    }
    bool WindowVisible() override { return Window; }
    void HideWindow() override {
        Window = false;
        Calls.push_back("hide window");
    }
    void MinimizeToTaskbar() override { Calls.push_back("minimize to taskbar"); }
    void RestoreWindow(bool taskbarButton) override {
        // As the Windows program's application restores: a window shown already is left as it
        // is, its button too.
        const bool wasHidden = !Window;
        Window = true;
        Button = Button || (taskbarButton && (wasHidden || !RestoreOnlyWhatIsHidden));
        Calls.push_back(taskbarButton ? "restore" : "restore without the button");
        if (DuringRestore)
            DuringRestore();
    }

    bool RestoreOnlyWhatIsHidden = false;
    // What the system does while the window comes back: its first activation, say.
    std::function<void()> DuringRestore;
};

// Where the desktop's window manager ties its minimize to the taskbar, the button stays while
// the window is shown, and goes only while the window is hidden in the icon. Brought back by the
// icon, the window gets its button back as the icon goes after the click, not with the click.
TEST(TrayRulesTest, AButtonThatStaysWhileShownGoesOnlyWithTheWindow) {
    TRecordingTray tray;
    TTrayRules rules(tray, TTaskbarButton::StaysWhileShown);
    rules.Activated();
    EXPECT_TRUE(tray.Icon);
    EXPECT_TRUE(tray.Button);
    rules.Minimized();
    EXPECT_FALSE(tray.Window);
    EXPECT_FALSE(tray.Button);
    tray.Calls.clear();
    EXPECT_TRUE(rules.IconMouse(TIconMouse::LeftUp));
    EXPECT_EQ(tray.Calls, (std::vector<std::string>{"restore without the button",
                                                    "delete icon after the click"}));
    EXPECT_TRUE(tray.Window);
    EXPECT_FALSE(tray.Button);
    rules.IconGoneAfterClick();
    EXPECT_TRUE(tray.Button);
    EXPECT_FALSE(tray.Icon);

    // Hidden again before the icon went, the window keeps no button.
    rules.Minimized();
    rules.IconMouse(TIconMouse::LeftDouble);
    rules.Minimized();
    rules.IconGoneAfterClick();
    EXPECT_FALSE(tray.Button);
}

TEST(TrayRulesTest, TheIconStandsInForTheButtonAndOnlyALeftClickBringsTheWindowBack) {
    TRecordingTray tray;
    TTrayRules rules(tray);
    rules.Activated();
    EXPECT_TRUE(tray.Icon);
    EXPECT_FALSE(tray.Button);
    rules.Minimized();
    EXPECT_FALSE(tray.Window);
    for (const TIconMouse ignored :
         {TIconMouse::Move, TIconMouse::LeftDown, TIconMouse::RightDown, TIconMouse::RightUp,
          TIconMouse::RightDouble, TIconMouse::MiddleDown, TIconMouse::MiddleUp,
          TIconMouse::MiddleDouble})
        EXPECT_FALSE(rules.IconMouse(ignored)) << int(ignored);
    EXPECT_FALSE(tray.Window);
    for (const TIconMouse restore : {TIconMouse::LeftUp, TIconMouse::LeftDouble}) {
        rules.Minimized();
        EXPECT_TRUE(tray.Icon);
        EXPECT_TRUE(rules.IconMouse(restore));
        EXPECT_TRUE(tray.Window && tray.Button) << "the window and its button are back";
        EXPECT_FALSE(tray.Icon);
    }
    rules.Minimized();
    rules.Destroyed();
    EXPECT_FALSE(tray.Icon);
}

TEST(TrayRulesTest, WithoutANotificationAreaTheButtonStaysAndAHiddenStartIsIconic) {
    TRecordingTray tray;
    tray.Present = false;
    TTrayRules rules(tray);
    rules.Activated();
    rules.Minimized();
    EXPECT_TRUE(tray.Button);
    EXPECT_TRUE(tray.Window);
    EXPECT_TRUE(tray.Calls.empty());

    tray.Window = false; // started minimized, never shown
    rules.Minimized();
    EXPECT_EQ(tray.Calls, std::vector<std::string>{"minimize to taskbar"});
}

// The notification area ends (or never takes the icon): whatever the icon stood in for comes
// back, and a later minimize is an ordinary one until an area takes the icon again.
TEST(TrayRulesTest, ALostIconLeavesTheWindowWithinReach) {
    TRecordingTray tray;
    TTrayRules rules(tray);
    rules.Activated();
    rules.Minimized();
    tray.Calls.clear();
    tray.Present = tray.Icon = false;
    rules.IconLost();
    EXPECT_EQ(tray.Calls, (std::vector<std::string>{"show button", "minimize to taskbar"}));

    tray.Window = true; // brought back from the taskbar, and minimized again
    tray.Calls.clear();
    rules.Minimized();
    EXPECT_TRUE(tray.Calls.empty()) << "an ordinary minimize";

    rules.IconLost(); // lost while shown, with the button there: nothing to bring back
    EXPECT_TRUE(tray.Calls.empty());

    tray.Present = true; // a notification area again
    rules.Minimized();
    EXPECT_EQ(tray.Calls, (std::vector<std::string>{"hide window", "hide button"}));
}

// A click on the icon never leaves a shown window with neither its icon nor its taskbar button,
// however the window came to be shown without a button: the first activation during the click
// (a start minimized into the icon hid the button as the window came back), or a click on the
// icon of a window shown already.
TEST(TrayRulesTest, AClickOnTheIconLeavesAShownWindowItsTaskbarButton) {
    const struct {
        const char* Sequence;
        TTaskbarButton Button;
        bool StartedMinimized; // else shown, and activated, before the click
        bool ActivatedDuringRestore;
    } cases[] = {
        {"started minimized, activated as the click restores it", TTaskbarButton::GivesWayToTheIcon,
         true, true},
        {"started minimized, activated after the icon went", TTaskbarButton::GivesWayToTheIcon,
         true, false},
        {"shown, the icon clicked", TTaskbarButton::GivesWayToTheIcon, false, false},
        {"started minimized, the button staying while shown", TTaskbarButton::StaysWhileShown, true,
         true},
        {"shown, the button staying while shown", TTaskbarButton::StaysWhileShown, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Sequence);
        TRecordingTray tray;
        tray.RestoreOnlyWhatIsHidden = true;
        TTrayRules rules(tray, c.Button);
        bool activated = false;
        const auto activate = [&] {
            if (!activated)
                rules.Activated();
            activated = true;
        };
        if (c.StartedMinimized) {
            tray.Window = false;
            rules.Minimized();
            ASSERT_TRUE(tray.Icon);
            ASSERT_FALSE(tray.Button);
        } else {
            activate();
        }
        if (c.ActivatedDuringRestore)
            tray.DuringRestore = activate;
        ASSERT_TRUE(rules.IconMouse(TIconMouse::LeftUp));
        ASSERT_FALSE(tray.Icon);
        rules.IconGoneAfterClick();
        activate();
        EXPECT_TRUE(tray.Window);
        EXPECT_TRUE(tray.Button || tray.Icon) << "neither the button nor the icon";
        // A second click, the window shown: the way back stays.
        if (tray.Icon) {
            rules.IconMouse(TIconMouse::LeftUp);
            rules.IconGoneAfterClick();
        }
        EXPECT_TRUE(tray.Button || tray.Icon) << "neither after a click while shown";
        // Minimized again, the window goes into the icon and its button with it.
        rules.Minimized();
        EXPECT_FALSE(tray.Window);
        EXPECT_TRUE(tray.Icon);
        EXPECT_FALSE(tray.Button);
    }
}

} // namespace
