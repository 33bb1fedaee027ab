#include <cmath>

#include "clib/double_array.h"
#include "sim/spectra.h"
#include "tests/tools/tools_fixture.h"

namespace {

using Values = std::vector<double>;

class HistogramTest : public ToolsFixture {
protected:
    void Activate(const Values& values, long channels) const {
        CDoubleArray data;
        std::ranges::copy(values, data.Alloc(values.size()).begin());
        const auto spectrum = NewSpectrum("source");
        Call(spectrum, &ISpectrum::put_NumChannels, channels);
        Call(spectrum, &ISpectrum::put_Data, data.ToNumberList());
        Call(tools, &IZephTools::put_CurrentSpectrum, spectrum);
    }

    HRESULT Enter(const std::string& count, int button = IDOK) {
        AnswerInputBox("Histogram\nNumber fo Y intervals:", Stored().value_or("100"), count,
                       button);
        return tools->DoHistogram();
    }

    static std::optional<std::string> Stored() {
        return sim::ReadSetting("Math", "HistogramIntervals");
    }
    static Values Bins() { return sim::SeriesOf("Histogram").at(0); }
    std::string Active() const { return NameOf(Call(tools, &IZephTools::get_CurrentSpectrum)); }
};

TEST_F(HistogramTest, CountsTheValuesIntoEqualIntervals) {
    const struct {
        const char* what;
        Values values;
        long channels;
        Values bins;
    } cases[] = {
        {"the largest value is in the last bin", {0, 1, 2, 3, 4}, 5, {1, 1, 1, 2}},
        {"intervals start at the smallest value", {-1, -10, -7.1, -7, -9}, 5, {3, 1, 1}},
        {"dividing first would put 1 below its edge",
         {0, 1, 49},
         3,
         [] {
             Values bins(49);
             bins[0] = bins[1] = bins[48] = 1;
             return bins;
         }()},
        {"flat", {7, 7, 7}, 3, {3, 0}},
        {"not a number", {0, NAN, 4}, 3, {2, 1}},
        {"infinite", {0, 3, HUGE_VAL}, 3, {3, 0}},
        {"fewer values than channels", {1, 2}, 1024, {1, 1}},
        {"more values than channels", {0, 1, 4}, 2, {2, 0}},
        {"a negative channel count", {0, 1}, -1, {0, 0}},
        {"no values", {}, 1024, {0, 0}},
    };
    const auto histogram = NewSpectrum("Histogram");
    for (const auto& [what, values, channels, bins] : cases) {
        SCOPED_TRACE(what);
        Activate(values, channels);
        EXPECT_EQ(Enter(std::to_string(bins.size())), S_OK);
        EXPECT_EQ(Bins(), bins);
        EXPECT_EQ(Call(histogram, &ISpectrum::get_NumChannels), std::ssize(bins));
        EXPECT_EQ(Active(), "Histogram");
    }
}

TEST_F(HistogramTest, CanCountItself) {
    NewSpectrum("Histogram");
    Activate({0, 1, 2, 3, 4}, 5);
    Enter("4");
    Enter("2");
    EXPECT_THAT(Bins(), ElementsAre(3, 1));
    EXPECT_EQ(sim::LiveObjects("Spectrum") + sim::LiveObjects("NumberList"), 0);
}

TEST_F(HistogramTest, StoresTheCountAsEnteredAndReplacesAnUnusableOne) {
    const std::tuple<const char*, const char*, size_t> cases[] = {
        {"2,9", "2", 2},    {"1", "1", 100},   {"-5", "-5", 100},
        {"many", "0", 100}, {"3e9", "0", 100}, {"1e999", "0", 100},
    };
    NewSpectrum("Histogram");
    Activate({0, 1}, 2);
    test::WriteSettings("Math", {{"HistogramIntervals", "1234567"}});
    for (const auto& [typed, stored, intervals] : cases) {
        EXPECT_EQ(Enter(typed), S_OK) << typed;
        EXPECT_EQ(Stored(), stored) << typed;
        EXPECT_EQ(Bins().size(), intervals) << typed;
    }
}

TEST_F(HistogramTest, ACancelOrAFailureChangesNoSpectrum) {
    EXPECT_EQ(Enter("5", IDCANCEL), S_OK);
    EXPECT_EQ(Stored(), std::nullopt);
    EXPECT_EQ(Enter("5"), E_POINTER) << "nothing is active";
    EXPECT_EQ(Stored(), "5");

    Activate({0, 1}, 2);
    EXPECT_EQ(Enter("5"), E_POINTER) << "there is no target";
    EXPECT_FALSE(Call(tools, &IZephTools::GetSpectrum, "Histogram"));

    NewSpectrum("Histogram");
    sim::StartJournal();
    EXPECT_EQ(Enter("2147483647"), E_OUTOFMEMORY);
    sim::Fail("NumberList.Add", E_OUTOFMEMORY, {.after = 3});
    EXPECT_EQ(Enter("5"), E_OUTOFMEMORY);
    EXPECT_THAT(sim::Calls("Spectrum.put_"), IsEmpty());
    EXPECT_EQ(Active(), "source");
}

}  // namespace
