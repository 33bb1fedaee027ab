#include "clib/ini_helper.h"

#include "tests/support/fixture.h"

namespace {

using IniHelperTest = test::Fixture;

TEST_F(IniHelperTest, TypedReadsTakeTheDefaultOnlyForEmptyOrAbsentValues) {
    CIniHelper ini("A");
    const std::tuple<const char*, int, double, bool> cases[] = {
        {"12abc", 12, 12.0, true}, {"abc", 0, 0.0, false},      {"tRUE", 0, 0.0, true},
        {"FALSE", 0, 0.0, false},  {"-3.5e1", -3, -35.0, true}, {"0", 0, 0.0, false},
    };
    for (const auto& [stored, integer, real, flag] : cases) {
        sim::WriteSetting("a", "K", stored);
        EXPECT_EQ(ini.GetInt("k", 7), integer) << stored;
        EXPECT_EQ(ini.GetDouble("k", 7.5), real) << stored;
        EXPECT_EQ(ini.GetBool("k", !flag), flag) << stored;
    }
    sim::WriteSetting("A", "empty", "");
    for (const char* key : {"empty", "absent"}) {
        EXPECT_EQ(ini.GetInt(key, 7), 7);
        EXPECT_EQ(ini.GetDouble(key, 7.5), 7.5);
        EXPECT_TRUE(ini.GetBool(key, true));
    }
    EXPECT_EQ(ini.GetText("empty", "x"), "");
    EXPECT_EQ(ini.GetText("absent", "x"), "x");
}

TEST_F(IniHelperTest, WritesTheFixedTextForms) {
    CIniHelper ini("A");
    EXPECT_TRUE(ini.WriteInt("i", -5) && ini.WriteDouble("B", "d", 25.0) &&
                ini.WriteBool("b", true));
    EXPECT_EQ(test::ReadHostFile("settings.ini"), "[A]\ni=-5\nb=True\n[B]\nd=2.500000e+01\n");

    sim::Refuse("SettingsStore.WriteValue");
    EXPECT_FALSE(ini.WriteInt("i", 1));
}

TEST_F(IniHelperTest, PutsTheSectionBackAlsoAfterAFailure) {
    CIniHelper ini("B");
    sim::StartJournal();
    ini.GetInt("A", "k", 0);
    EXPECT_THAT(sim::Calls("SettingsStore."),
                ElementsAre("get_Section()", "put_Section(A)", "ReadValue(k)", "put_Section(B)"));

    sim::Fail("SettingsStore.ReadValue", E_ACCESSDENIED);
    sim::Fail("SettingsStore.WriteValue", STG_E_MEDIUMFULL);
    EXPECT_EQ(test::FailureOf([&] { ini.GetInt("A", "k", 0); }), E_ACCESSDENIED);
    EXPECT_EQ(test::FailureOf([&] { ini.WriteInt("A", "k", 0); }), STG_E_MEDIUMFULL);
    EXPECT_EQ(ini.GetSection(), "B");
}

TEST_F(IniHelperTest, CutsAValueToItsBufferAndTellsItsFullLength) {
    test::WriteSettings("A", {{"long", "abcdefgh"}, {"short", "x"}});
    CIniHelper ini("A");
    std::string buffer = "######";
    EXPECT_EQ(ini.GetString("A", "long", buffer.data(), 4, ""), 8);
    EXPECT_EQ(buffer, std::string("abc\0##", 6));
    EXPECT_EQ(ini.GetString("A", "short", buffer.data(), 4, ""), 1);
    EXPECT_EQ(buffer, std::string("x\0\0\0##", 6));
    EXPECT_EQ(ini.GetString("long", buffer, ""), 8);
    EXPECT_EQ(buffer, "abcdefgh");
}

TEST_F(IniHelperTest, AStoreWithoutTheInterfaceFailsAtItsFirstUse) {
    sim::Fail("SettingsStore.Create", E_NOINTERFACE);
    CIniHelper ini;
    EXPECT_EQ(test::FailureOf([&] { ini.GetInt("A", "k", 0); }), E_POINTER);

    sim::Fail("SettingsStore.Create", E_ACCESSDENIED);
    EXPECT_EQ(test::FailureOf([] { CIniHelper(); }), E_ACCESSDENIED);
}

}  // namespace
