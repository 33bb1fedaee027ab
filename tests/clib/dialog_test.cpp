#include "clib/com/instance.h"
#include "clib/ui/shared_panel.h"
#include "tests/clib/resource.h"
#include "tests/support/fixture.h"

namespace {

class Device;

class Form : public ui::Panel<Device> {
public:
    Form() : Panel(IDD_FORM) {}

    double level = 0.1;
    int count = 3;
    double ratio = 0.5;
    bool failsToStart = false;
    bool failsToActivate = false;
    std::map<UINT, LRESULT> answers;  // results for further messages
    std::function<void(Form&)> onApply = [](Form& form) { form.ReadFields(); };

    using Panel::Bound;

private:
    void Exchange(ui::Fields& fields) override {
        fields.Number(IDC_LEVEL, level);
        fields.Number(IDC_COUNT, count, {1, 10});
        fields.Number(IDC_RATIO, ratio, ui::Decimal::PointOrComma);
    }
    void OnInitDialog() override {
        if (failsToStart) com::Raise(E_ABORT);
        UseAccelerators(IDR_FORM_KEYS);
    }
    void OnActivate(bool) override {
        if (failsToActivate) com::Raise(E_ACCESSDENIED);
    }
    void OnClick(int id) override {
        if (id == IDC_FAIL) com::Raise(E_ACCESSDENIED);
        onApply(*this);
    }
    std::optional<LRESULT> OnMessage(UINT message, WPARAM, LPARAM) override {
        const auto answer = answers.find(message);
        return answer != answers.end() ? std::optional(answer->second) : std::nullopt;
    }
};

class DialogTest : public test::Fixture {
protected:
    test::Window Open() {
        EXPECT_TRUE(form.Show());
        return test::Window(form.Window());
    }

