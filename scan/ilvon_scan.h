#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>

#include "clib/progress.h"
#include "clib/ui/shared_panel.h"
#include "idl/KorvexController.h"
#include "idl/Outside.h"
#include "scan/frame.h"
#include "scan/replies.h"

// The diode-array detector behind the controller box. Times are in ms, levels in percent.
// An object whose controller could not be made sends nothing, stores nothing and records nothing.
class CIlvonScan {
public:
    CIlvonScan();

    // These block until the recording is over. When they give false, the spectrum is untouched.
    bool Scan(IDispatch* spectrum, int numScans, double exposureTime);
    bool AutoScan(IDispatch* spectrum, int maxIntegratorCount, double saturationLevel,
                  int numScans);
    bool AutoScanWithLastParameters();

    // 0 when the detector reports none.
    double GetSignalLevel(double exposureTime);

    void SetNumChannels(long count);
    void SetMaxOverrangeChannels(long count);
    void SetGain(long gain);

    void ShowAutoScan();

private:
    // The commands, in ilvon_scan.cpp.
    static std::optional<int> ExposureArgument(double exposureTime);
    std::string Ask(const std::string& command);
    bool SendEchoed(const std::string& command);
    bool Start(const std::string& command);
    void SetBlockLength(int channels);
    bool SetExposure(int exposureTime);
    bool SetIntegratorLimit(int count);
    bool StartScan(int numScans);
    bool StartIntegration(int saturationLevel, int numScans);
    struct IntegratorCount {
        std::optional<int> value;  // nothing when the detector tells none
        bool unknown = false;      // the reply could not be heard whole, or its count came damaged
    };
    IntegratorCount GetIntegratorCount();
    std::optional<DetectorStatus> QueryStatus();

    // The recordings, in recording.cpp.
    struct Recording;
    using Exposure = std::function<bool(const Progress&)>;
    std::optional<Recording> Record(long progressRange, const Exposure& expose);
    bool AwaitIntegrator(const Progress& progress, int maxCount, double saturationLevel);
    bool AwaitEnd(const Progress& progress, Recording& recording);
    std::optional<bool> PollReady();
    bool ReadOut(const Progress& progress, Recording& recording);
    void Fill(const com::Ptr<ISpectrum>& spectrum, const Recording& recording, int numScans,
              double exposureTime);

    // The block transfer, in readout.cpp.
    enum class Transfer { kComplete, kCancelled, kBroken };
    bool ReadChannels(std::span<double> values, const Progress& progress);
    Transfer ReadBlocks(std::span<double> values, size_t blockSize, const Progress& progress);
    std::optional<Bytes> ReadFirstBlock(size_t length);
    std::optional<Bytes> ReadNextBlock(size_t length, const Bytes& previous);

    com::Ptr<IController> controller_;
    com::Ptr<IAuxReadings> auxReadings_;
    ui::PanelUser<CIlvonScan> panel_;
};
