#include "triax/shared/zeph_math.h"

#include <array>

#include "clib/com/create.h"
#include "clib/com/variant.h"

namespace {

constexpr DISPID kPolyFitId = 7;

// The server takes an array as a reference to its first element.
VARIANTARG ArrayArgument(std::span<double> values) {
    VARIANTARG argument{};
    argument.vt = VT_BYREF | VT_R8;
    argument.pdblVal = values.data();
    return argument;
}

VARIANTARG LongArgument(size_t value) {
    VARIANTARG argument{};
    argument.vt = VT_I4;
    argument.lVal = static_cast<long>(value);
    return argument;
}

}  // namespace

ZephMath::ZephMath() : server_(com::CreateByProgId(L"KorvexMath.ZephMath")) {}

bool ZephMath::PolyFit(std::vector<double> x, std::vector<double> y,
                       std::span<double> coefficients) const {
    const size_t order = coefficients.size() - 1;
    std::array lastToFirst{LongArgument(order), ArrayArgument(coefficients), ArrayArgument(y),
                           LongArgument(x.size()), ArrayArgument(x)};
    DISPPARAMS parameters{.rgvarg = lastToFirst.data(), .cArgs = lastToFirst.size()};
    com::Variant fitted;
    com::Check(server_->Invoke(kPolyFitId, IID_NULL, LOCALE_INVARIANT, DISPATCH_METHOD, &parameters,
                               fitted.Put(), nullptr, nullptr));
    return com::Variant::Convert(fitted.Get(), VT_BOOL).Get().boolVal != VARIANT_FALSE;
}
