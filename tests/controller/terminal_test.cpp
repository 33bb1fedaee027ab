#include <richedit.h>

#include "controller/resource.h"
#include "tests/support/link_fixture.h"

namespace {

constexpr UINT_PTR kPollTimer = 1;

class TerminalTest : public test::LinkFixture {
protected:
    static test::Window Open(const com::Ptr<IController>& through) {
        Call(through, &IController::ShowTerminalControl);
        return test::Window("Terminal");
    }

    std::string Pane() const { return terminal[IDC_REPLY_PANE].Text(); }

    std::pair<std::string, long> Font() const {
        CHARFORMATA format{.cbSize = sizeof format};
        terminal[IDC_REPLY_PANE].Send(EM_GETCHARFORMAT, SCF_SELECTION, &format);
        return {format.szFaceName, format.yHeight / 20};
    }

    test::Window terminal = Open(link);
};

TEST_F(TerminalTest, SendsTheCommandAndShowsItsReply) {
    box.ExpectBytes({{"xyz\r\r", "xyz\r\rone\rtwo\r"}, {"again\r", "again\r"}});
    EXPECT_EQ(GetFocus(), terminal[IDC_COMMAND_LINE].Window());
    terminal.Type(IDC_COMMAND_LINE, "xyz");
    terminal.Press(VK_RETURN);
    EXPECT_EQ(Pane(), "one\r\ntwo\r\n");
    EXPECT_EQ(terminal[IDC_COMMAND_LINE].Text(), "");
    terminal.Press(VK_TAB);
    EXPECT_EQ(GetFocus(), terminal[IDC_SEND].Window());

    terminal.Click(IDC_KEEP_COMMAND);
    terminal.Click(IDC_NO_EXTRA_CR);
    terminal.Type(IDC_COMMAND_LINE, "again");
    terminal.Click(IDC_SEND);
    EXPECT_EQ(Pane(), "");
    EXPECT_EQ(terminal[IDC_COMMAND_LINE].Text(), "again");

    terminal.Close();
    EXPECT_FALSE(terminal.Exists());
    EXPECT_TRUE(Open(link)[IDC_KEEP_COMMAND].IsChecked());
}

TEST_F(TerminalTest, CollectsLinesOnlyWhileItIsActive) {
    box.Say("news\r");
    EXPECT_TRUE(test::WaitUntil([&] { return Pane() == "news\r\n"; }));
    terminal.Tick(kPollTimer);
    EXPECT_EQ(Pane(), "news\r\n");
    EXPECT_EQ(Font(), std::pair(std::string("Courier New"), 10L));
    terminal.Click(IDC_LARGER_FONT);
    EXPECT_EQ(Font().second, 20);
    terminal.Click(IDC_CLEAR_QUEUE);
    EXPECT_EQ(Pane(), "\r\n");

    terminal.Activate(false);
    EXPECT_FALSE(KillTimer(terminal.Handle(), kPollTimer));
    terminal.Activate(true);
    EXPECT_TRUE(KillTimer(terminal.Handle(), kPollTimer));
}

TEST_F(TerminalTest, GoesWithTheLastObjectAfterWhichTheLinkStartsUpAnew) {
    auto other = com::Create<Controller, IController>();
    link.Reset();
    box.ExpectBytes({{"\r\r", "\r\r"}});
    terminal.Click(IDC_SEND);
    other.Reset();
    EXPECT_FALSE(terminal.Exists());

    box.ExpectStartUp();
    link = com::Create<Controller, IController>();
}

}  // namespace
