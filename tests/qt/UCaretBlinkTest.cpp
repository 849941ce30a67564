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
        TCaretBlink caret(50);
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

} // namespace
