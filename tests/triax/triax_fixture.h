#pragma once

#include "idl/KorvexPort.h"
#include "idl/KorvexTriax.h"
#include "tests/triax/drive_fixture.h"
#include "triax/resource.h"

namespace test {

// In the place of ZephPort. It reports every switching as failed, which the drive has to ignore.
class NotingPort : public com::Object<IZephPort> {
public:
    explicit NotingPort(std::function<void(long value)> onBitTen) : onBitTen_(onBitTen) {}

    STDMETHODIMP put_Bit(int bit, long value) override {
        EXPECT_EQ(bit, 10);
        onBitTen_(value);
        return E_FAIL;
    }
    STDMETHODIMP Init(long*) override { return E_NOTIMPL; }
    STDMETHODIMP Test(BSTR, long*) override { return E_NOTIMPL; }
    STDMETHODIMP Dispatch(BSTR, long*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Bit(int, long*) override { return E_NOTIMPL; }
    STDMETHODIMP ShowPortControl() override { return E_NOTIMPL; }
    STDMETHODIMP get_Shutter(long*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Shutter(long) override { return E_NOTIMPL; }
    STDMETHODIMP get_HGLamp(long*) override { return E_NOTIMPL; }
    STDMETHODIMP put_HGLamp(long) override { return E_NOTIMPL; }
    STDMETHODIMP ShutterOnOff() override { return E_NOTIMPL; }
    STDMETHODIMP HGLampOnOff() override { return E_NOTIMPL; }
    STDMETHODIMP SetIndivBit(int, long) override { return E_NOTIMPL; }

private:
    std::function<void(long value)> onBitTen_;
};

// A Triax whose sensor follows a script and whose motion is written down.
class TriaxFixture : public DriveFixture {
protected:
    // What the sensor reads in a search that meets the reference at once.
    static inline const std::string kReferenceFound = "101";

    static com::Ptr<IZephTriax> NewTriax() { return com::Create<ZephTriax, IZephTriax>(); }

    // As after an earlier run of the host.
    static void KeepPosition(int grating, long position = 0) {
        sim::SetMotor(1, {.position = position, .checkValueA = 7, .checkValueB = 7});
        WriteSettings("Triax", {{"LastGrating", std::to_string(grating)}});
    }

    // One character for each coming look at the sensor, '1' for active; inactive after the last.
    static void ScriptSensor(std::string readings) {
        sim::Motor motor = sim::GetMotor(1);
        motor.endSwitch = [readings, next = size_t{0}](long) mutable {
            return next < readings.size() && readings[next++] == '1';
        };
        sim::SetMotor(1, motor);
    }

    // Since the last call: "on" and "off" for the port bit, a number for a move, with "~" when it
    // takes up the backlash, and "?" for a look at the sensor.
    std::string TakeMotion() {
        NoteStepperCalls();
        return std::exchange(motion_, "");
    }

private:
    void NoteStepperCalls() {
        const Texts calls = sim::Calls("StepperServer.");
        for (; noted_ < calls.size(); ++noted_) {
            const std::string& call = calls[noted_];
            const int steps = number::LeadingInt(call.substr(call.find(',') + 1));
            if (call.starts_with("MoveRelative(1,")) motion_ += text::Format("%+d ", steps);
            if (call.starts_with("MoveWithBacklash(1,")) motion_ += text::Format("~%+d ", steps);
            if (call == "GetMotorState(1)") motion_ += "? ";
        }
    }
    void NoteBit(long value) {
        NoteStepperCalls();
        motion_ += value != 0 ? "on " : "off ";
    }

    std::string motion_;
    size_t noted_ = 0;
    SubstituteClass portClass_{__uuidof(ZephPort), [this] {
                                   return com::Make<NotingPort>([this](long on) { NoteBit(on); });
                               }};
};

}  // namespace test
