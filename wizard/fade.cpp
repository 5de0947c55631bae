#include "wizard/fade.h"

namespace {

// The product of the step and the per-step increase, mod 256; unsigned so that no step overflows.
std::uint8_t ByteProduct(std::uint32_t perStep, std::int32_t fadeStep)
{
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(fadeStep) * perStep);
}

} // namespace

std::uint8_t FadeAlpha(FadeFormula formula, std::int32_t fadeStep)
{
    switch (formula) {
    case FadeFormula::MainIn: return ByteProduct(15, fadeStep);
    case FadeFormula::MainOut: return static_cast<std::uint8_t>(255 - ByteProduct(15, fadeStep));
    case FadeFormula::FinishIn: return ByteProduct(9, fadeStep);
    case FadeFormula::FinishOut: return static_cast<std::uint8_t>(153 - ByteProduct(9, fadeStep));
    }
    return 0;
}

FadeTick FadeTickAt(FadeFormula formula, std::int32_t fadeStep)
{
    std::int32_t next = fadeStep + 1;
    return {FadeAlpha(formula, fadeStep), next, next > kLastFadeStep};
}
