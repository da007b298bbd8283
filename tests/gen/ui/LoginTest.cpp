#include <gtest/gtest.h>

#include "platform/win/Input.h"
#include "platform/win/Testing.h"
#include "vlkGen/kefUserInteraction.h"

namespace {

using namespace vlkGen;
using namespace platform::win;

class LoginTest : public ::testing::Test {
protected:
    void SetUp() override { platform::win::testing::ResetWindowSystem(); }
    void TearDown() override { platform::win::testing::ResetWindowSystem(); }
};

TEST_F(LoginTest, KeyPressedAnswersOnlyWhileTheKeyIsDown) {
    kefUserInteraction ui;
    EXPECT_FALSE(ui.KeyPressed(VK_SHIFT));
    PostKeyInput(VK_SHIFT, true);
    EXPECT_TRUE(ui.KeyPressed(VK_SHIFT));
    EXPECT_FALSE(ui.KeyPressed(VK_CONTROL)) << "another key";
    PostKeyInput(VK_SHIFT, false);
    EXPECT_FALSE(ui.KeyPressed(VK_SHIFT));

    // A lock key that is on but not held is not pressed.
    PostKeyInput(VK_CAPITAL, true);
    PostKeyInput(VK_CAPITAL, false);
    ASSERT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
    EXPECT_FALSE(ui.KeyPressed(VK_CAPITAL));
    for (Long outside : {Long(-1), Long(256)}) EXPECT_FALSE(ui.KeyPressed(outside)) << outside;
}

}  // namespace
