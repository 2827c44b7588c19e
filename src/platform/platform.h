#pragma once
// Everything the driver asks of the PC: far memory, the adapter's video window and ports,
// software interrupts (DOS and the video BIOS) and the interrupt flag. Each build supplies
// the bodies: the hosted build inline over its simulated PC, the real-mode build inline over
// the hardware. Without a build selected the list stays declarations only, which is how the
// core is checked to compile for real mode on its own.
//
// Besides these, the real-mode build provides memcpy and memset, which the compiler may
// call for record copies; the core calls nothing else.
#include <cstdint>

#include "platform/platform_types.h"

#if defined(GM720_PLATFORM_HOSTED) || defined(GM720_PLATFORM_DOS)
#define GM720_PLATFORM_API inline
#else
#define GM720_PLATFORM_API
#endif

namespace gm720::platform {

// Conventional (and text) memory through a far pointer.
GM720_PLATFORM_API uint8_t FarRead8(FarPtr p);
GM720_PLATFORM_API uint16_t FarRead16(FarPtr p);
GM720_PLATFORM_API void FarWrite8(FarPtr p, uint8_t v);
GM720_PLATFORM_API void FarWrite16(FarPtr p, uint16_t v);
GM720_PLATFORM_API void FarFill16(FarPtr p, uint16_t words, uint16_t v);
// `pairs` doublewords of v, each a pair of words: v's low word first.
GM720_PLATFORM_API void FarFill32(FarPtr p, uint16_t pairs, uint32_t v);
// Widens the bounds at p, a signed word and the signed word after it, to take in lo and hi:
// the first is lowered to lo if above it, the second raised to hi if below it.
GM720_PLATFORM_API void FarWiden16(FarPtr p, int16_t lo, int16_t hi);

// Far memory of one segment worked on by a loop: making the view points the real-mode build's
// segment register at the segment once, and each access then takes an offset alone. Offsets
// are even (multiples of four for a pair of words), so nothing crosses the segment's end, and
// no other far access may come between a view's making and its last use.
struct FarView {
  GM720_PLATFORM_API explicit FarView(uint16_t segment);
  // FarRead16 at an even offset.
  GM720_PLATFORM_API uint16_t Read16(uint16_t offset) const;
  // FarWiden16 at offset.
  GM720_PLATFORM_API void Widen16(uint16_t offset, int16_t lo, int16_t hi) const;
  // Widen16 at offset, then at offset + apart with lo and hi moved by `moved`: a point range
  // and its copy elsewhere in the table.
  GM720_PLATFORM_API void Widen16Pair(uint16_t offset, uint16_t apart, int16_t lo, int16_t hi, int16_t moved) const;
  uint16_t segment;
};

// The 64 KB window at A000:0000 onto the bank the BankRegister selects.
GM720_PLATFORM_API uint8_t VideoRead(uint16_t offset);
GM720_PLATFORM_API void VideoWrite(uint16_t offset, uint8_t v);
GM720_PLATFORM_API void VideoFill(uint16_t offset, uint16_t count, uint8_t v);
// One byte combined with `bits` in place: what VideoRead and VideoWrite do around an OR or XOR.
GM720_PLATFORM_API void VideoOr8(uint16_t offset, uint8_t bits);
GM720_PLATFORM_API void VideoXor8(uint16_t offset, uint8_t bits);
GM720_PLATFORM_API void VideoOrRun(uint16_t offset, uint16_t count, uint8_t pattern);
GM720_PLATFORM_API void VideoXorRun(uint16_t offset, uint16_t count, uint8_t pattern);
// The runs of a span fill, one a displayed row, in one loop. The far table in `segment` holds
// a doubleword a row: the run's first column in its low word, its last in its high word. A
// row whose first column lies right of its last (as signed words, after the cut) is left as it
// is; any other has the bank register written with banks[row & 3] and its pixels x1 to x2
// (the columns plus shift) combined in place, the bytes from rowStarts[row] + x1 / 4 to
// rowStarts[row] + x2 / 4 by the masks. rowStarts and banks are constant tables. Returns the
// value last written to the bank register, 0 when no row was drawn.
GM720_PLATFORM_API uint8_t VideoOrRowRuns(uint16_t segment, const RowRuns& runs, bool cut, const uint16_t* rowStarts,
                                          const uint8_t* banks);
GM720_PLATFORM_API uint8_t VideoXorRowRuns(uint16_t segment, const RowRuns& runs, bool cut, const uint16_t* rowStarts,
                                           const uint8_t* banks);
GM720_PLATFORM_API void VideoToFar(FarPtr dst, uint16_t offset, uint16_t count);
GM720_PLATFORM_API void FarToVideo(uint16_t offset, FarPtr src, uint16_t count);
// Zeroes the whole window with 32,768 word stores: the mode set's clear of a bank.
GM720_PLATFORM_API void VideoClearWindow();

GM720_PLATFORM_API void PortWrite(Port port, uint8_t v);
GM720_PLATFORM_API uint8_t PortRead(Port port);

// INT n with the given registers; DOS is 0x21, the video BIOS 0x10.
GM720_PLATFORM_API void IntCall(uint8_t vector, IntRegs& regs);

GM720_PLATFORM_API void DisableInterrupts();
GM720_PLATFORM_API void EnableInterrupts();

// The segment the host loaded the image at, and the paragraphs the image keeps resident.
GM720_PLATFORM_API uint16_t ImageSegment();
GM720_PLATFORM_API uint16_t ResidentParagraphs();

}  // namespace gm720::platform

#if defined(GM720_PLATFORM_HOSTED)
#include "platform/hosted/platform_hosted.h"
#elif defined(GM720_PLATFORM_DOS)
#include "platform/dos/platform_dos.h"
#endif
