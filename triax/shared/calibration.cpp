#include "triax/shared/calibration.h"

#include "clib/text.h"

namespace {

constexpr char kHystereseKey[] = "Hysterese";
constexpr int kDefaultHysterese = 200;

}  // namespace

double EvalPolynomial(std::span<const double> coefficients, double x) {
    double result = coefficients.back();
    for (size_t k = coefficients.size() - 1; k > 0; --k) result = result * x + coefficients[k - 1];
    return result;
}

Calibration::Calibration(std::string section, const std::vector<std::string>& keyWords)
    : section_(std::move(section)) {
    for (const std::string& keyWord : keyWords) gratings_.push_back({keyWord});
}

GratingPolynomials& Calibration::OfGrating(long grating) {
    if (grating < 1 || grating > std::ssize(gratings_)) com::Raise(E_INVALIDARG);
    return gratings_[static_cast<size_t>(grating - 1)].polynomials;
}

bool Calibration::SetHysterese(int steps) {
    if (steps < 0 || steps > kMaxHysterese) return false;
    hysterese_ = steps;
    return true;
}

template <class Visit>
void Calibration::ForEachCoefficient(Visit visit) {
    for (Grating& grating : gratings_) {
        GratingPolynomials& polynomials = grating.polynomials;
        for (size_t k = 0; k < polynomials.Wave2Steps.size(); ++k) {
            const std::string ending = text::Format("%sCoeff%zu", grating.keyWord.c_str(), k);
            visit("Wave2Steps" + ending, polynomials.Wave2Steps[k]);
            visit("Steps2Wave" + ending, polynomials.Steps2Wave[k]);
            if (k < polynomials.Dispersion.size()) {
                visit("Dispersion" + ending, polynomials.Dispersion[k]);
            }
        }
    }
}

void Calibration::Load(CIniHelper& settings) {
    settings.SetSection(section_);
    ForEachCoefficient(
        [&](const std::string& key, double& value) { value = settings.GetDouble(key, 0.0); });
    if (!SetHysterese(settings.GetInt(kHystereseKey, kDefaultHysterese))) {
        hysterese_ = kDefaultHysterese;
    }
}

void Calibration::Save(CIniHelper& settings) {
    settings.SetSection(section_);
    ForEachCoefficient(
        [&](const std::string& key, double value) { settings.WriteDouble(key, value); });
    settings.WriteInt(kHystereseKey, hysterese_);
}
