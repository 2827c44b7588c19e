#pragma once
// The first bytes of the load image, at fixed offsets the host relies on:
//
//   0x0000  near jump to DriverInit
//   0x0003  far pointer to the driver's name (segment fixed up at load time)
//   0x0007  sign-on notice, 80 bytes: 77 characters, CR, LF, "$"
//   0x0057  ten far-return stubs, removing 0, 2, ..., 18 argument bytes
//   0x0073  EntryTable: 52 entry offsets, slot 0 first
#include <cstdint>

namespace gm720 {

inline constexpr uint16_t kNamePointerOffset = 0x0003;
inline constexpr uint16_t kNoticeOffset = 0x0007;
inline constexpr uint16_t kStubsOffset = 0x0057;
inline constexpr uint16_t kEntryTableOffset = 0x0073;
inline constexpr uint16_t kCodeOffset = 0x00DB;
inline constexpr int kEntryCount = 52;

inline constexpr uint16_t kInterfaceCode = 13;

// Resident paragraphs of the image laid out as the host expects: data area on paragraph
// 0x364, 0x16A0 bytes of it (0x16A paragraphs), and two paragraphs to spare.
inline constexpr uint16_t kStandardResidentParagraphs = 0x364 + 0x16A + 2;
static_assert(kStandardResidentParagraphs == 0x4D0);

inline constexpr char SignOnNotice[81] =
    "gm720 driver for the Graphics Master adapter: 720x400, 4 colours, interlaced.\r\n$";
static_assert(sizeof SignOnNotice - 1 == 80 && SignOnNotice[77] == '\r');

// 0xCB (far return), then 0xCA n (far return removing n bytes) for n = 2, 4, ..., 18.
struct StubBytes {
  uint8_t bytes[28];
};

constexpr StubBytes BuildFarReturnStubs() {
  StubBytes s{};
  s.bytes[0] = 0xCB;
  for (int i = 1; i < 10; ++i) {
    s.bytes[3 * i - 2] = 0xCA;
    s.bytes[3 * i - 1] = static_cast<uint8_t>(2 * i);
    s.bytes[3 * i] = 0x00;
  }
  return s;
}

inline constexpr StubBytes FarReturnStubs = BuildFarReturnStubs();

}  // namespace gm720
