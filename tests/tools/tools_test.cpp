#include <cmath>

#include "tests/tools/tools_fixture.h"

namespace {

class ToolsTest : public ToolsFixture {
protected:
    // The name of the result, after the operator has found one entry selected and chosen another.
    std::string Select(const std::string& found, const std::string& chosen, int button) {
        user.ExpectDialog("Select Spectrum", [&](const test::Window& dialog) {
            EXPECT_EQ(dialog[IDC_MESSAGE].Text(), "Which?");
            EXPECT_EQ(dialog[IDC_SPECTRA].Text(), found);
            listed = dialog.Entries(IDC_SPECTRA);
            if (!chosen.empty()) dialog.Choose(IDC_SPECTRA, chosen);
            dialog.Click(button);
        });
        return NameOf(Call(tools, &IZephTools::ShowSelectSpec, "Which?"));
    }

    std::vector<std::string> listed;
};

TEST_F(ToolsTest, AllObjectsNumberTheirUnnamedSpectraInOneSequence) {
    sim::StartJournal();
    NewSpectrum("");
    NewSpectrum("dark");
    tools = com::Create<ZephTools, IZephTools>();
    test::WriteSettings("DeviceInfo", {{"DefSpecName", "100%s"}});
    test::WriteSettings("Scan", {{"NumChanNew", "512"}});
    EXPECT_EQ(NameOf(NewSpectrum("")), "100%s 2");
    EXPECT_THAT(sim::Calls("SpectraWorkspace.CreateSpectrum"),
                ElementsAre("(new 1)", "(dark)", "(100%s 2)"));
    EXPECT_THAT(sim::Calls("Spectrum.put_NumChannels"), ElementsAre("(1024)", "(1024)", "(512)"));
}

TEST_F(ToolsTest, EverySpectrumHandedOutCarriesExactlyOneReference) {
    const auto expectOnlyReference = [](com::Ptr<IDispatch> spectrum) {
        EXPECT_EQ(NameOf(spectrum), "a");
        EXPECT_EQ(sim::LiveObjects("Spectrum"), 1);
        EXPECT_EQ(spectrum.Detach()->Release(), 0u);
    };
    expectOnlyReference(Call(tools, &IZephTools::GetNewSpectrum, "a"));
    expectOnlyReference(Call(tools, &IZephTools::GetSpectrumByIndex, 0));
    auto found = Call(tools, &IZephTools::GetSpectrum, "a");
    Call(tools, &IZephTools::put_CurrentSpectrum, found);
    expectOnlyReference(std::move(found));
    expectOnlyReference(Call(tools, &IZephTools::get_CurrentSpectrum));
    user.ExpectDialog("Select Spectrum", [](const test::Window& dialog) { dialog.Click(IDOK); });
    expectOnlyReference(Call(tools, &IZephTools::ShowSelectSpec, ""));

    tools.Reset();
    for (const char* name : {"SpectrumCollection", "SpectraWorkspace", "SettingsStore"}) {
        EXPECT_EQ(sim::LiveObjects(name), 0) << name;
    }
}

TEST_F(ToolsTest, ReportsSpectraThatAreNotThere) {
    com::Ptr<IDispatch> result;
    EXPECT_EQ(NameOf(Call(tools, &IZephTools::GetSpectrum, "absent")), "(none)");
    EXPECT_EQ(tools->GetSpectrumByIndex(0, result.Put()), DISP_E_BADINDEX);

    for (const auto& noSpectrum : {com::Ptr<IDispatch>(), com::Ptr<IDispatch>(tools)}) {
        Call(tools, &IZephTools::put_CurrentSpectrum, NewSpectrum("a"));
        Call(tools, &IZephTools::put_CurrentSpectrum, noSpectrum);
        EXPECT_EQ(tools->get_CurrentSpectrum(result.Put()), E_POINTER);
        EXPECT_FALSE(result);
    }

    sim::Refuse("SpectraWorkspace.CreateSpectrum");
    EXPECT_EQ(tools->GetNewSpectrum(nullptr, result.Put()), E_POINTER);
}

TEST_F(ToolsTest, ExistsWithoutAUsableWorkspace) {
    sim::Fail("SpectraWorkspace.Create", E_NOINTERFACE);
    user.Expect({"Construct", "KorvexTools"});
    tools = com::Create<ZephTools, IZephTools>();
    com::Ptr<IDispatch> result;
    EXPECT_EQ(tools->GetSpectrum(nullptr, result.Put()), E_POINTER);
    EXPECT_EQ(tools->ShowSelectSpec(nullptr, result.Put()), E_POINTER);

    sim::Fail("SpectraWorkspace.Create", REGDB_E_CLASSNOTREG);
    EXPECT_EQ(test::FailureOf(com::Create<ZephTools, IZephTools>), REGDB_E_CLASSNOTREG);
}

TEST_F(ToolsTest, TheInputBoxGivesANumber) {
    const std::tuple<const char*, int, double> cases[] = {
        {"3,25", IDOK, 3.25},   {"1,000,5", IDOK, 1.0},    {" -2e3 nm", IDOK, -2000.0},
        {"letters", IDOK, 0.0}, {"7", IDCANCEL, HUGE_VAL},
    };
    for (const auto& [typed, button, value] : cases) {
        AnswerInputBox("Gain?", "0.333333", typed, button);
        EXPECT_EQ(Call(tools, &IZephTools::ShowInputBoxDouble, "Gain?", 1.0 / 3), value) << typed;
    }
}

TEST_F(ToolsTest, TheInputBoxGivesATextAsTypedAndBlocksTheHost) {
    AnswerInputBox("Site?", "Roof", " 1,5 km ");
    EXPECT_EQ(Call(tools, &IZephTools::ShowInputBox, "Site?", "Roof"), " 1,5 km ");
    AnswerInputBox("Site?", "Roof", "Tower", IDCANCEL);
    EXPECT_EQ(Call(tools, &IZephTools::ShowInputBox, "Site?", "Roof"), "");

    const com::OwnedWindow host = MakeHostWindow();
    user.ExpectDialog("Input box", [&](const test::Window& box) {
        EXPECT_FALSE(IsWindowEnabled(host.get()));
        box.Close();
    });
    EXPECT_EQ(Call(tools, &IZephTools::ShowInputBox, "Site?", "Roof"), "");
}

TEST_F(ToolsTest, TheSelectionIsSortedAndOpensAtTheLastChoice) {
    for (const char* name : {"b", "a", "c"}) NewSpectrum(name);
    EXPECT_EQ(Select("a", "b", IDOK), "b");
    EXPECT_THAT(listed, ElementsAre("a", "b", "c"));
    EXPECT_EQ(Select("b", "c", IDCANCEL), "(none)");

    sim::Fail("SpectrumCollection.GetItem", E_ABORT, {.times = 1});
    EXPECT_EQ(test::FailureOf([&] { Select("b", "c", IDOK); }), E_ABORT);
    EXPECT_EQ(Select("b", "", IDOK), "b");
}

TEST_F(ToolsTest, OkWithNothingSelectedGivesNoSpectrum) {
    EXPECT_EQ(Select("", "", IDOK), "(none)");
    NewSpectrum("a");
    EXPECT_EQ(Select("", "", IDOK), "(none)");
}

}  // namespace
