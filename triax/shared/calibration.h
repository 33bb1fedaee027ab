// What turns motor steps into wavelengths, and how the settings keep it.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "clib/ini_helper.h"

// Coefficient k multiplies x to the power k.
using Quadratic = std::array<double, 3>;
using Cubic = std::array<double, 4>;

double EvalPolynomial(std::span<const double> coefficients, double x);

// The wavelengths are those at the detector's reference channel, in nm.
struct GratingPolynomials {
    Cubic Wave2Steps{};
    Cubic Steps2Wave{};
    Quadratic Dispersion{};  // nm per channel, of the position
};

class Calibration {
public:
    static constexpr int kMaxHysterese = 800;

    // Each grating is given by the word that tells its keys from those of the others.
    Calibration(std::string section, const std::vector<std::string>& keyWords);

    // Gratings count from 1. Raises for one that the drive does not have.
    GratingPolynomials& OfGrating(long grating);

    // The backlash of the gear, in steps.
    int Hysterese() const { return hysterese_; }
    bool SetHysterese(int steps);

    void Load(CIniHelper& settings);
    void Save(CIniHelper& settings);

private:
    struct Grating {
        std::string keyWord;
        GratingPolynomials polynomials;
    };

    template <class Visit>
    void ForEachCoefficient(Visit visit);

    std::string section_;
    std::vector<Grating> gratings_;
    int hysterese_ = 0;
};
