#include "text/bitmap_symbol.h"

#include "platform/platform.h"
#include "raster/glyph.h"
#include "state/driver_state.h"
#include "state/word_math.h"
#include "world/coordinates.h"

namespace gm720 {

namespace {

constexpr uint16_t kHalfBytes = 0x2000;
// (srcMaxX + 9) * (srcMaxY + 9) up to this keeps the cleared area, the result and the
// reversed copy each inside its 8 KB half.
constexpr uint32_t kLargestTransformProduct = 65527;

// A screen amount, or a refusal when the ZoomTable does not hold the entry it needs.
struct Amount {
  bool ok;
  int32_t value;
};

// ZoomTable[index] at a zoom other than 1. A missing table, or one too short for the
// index, refuses the whole image: reading past the block could reach freed memory.
Amount ZoomEntry(uint32_t index) {
  if (index >= state.zoomTableEntries) return {false, 0};
  return {true, ZoomLookup(static_cast<uint16_t>(index))};
}

// Image rows or pixels lost to a world overflow v: ceil(v / zoom), nothing when v <= 0.
Amount ClipAmount(int16_t v) {
  if (v <= 0) return {true, 0};
  if (state.zoom == 1) return {true, v};
  return ZoomEntry(uint32_t(v) + state.zoom - 1);
}

// Screen offset of world offset v; negative offsets map as -ZoomTable[-v].
Amount MapOffset(int16_t v) {
  if (state.zoom == 1) return {true, v};
  if (v >= 0) return ZoomEntry(uint32_t(v));
  const Amount a = ZoomEntry(uint32_t(-int32_t{v}));
  return {a.ok, -a.value};
}

constexpr int32_t CeilDiv8(int32_t v) { return (v + 7) / 8; }

// Sets, for every set pixel of the source, its pixel of the turned result. Where a row's
// pixel 0 lands is worked out once per row; from one pixel to the next the landing spot
// moves by a whole result row (the quarter turns) or one bit to the left (the half turn),
// so the pixel loop is a bit test, a bit set and a step.
template <uint8_t kCode>
void TurnPixels(FarPtr source, FarPtr result, uint16_t srcMaxX, uint16_t srcMaxY, uint16_t srcStride,
                uint16_t rotStride) {
  for (uint16_t r = 0; r <= srcMaxY; ++r) {
    uint16_t column, at;
    if constexpr (kCode == 1) {  // result column r, result row srcMaxX - x
      column = r;
      at = static_cast<uint16_t>(srcMaxX * rotStride + (column >> 3));
    } else if constexpr (kCode == 3) {  // result column srcMaxY - r, result row x
      column = static_cast<uint16_t>(srcMaxY - r);
      at = static_cast<uint16_t>(column >> 3);
    } else {  // result column srcMaxX - x, result row srcMaxY - r
      column = srcMaxX;
      at = static_cast<uint16_t>((srcMaxY - r) * srcStride + (column >> 3));
    }
    uint8_t mask = static_cast<uint8_t>(0x80 >> (column & 7));
    const FarPtr row = FarAdd(source, static_cast<uint16_t>(r * srcStride));
    uint8_t bits = 0;
    // Pixels past srcMaxX in the row's last byte are never read.
    for (uint16_t x = 0; x <= srcMaxX; ++x) {
      if ((x & 7) == 0) bits = platform::FarRead8(FarAdd(row, static_cast<uint16_t>(x >> 3)));
      if (bits & 0x80) {
        const FarPtr p = FarAdd(result, at);
        platform::FarWrite8(p, static_cast<uint8_t>(platform::FarRead8(p) | mask));
      }
      bits = static_cast<uint8_t>(bits << 1);
      if constexpr (kCode == 1) {
        at = static_cast<uint16_t>(at - rotStride);
      } else if constexpr (kCode == 3) {
        at = static_cast<uint16_t>(at + rotStride);
      } else {
        mask = static_cast<uint8_t>(mask << 1);
        if (mask == 0) {
          mask = 0x01;
          at = static_cast<uint16_t>(at - 1);
        }
      }
    }
  }
}

}  // namespace

FarPtr TransformBitmap(FarPtr bits, uint16_t srcMaxX, uint16_t srcMaxY, uint8_t orientation) {
  const FarPtr lower = info.scratchBuffer;
  const FarPtr upper = info.scratchUpperHalf;
  const uint32_t a = uint32_t{srcMaxX} + 9;
  const uint32_t b = uint32_t{srcMaxY} + 9;
  // Without a ScratchBuffer, for a code outside 1..7, or for a result larger than a half
  // there is nowhere safe to put it: refuse. Either side above 7280 already means a product
  // above the limit, and testing it first keeps the product inside 32 bits.
  if (lower.segment == 0 || orientation == 0 || orientation > 7 || a > 7280 || b > 7280 ||
      a * b > kLargestTransformProduct)
    return FarPtr{0, 0};
  const uint32_t product = a * b;

  const uint16_t srcStride = static_cast<uint16_t>((srcMaxX >> 3) + 1);
  const uint16_t rotStride = static_cast<uint16_t>((srcMaxY >> 3) + 1);
  FarPtr source = bits;
  uint8_t code = orientation;

  if (code & 4) {
    // A top-to-bottom flip followed by k + 2 quarter turns is the mirror followed by k.
    // The copy is drawn as it stands for code 6, so the bits past srcMaxX in each row's
    // last byte, which are no part of the image, are cleared rather than copied.
    const uint8_t lastByteMask = static_cast<uint8_t>(0xFF00u >> ((srcMaxX & 7) + 1));
    for (uint16_t r = 0; r <= srcMaxY; ++r) {
      const FarPtr from = FarAdd(bits, static_cast<uint16_t>((srcMaxY - r) * srcStride));
      const FarPtr to = FarAdd(upper, static_cast<uint16_t>(r * srcStride));
      for (uint16_t i = 0; i + 1 < srcStride; ++i)
        platform::FarWrite8(FarAdd(to, i), platform::FarRead8(FarAdd(from, i)));
      const uint16_t last = static_cast<uint16_t>(srcStride - 1);
      platform::FarWrite8(FarAdd(to, last),
                          static_cast<uint8_t>(platform::FarRead8(FarAdd(from, last)) & lastByteMask));
    }
    source = upper;
    code = static_cast<uint8_t>((code ^ 2) & 3);
    if (code == 0) return upper;
  }

  // Result bits are only ever set, so the area they land in is cleared first.
  const uint16_t p = static_cast<uint16_t>(product);
  platform::FarFill16(lower, static_cast<uint16_t>((p / 8 + 1) / 2 + 1), 0);

  if (code == 1) TurnPixels<1>(source, lower, srcMaxX, srcMaxY, srcStride, rotStride);
  else if (code == 3) TurnPixels<3>(source, lower, srcMaxX, srcMaxY, srcStride, rotStride);
  else TurnPixels<2>(source, lower, srcMaxX, srcMaxY, srcStride, rotStride);
  return lower;
}

void DrawBitmap(FarPtr bits, uint16_t height, uint16_t widthBytes, int16_t dx, int16_t dy, uint16_t srcMaxX,
                uint16_t srcMaxY, uint8_t orientation) {
  state.posX = Add16(state.posX, dx);
  state.posY = Add16(state.posY, dy);
  const int16_t x = state.posX;
  const int16_t y = state.posY;

  // DrawBitmapRows counts bytes in 8 bits, and codes above 7 name no orientation.
  if (widthBytes == 0 || widthBytes > 255 || orientation > 7) return;
  const uint32_t worldWidth = uint32_t{8} * widthBytes * state.zoom;
  const uint32_t worldHeight = uint32_t{height} * state.zoom;
  // An extent that leaves 16 bits would wrap the tests below into nonsense: draw nothing.
  if (worldWidth > 0xFFFF || worldHeight > 0xFFFF) return;
  const int16_t w = Wrap16(int32_t(worldWidth));
  const int16_t h = Wrap16(int32_t(worldHeight));

  if (x > state.clipXMax || y > state.clipYMax) return;
  if (Add16(x, w) < state.clipXMin || Add16(y, h) < state.clipYMin) return;

  const Amount bottom = ClipAmount(Sub16(Sub16(Add16(y, h), 1), state.clipYMax));
  const Amount top = ClipAmount(Sub16(state.clipYMin, y));
  const Amount right = ClipAmount(Sub16(Sub16(Add16(x, w), 1), state.clipXMax));
  const Amount left = ClipAmount(Sub16(state.clipXMin, x));
  const Amount mapX = MapOffset(Sub16(x, state.clipXMin));
  const Amount mapY = MapOffset(Sub16(y, state.clipYMin));
  if (!bottom.ok || !top.ok || !right.ok || !left.ok || !mapX.ok || !mapY.ok) return;

  int32_t topRows = top.value;
  int32_t rows = int32_t{height} - top.value - bottom.value;
  int32_t leftBytes = 0;
  int32_t drawBytes = widthBytes;
  if (left.value != 0 || right.value != 0) {
    leftBytes = CeilDiv8(left.value);
    drawBytes = widthBytes - leftBytes - CeilDiv8(right.value);
  }
  int32_t column = int32_t{state.originX} + mapX.value + 8 * leftBytes;
  int32_t row = int32_t{state.originY} + mapY.value + topRows;

  // The last guard: with a clip window that does not map onto the screen, or a negative
  // origin, the screen edges cut further whole bytes and rows, since DrawBitmapRows writes
  // wherever it is sent.
  if (column < 0) {
    const int32_t cut = CeilDiv8(-column);
    leftBytes += cut;
    drawBytes -= cut;
    column += 8 * cut;
  }
  const int32_t screenColumns = int32_t{info.maxX} + 1;
  const int32_t screenRows = int32_t{info.maxY} + 1;
  if (column + 8 * drawBytes > screenColumns) drawBytes = (screenColumns - column) / 8;
  if (row < 0) {
    topRows -= row;
    rows += row;
    row = 0;
  }
  if (row + rows > screenRows) rows = screenRows - row;
  if (rows <= 0 || drawBytes <= 0) return;

  FarPtr image = bits;
  if (orientation != 0) {
    // The rows drawn from the ScratchBuffer must stay inside the half the result is in.
    if (uint32_t{height} * widthBytes > kHalfBytes) return;
    image = TransformBitmap(bits, srcMaxX, srcMaxY, orientation);
    if (image.segment == 0) return;
  }

  const uint16_t stride = widthBytes;
  if (drawBytes == widthBytes) {
    DrawBitmapRows(FarAdd(image, static_cast<uint16_t>(stride * topRows)), static_cast<uint16_t>(rows),
                   static_cast<uint8_t>(drawBytes), static_cast<int16_t>(column), static_cast<int16_t>(row));
    return;
  }
  // A partly visible byte is dropped whole, so no row needs re-shifting: one call per row.
  for (int32_t k = 0; k < rows; ++k)
    DrawBitmapRows(FarAdd(image, static_cast<uint16_t>(leftBytes + stride * (topRows + k))), 1,
                   static_cast<uint8_t>(drawBytes), static_cast<int16_t>(column),
                   static_cast<int16_t>(row + k));
}

}  // namespace gm720
