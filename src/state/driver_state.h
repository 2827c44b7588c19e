#pragma once
// All mutable state of the driver: one DriverState and one DriverInfo, with the values the
// image carries at load time as their initial values.
#include <cstdint>

#include "platform/far_ptr.h"

namespace gm720 {

// One saved copy of the drawing state; SaveState writes it, RestoreState reads it.
struct SavedState {
  uint8_t color = 0x0F;
  uint16_t zoom = 1;
  int16_t posX = 0, posY = 0;
  int16_t clipXMin = 0, clipYMin = 0, clipXMax = 0, clipYMax = 0;
  int16_t originX = 0, originY = 0;
};

// The screen rectangle SaveScreenRect left for RestoreScreenRect.
struct SavedRect {
  FarPtr position;  // adapter window address of the top-left saved byte
  uint8_t bank = 0;
  uint16_t bytesPerRow = 0;
  uint16_t rows = 0;
};

// The frame-buffer bytes under the drawn sprite cursor.
struct SpriteBackground {
  FarPtr position;
  uint8_t bank = 0;
  uint8_t bytesPerRow = 0;
  uint8_t rows = 0;
  uint8_t saved[16 * 3] = {};
};

enum class RasterOp : uint8_t { Or, Xor };

// A count byte and room for 255 characters.
struct TextBuffer {
  uint8_t count = 0;
  uint8_t chars[255] = {};
};

// The rows the SpanTable at the start of the ScratchBuffer holds during one fill
// (shapes/span_table.h): entry i is row firstRow + i, all count entries start empty, and
// entries first to end - 1 (the rows the shape can reach) take points and are read back.
// segment 0: no table, every point ignored.
struct SpanRows {
  uint16_t segment = 0;
  int16_t firstRow = 0;
  int16_t count = 0;
  int16_t first = 0;
  int16_t end = 0;
  int16_t emptyMin = 1;  // what an untouched row reads as
  int16_t emptyMax = 0;
};

// Host colour 0..15 to internal colour index 0..6.
struct ColorMap {
  uint8_t index[16];
};

inline constexpr ColorMap DefaultColorMap{{0, 2, 2, 2, 4, 4, 6, 6, 6, 2, 2, 2, 4, 4, 6, 6}};

struct DriverState {
  int16_t cursorX = 0;
  int16_t cursorY = 0;
  uint8_t cursorShown = 0;
  uint8_t cursorStyle = 0;
  int16_t cursorSize = 10;
  uint8_t currentColor = 0x0F;
  uint16_t zoom = 1;
  uint16_t builtZoom = 0xFFFF;
  int16_t posX = 0;
  int16_t posY = 0;
  int16_t clipXMin = 0;
  int16_t clipYMin = 0;
  int16_t clipXMax = 0;
  int16_t clipYMax = 0;
  int16_t originX = 0;
  int16_t originY = 0;
  SavedState savedState;
  uint16_t zoomTableSegment = 0;
  uint8_t graphicsOn = 0;
  uint8_t alternateGlyphPending = 0;
  SavedRect savedRect;
  SpriteBackground spriteBackground;
  uint8_t savedBiosMode = 0;
  uint8_t savedBiosPage = 0;
  uint8_t screenRectSaved = 0;
  uint8_t drawPattern = 0xFF;
  uint8_t currentBank = 0x00;

  // Kept with the state so that one record holds everything that changes.
  ColorMap colorMap = DefaultColorMap;
  RasterOp rasterOp = RasterOp::Or;
  // Entries the ZoomTable block holds (its paragraphs x 8, at most 32,768): what SetZoom
  // may build without writing past the block.
  uint16_t zoomTableEntries = 0;
  uint16_t rectMode = 0;
  TextBuffer textBuffer;
  // 0xFF while the graphics picture is shown: a mode set turns it on only once the
  // ScratchBuffer exists, so an opening without one leaves it off for a later opening.
  uint8_t displayOn = 0;
  SpanRows spanRows;
};

inline constexpr char DriverName[] = "Tecmar Graphics Master 720x400 4 color (interlaced)";

// The ScratchBuffer's size: one DOS block of 16 KB, shared by span filling, the bitmap
// transform, screen save and row capture.
inline constexpr uint16_t kScratchParagraphs = 0x400;

struct DriverInfo {
  int16_t maxX = 719;
  int16_t maxY = 399;
  uint16_t screenWidth = 720;
  uint16_t colorCount = 4;
  FarPtr scratchBuffer{0x0000, 0};
  FarPtr scratchUpperHalf{0x2000, 0};
};

// Plain symbol names, which the image's linker script places and checks (DriverInfo with the
// name after it, then the DriverState): a rename in C++ leaves them as they are.
inline constinit DriverState state asm("gm720_state");
inline constinit DriverInfo info asm("gm720_info");

// Puts every field back to its load-time value, as a freshly loaded image has it.
void ResetDriverData();

// Entries that only read or write the state. SaveState and RestoreState, which go through
// SetColor and SetZoom, are the world's (world/saved_state.h).
void MoveTo(int16_t x, int16_t y);
void MoveRel(int16_t dx, int16_t dy);
void GetScreenExtent(FarPtr maxXOut, FarPtr maxYOut);
FarPtr GetScratchBuffer();
void NullEntry(uint16_t a, uint16_t b, uint16_t c);

}  // namespace gm720
