#include "idl/KorvexSpectrograph.h"
#include "idl/Outside.h"
#include "sim/front_end.h"
#include "tests/support/fixture.h"

namespace {

using I = IZephSpectrograph;
using test::FailureOf;

class ZephSpectrographTest : public test::Fixture {
protected:
    static com::Ptr<I> Create() { return com::Create<ZephSpectrograph, I>(); }

    com::Ptr<ISpectraWorkspace> workspace = com::Create<SpectraWorkspace, ISpectraWorkspace>();
    com::Ptr<ISpectrum> spectrum = Call(workspace, &ISpectraWorkspace::CreateSpectrum, "Record");
};

TEST_F(ZephSpectrographTest, HandsTheWorkToAFrontEndOfItsOwn) {
    auto control = Create();
    sim::SetSignalLevel([](double exposureTime) { return 2 * exposureTime; });
    EXPECT_EQ(Call(control, &I::Init), VARIANT_TRUE);
    EXPECT_EQ(Call(control, &I::Scan, spectrum, 3, 10.0), 1);
    EXPECT_EQ(Call(spectrum, &ISpectrum::get_DataMax), 20.0);
    EXPECT_EQ(Call(control, &I::ScanSignalLevel, 7.5), 15.0);
    Call(control, &I::DummyReadout);

    // What is no spectrum still reaches the front end, which then declines.
    EXPECT_EQ(Call(control, &I::Scan, com::Ptr<IDispatch>(), 1, 1.0), 0);
    EXPECT_EQ(Call(control, &I::Scan, workspace, 2, 2.0), 0);
    EXPECT_THAT(sim::Calls("DetectorFrontEnd."),
                ElementsAre("Create()", "Init()", "Scan(3, 10)", "ScanSignalLevel(7.5)",
                            "DummyReadout()", "Scan(1, 1)", "Scan(2, 2)"));

    sim::Refuse("DetectorFrontEnd.Init");
    EXPECT_EQ(Call(control, &I::Init), VARIANT_FALSE);
    sim::Fail("DetectorFrontEnd.DummyReadout", E_ABORT);
    EXPECT_EQ(control->DummyReadout(), E_ABORT);

    control.Reset();
    EXPECT_EQ(sim::LiveObjects("DetectorFrontEnd"), 0);
}

TEST_F(ZephSpectrographTest, GivesOnlyItsFixedAnswersWithoutAFrontEnd) {
    sim::Fail("DetectorFrontEnd.Create", E_ACCESSDENIED);
    EXPECT_EQ(FailureOf(Create), E_ACCESSDENIED);

    sim::Fail("DetectorFrontEnd.Create", E_NOINTERFACE);
    const auto control = Create();
    EXPECT_EQ(FailureOf([&] { Call(control, &I::Init); }), E_POINTER);
    EXPECT_EQ(FailureOf([&] { Call(control, &I::Scan, spectrum, 1, 1.0); }), E_POINTER);

    Call(control, &I::put_Wavelength, 500.0);
    Call(control, &I::put_Grating, 2);
    EXPECT_EQ(Call(control, &I::get_Wavelength), -1.0);
    EXPECT_EQ(Call(control, &I::get_Grating), -1);
    EXPECT_EQ(Call(control, &I::get_Dispersion), 0.0);
    for (const auto method :
         {&I::ShowSpectrograph, &I::ScanWithLastParameters, &I::ShowWavelengthInfo}) {
        Call(control, method);
    }
}

}  // namespace
