#pragma once
// The midpoint circle recurrence (MidpointPasses, a template defined here so that each
// caller's work is inlined into the loop), and the filled disc drawn from it as world row
// pairs.
#include <cstdint>

namespace gm720 {

void FillCircle(int16_t cx, int16_t cy, int16_t r);

}  // namespace gm720
