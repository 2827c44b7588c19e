#pragma once
// The load handshake: the host far-calls image offset 0 once with its LoadRecord.
//
//   LoadRecord  +0 interfaceCode (written, 13)   +2 entryTable far pointer (written)
//               +6 hostSignature (read)          +8 colorCount (written for 0xA55A, 0xA55B)
#include <cstdint>

#include "platform/far_ptr.h"

namespace gm720 {

inline constexpr uint16_t kSignatureQuiet = 0xA55A;  // a host that wants no notice printed
inline constexpr uint16_t kSignatureLoud = 0xA55B;

// Returns the resident size in paragraphs.
uint16_t DriverInit(FarPtr record);

}  // namespace gm720
