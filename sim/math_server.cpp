// The stand-in for the outside math server.
#include <algorithm>
#include <cmath>
#include <set>
#include <span>
#include <valarray>
#include <vector>

#include "sim/classes.h"
#include "sim/stand_in.h"

namespace sim {
namespace {

using Vector = std::valarray<long double>;

Vector Widened(std::span<const double> values) {
    Vector result(values.size());
    std::ranges::copy(values, std::begin(result));
    return result;
}

bool AreFinite(std::span<const double> values) {
    return std::ranges::all_of(values, [](double value) { return std::isfinite(value); });
}

struct Polynomial {
    Vector atPoints;
    Vector coefficients;
};

// Least squares over polynomials that are orthogonal on the points. The normal equations would lose
// most of their digits to a cubic over positions in the tens of thousands.
Vector FitPolynomial(const Vector& x, Vector residual, size_t terms) {
    Vector result(0.0L, terms);
    std::vector<Polynomial> basis;
    Polynomial next{Vector(1.0L, x.size()), result};
    next.coefficients[0] = 1.0L;
    while (basis.size() < terms) {
        for (const Polynomial& earlier : basis) {
            const long double share = (next.atPoints * earlier.atPoints).sum();
            next.atPoints -= share * earlier.atPoints;
            next.coefficients -= share * earlier.coefficients;
        }
        const long double length = std::sqrt((next.atPoints * next.atPoints).sum());
        next.atPoints /= length;
        next.coefficients /= length;
        basis.push_back(next);

        const long double weight = (residual * next.atPoints).sum();
        residual -= weight * next.atPoints;
        result += weight * next.coefficients;

        next.atPoints *= x;
        next.coefficients = next.coefficients.shift(-1);
    }
    return result;
}

bool Fit(std::span<const double> x, std::span<const double> y, std::span<double> coefficients) {
    if (!AreFinite(x) || !AreFinite(y)) return false;
    if (std::set(x.begin(), x.end()).size() < coefficients.size()) return false;
    const Vector fitted = FitPolynomial(Widened(x), Widened(y), coefficients.size());
    std::ranges::transform(std::begin(fitted), std::end(fitted), coefficients.begin(),
                           [](long double value) { return static_cast<double>(value); });
    return AreFinite(coefficients);
}

class CZephMath : public StandIn<IZephMath> {
public:
    CZephMath() : StandIn("ZephMath") {}

    STDMETHODIMP PolyFit(double* x, long count, double* y, double* coefficients, long order,
                         VARIANT_BOOL* ok) override {
        const auto fit = [&] {
            return AsVariantBool(
                order >= 0 && count > order &&
                Fit({x, x + count}, {y, y + count}, {coefficients, coefficients + order + 1}));
        };
        return Answer("PolyFit", ok, fit, count, order);
    }
};

}  // namespace

com::ClassEntry MathServerClass() {
    return com::Row<CZephMath, MathServer>(
        {.name = "ZephMath", .progId = "KorvexMath.ZephMath", .threadingModel = "Both"});
}

}  // namespace sim
