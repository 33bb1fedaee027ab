#include "joystick/bar.h"

#include "tests/joystick/painted_area.h"
#include "tests/support/fixture.h"

namespace {

constexpr COLORREF kDarkBlue = 0x800000;

// The control's inner area reaches from 5,5 to 105,25.
class BarTest : public test::Fixture {
protected:
    BarTest() { bar.Attach(control.get()); }

    std::string Filled(COLORREF color = kDarkBlue) { return PaintedArea(control.get(), color); }

    com::OwnedWindow control{CreateWindowExA(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 110, 30,
                                             nullptr, nullptr, nullptr, nullptr)};
    CBar bar;
};

TEST_F(BarTest, FillsTheValuesShareOfTheRange) {
    bar.SetPos(16384);
    EXPECT_EQ(Filled(), "5,5 30,25");

    const struct {
        int from, to, value;
        const char* filled;
    } cases[] = {
        {0, 100, 50, "5,5 55,25"}, {0, 100, INT_MAX, "5,5 105,25"},
        {10, 100, INT_MIN, ""},    {100, 50, 60, "5,5 85,25"},
        {100, 50, 120, ""},        {100, 50, 10, "5,5 105,25"},
        {-1, 10, 75, "5,5 55,25"},  // the range before stays
        {10, 10, 10, ""},          {0, INT_MAX, INT_MAX - 1, "5,5 104,25"},
    };
    for (const auto& [from, to, value, filled] : cases) {
        bar.SetRange(from, to);
        bar.SetPos(value);
        EXPECT_EQ(Filled(), filled) << value << " in " << from << ".." << to;
        EXPECT_FALSE(GetUpdateRect(control.get(), nullptr, FALSE));
    }

    bar.SetRange(0, 10);
    EXPECT_EQ(Filled(), "5,5 105,25") << "the old position must not spill into the margin";
}

TEST_F(BarTest, GrowsFromTheChosenEdgeInTheChosenColour) {
    constexpr COLORREF kRed = 0x0000F0;
    bar.SetColor(kRed);
    bar.SetRange(0, 4);
    bar.SetPos(1);
    unsigned direction = 0;
    for (const char* filled : {"5,20 105,25", "5,5 105,10", "5,5 30,25", "80,5 105,25"}) {
        EXPECT_TRUE(bar.SetDirection(direction++));
        EXPECT_EQ(Filled(kRed), filled);
    }
    EXPECT_FALSE(bar.SetDirection(direction));
    EXPECT_EQ(Filled(kRed), "80,5 105,25");
    EXPECT_EQ(Filled(GetSysColor(COLOR_BTNFACE)), "5,5 80,25");
}

}  // namespace