    Form form;
};

TEST_F(DialogTest, NoMemberChangesUnlessEveryFieldPasses) {
    const test::Window window = Open();
    EXPECT_EQ(window[IDC_LEVEL].Text(), "0.1");
    // The level takes only a decimal point, the ratio a comma as well.
    const std::tuple<const char*, const char*, const char*, const char*> cases[] = {
        {"2", "4", "1,2,5", "Please enter a number."},
        {"2", "11", "1", "Please enter an integer between 1 and 10."},
        {"2", "4x", "1", "Please enter an integer."},
        {"2", "4294967297", "1", "Please enter an integer."},
        {"", "4", "1", "Please enter a number."},
        {"1e999", "4", "1", "Please enter a number."},
        {"1,5", "4", "1", "Please enter a number."},
        {"1,234", "4", "1", "Please enter a number."},
    };
    for (const auto& [level, count, ratio, message] : cases) {
        window.Type(IDC_LEVEL, level);
        window.Type(IDC_COUNT, count);
        window.Type(IDC_RATIO, ratio);
        user.Expect({message, "clib_tests", MB_ICONEXCLAMATION});
        window.Click(IDC_APPLY);
        EXPECT_EQ(std::tuple(form.level, form.count, form.ratio), std::tuple(0.1, 3, 0.5))
            << level << " " << count << " " << ratio;
    }
    EXPECT_EQ(GetFocus(), window[IDC_LEVEL].Window());

    window.Type(IDC_LEVEL, " -2.5 ");
    window.Type(IDC_RATIO, " -1,25 ");
    window.Click(IDC_APPLY);
    EXPECT_EQ(std::tuple(form.level, form.count, form.ratio), std::tuple(-2.5, 4, -1.25));
}

TEST_F(DialogTest, KeysWorkUnderAPlainMessageLoop) {
    int applied = 0;
    form.onApply = [&](Form&) { ++applied; };
    const test::Window window = Open();
    window.Press(VK_TAB);
    EXPECT_EQ(GetFocus(), window[IDC_COUNT].Window());
    window.Press(VK_RETURN);
    EXPECT_EQ(applied, 1);
    window.Press(VK_RIGHT, VK_MENU);
    EXPECT_EQ(applied, 2);

    window[IDC_APPLY].Enable(false);
    window.Press(VK_RIGHT, VK_MENU);
    EXPECT_EQ(applied, 2);
    window.Press(VK_ESCAPE);
    EXPECT_FALSE(window.Exists());
}

TEST_F(DialogTest, TheSenderOfAMessageGetsTheHandlersResult) {
    const test::Window window = Open();
    // The platform takes some of these results from the window, the others from the procedure.
    const UINT messages[] = {WM_APP,         WM_CTLCOLOREDIT, WM_CTLCOLORSTATIC, WM_CTLCOLORDLG,
                             WM_COMPAREITEM, WM_VKEYTOITEM,   WM_CHARTOITEM,     WM_QUERYDRAGICON};
    for (LRESULT answer = 0x5A00; const UINT message : messages) {
        form.answers[message] = ++answer;
        EXPECT_EQ(SendMessageA(window.Handle(), message, 0, 0), answer) << std::hex << message;
    }
}

TEST_F(DialogTest, AFailingHandlerIsShownOnceAndTheDialogGoesOn) {
    const test::Window window = Open();
    // The box deactivates and reactivates the dialog, which fails as well.
    form.onApply = [](Form& self) {
        self.failsToActivate = true;
        com::Raise(E_ACCESSDENIED);
    };
    user.Expect({com::Describe(E_ACCESSDENIED), "clib_tests", MB_ICONERROR});
    window.Click(IDC_APPLY);
    test::Pump();
    EXPECT_TRUE(window.IsVisible());
}

TEST_F(DialogTest, AFailedStartReachesTheCallerAndLeavesNoWindow) {
    form.failsToStart = true;
    EXPECT_EQ(test::FailureOf([&] { form.Show(); }), E_ABORT);
    EXPECT_EQ(test::FailureOf([&] { form.DoModal(); }), E_ABORT);
    EXPECT_FALSE(test::Window("Form").Exists());
}

TEST_F(DialogTest, AModalDialogEndsWithOkOnlyWhenItsFieldsPass) {
    user.ExpectDialog("Form", [&](const test::Window& window) {
        window.Type(IDC_COUNT, "0");
        user.Expect(
            {"Please enter an integer between 1 and 10.", "clib_tests", MB_ICONEXCLAMATION});
        window.Click(IDOK);
        window.Type(IDC_COUNT, "10");
        window.Click(IDOK);
    });
    EXPECT_TRUE(form.DoModal());
    user.ExpectDialog("Form", [](const test::Window& window) {
        window.Type(IDC_COUNT, "5");
        window.Close();
    });
    EXPECT_FALSE(form.DoModal());
    EXPECT_EQ(form.count, 10);
}

std::vector<std::string> events;
ui::SharedPanel<Device> DevicePanel([] { events.push_back("deleted"); });

class Device : public IUnknown {
public:
    explicit Device(std::string name) : name_(std::move(name)) {}
    ~Device() { events.push_back(name_ + " gone"); }

    IUnknown* FindInterface(REFIID) { return nullptr; }
    test::Window Show() { return test::Window(panel_.Show<DeviceForm>()); }

private:
    struct DeviceForm : Form {
        DeviceForm() {
            onApply = [](Form& self) {
                Device& device = self.Bound();
                if (device.name_ == "asking") ui::Ask(self.Window(), "Sure?", "Form");
                events.push_back(device.name_);
            };
        }
    };

    std::string name_;
    ui::PanelUser<Device> panel_{DevicePanel, *this};
};

TEST_F(DialogTest, ASharedPanelFollowsItsObjectsAndGoesWithTheLast) {
    com::Make<Device>("never shown");
    auto first = com::Make<Device>("first");
    auto second = com::Make<Device>("second");
    first->Show().Close();
    const test::Window window = first->Show();
    EXPECT_EQ(second->Show().Handle(), window.Handle());
    window.Click(IDC_APPLY);
    second.Reset();
    window.Click(IDC_APPLY);
    first.Reset();
    EXPECT_FALSE(window.Exists());
    EXPECT_THAT(events, ElementsAre("never shown gone", "second", "second gone", "first",
                                    "first gone", "deleted"));
}

TEST_F(DialogTest, AnObjectReleasedInMidHandlerLastsUntilTheHandlerHasReturned) {
    auto device = com::Make<Device>("asking");
    const test::Window window = device->Show();
    user.Expect({"Sure?", "Form", MB_YESNO | MB_ICONQUESTION, IDYES}, [&] { device.Reset(); });
    window.Click(IDC_APPLY);
    EXPECT_THAT(events, ElementsAre("asking", "asking gone", "deleted"));
    EXPECT_FALSE(window.Exists());
}

}  // namespace
