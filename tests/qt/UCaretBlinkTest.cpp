#include "UCaretBlink.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLineEdit>
#include <QStyleHints>
#include <QTest>

namespace {

TEST(CaretBlinkTest, RestsAfterAQuietSpellAndBlinksAgainAtTheNextKey) {
    QLineEdit input;
    input.show();
    input.setFocus();
    const int desktop = QGuiApplication::styleHints()->cursorFlashTime();
    ASSERT_GT(desktop, 0);
    {
        TCaretBlink caret(50, 50);
        ASSERT_TRUE(QTest::qWaitFor([&] { return caret.Resting(); }, 2000));
        EXPECT_EQ(QGuiApplication::styleHints()->cursorFlashTime(), 0); // shown steadily

        QTest::keyClick(&input, Qt::Key_A);
        EXPECT_FALSE(caret.Resting());
        EXPECT_EQ(QGuiApplication::styleHints()->cursorFlashTime(), desktop);
        EXPECT_EQ(input.text(), "a"); // the key itself still reaches the input

        ASSERT_TRUE(QTest::qWaitFor([&] { return caret.Resting(); }, 2000));
    }
    // Gone, it leaves the desktop's own blinking behind.
    EXPECT_EQ(QGuiApplication::styleHints()->cursorFlashTime(), desktop);
}

TEST(CaretBlinkTest, UntilTheFirstKeyAFocusChangeBlinksOnlyBriefly) {
    QLineEdit input, other;
    input.show();
    other.show();
    TCaretBlink caret(60000, 50);
    ASSERT_TRUE(QTest::qWaitFor([&] { return caret.Resting(); }, 2000));
    other.activateWindow();
    other.setFocus();
    input.activateWindow();
    input.setFocus(); // focus changes alone: the short rest again
    ASSERT_TRUE(QTest::qWaitFor([&] { return caret.Resting(); }, 2000));

    QTest::keyClick(&input, Qt::Key_A); // used: from now on the long rest
    EXPECT_FALSE(caret.Resting());
    QTest::qWait(300);
    EXPECT_FALSE(caret.Resting());
}

} // namespace
