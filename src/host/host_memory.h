#pragma once
// The harness's own DOS block, allocated before the image block: the LoadRecord at its
// start, then the data of the running call (strings, point lists, bitmaps, out cells), each
// item on a 16-byte boundary. Every call lays its items afresh from kCallDataOffset, so one
// segment addresses them all.
#include <cstddef>
#include <cstdint>

namespace gm720::host {

inline constexpr uint16_t kLoadRecordOffset = 0x0000;
inline constexpr uint16_t kLoadRecordBytes = 10;
inline constexpr uint16_t kCallDataOffset = 0x0010;
inline constexpr size_t kMaxCallData = 0x10000 - kCallDataOffset;
inline constexpr uint16_t kHostBlockParagraphs = 0x100;   // grown only for a call with more data
inline constexpr uint16_t kImageBlockParagraphs = 0x600;  // more than the resident size, so a shrink shows

constexpr size_t AlignedItemBytes(size_t bytes) { return (bytes + 15) & ~size_t{15}; }

}  // namespace gm720::host
