/*
 * Pairs what a host is told about each entry with the function that serves it, and derives the
 * lookup tables from that one list at compile time. Bind takes the argument words and result kind
 * from the function's C++ signature, and Describe compares them with the written row, so a
 * mismatch stops the build. The rows are then split into an array of descriptions and one of
 * invokers, both indexed by slot, and a third array orders the slots by name. At run time
 * FindEntry searches that order and nothing is modified.
 */
#include "entries/entry_table.h"

#include <initializer_list>

#include "adapter/color.h"
#include "cursor/cursor.h"
#include "entries/entry_invoke.h"
#include "frame/lifecycle.h"
#include "raster/screen_save.h"
#include "shapes/arc_band.h"
#include "shapes/oblong.h"
#include "shapes/rect_entries.h"
#include "shapes/track.h"
#include "state/driver_state.h"
#include "text/bitmap_symbol.h"
#include "text/bitmap_text.h"
#include "text/stroke_text.h"
#include "world/clipped_lines.h"
#include "world/coordinates.h"
#include "world/saved_state.h"
#include "world/wide_lines.h"

namespace gm720 {

namespace {

// What the function's C++ signature implies, kept beside the invoker until Describe has checked
// it. The size is in 16-bit words here, whereas a description's argBytes counts bytes.
struct Binding {
  EntryInvoke invoke;
  uint8_t words;
  ResultKind result;
};

// The function is a template argument, so each entry gets its own Invoke with the plain
// EntryInvoke signature, and its address can be stored in a constant table.
template <auto Fn>
constexpr Binding Bind() {
  return Binding{&Entry<Fn>::Invoke, Entry<Fn>::kWords, Entry<Fn>::kResult};
}

// One slot of the list: what the host is told, and what serves it.
struct Slot {
  EntryDescription description;
  EntryInvoke invoke;
};

// Reached only in a constant expression whose entry disagrees with its own description,
// which makes the disagreement a compile error.
void EntryDescriptionDisagrees() {}

// Sums the words of the listed arguments and checks the sum twice, against argBytes and against
// the signature. For OpenGraphics a word pointer, a word and a byte pointer give 2 + 1 + 2 = 5
// words, matching its 10 bytes.
constexpr Slot Describe(const char* name, uint8_t argBytes, ResultKind result,
                        std::initializer_list<ArgDescription> args, Binding binding) {
  EntryDescription e{name, argBytes, result, 0, {}};
  unsigned words = 0;
  for (const ArgDescription& a : args) {
    // argCount starts at 0 and doubles as the write index. args has room for 8, which FillArcBand
    // and DrawBitmap fill; a ninth would write out of bounds and fail the constant evaluation.
    e.args[e.argCount++] = a;
    words += ArgWords(a.kind);
  }
  if (words * 2 != argBytes) EntryDescriptionDisagrees();
  // Only the word total and the result kind are compared. Argument names, their order and whether
  // a word is signed have to be kept in step with the function by hand.
  if (binding.words != words || binding.result != result) EntryDescriptionDisagrees();
  return Slot{e, binding.invoke};
}

using K = ArgKind;
using R = ResultKind;

constexpr ArgDescription kX1{"x1", K::Int16}, kY1{"y1", K::Int16}, kX2{"x2", K::Int16}, kY2{"y2", K::Int16};
constexpr ArgDescription kDx{"dx", K::Int16}, kDy{"dy", K::Int16}, kX{"x", K::Int16}, kY{"y", K::Int16};
constexpr ArgDescription kSize{"size", K::Int16}, kMaxLen{"maxLen", K::Int16};
constexpr ArgDescription kCountedText{"text", K::CountedString}, kZText{"text", K::ZString};
constexpr ArgDescription kScratchSegOut{"scratchSegOut", K::WordOut}, kMaxZoom{"maxZoom", K::Uint16};
constexpr ArgDescription kStatus{"status", K::ByteOut};

// A row's position is its slot number, so inserting or moving one renumbers the entries behind it.
// A list longer than kEntryCount does not compile, and a shorter one leaves a null name that
// SortSlotsByName cannot read at compile time.
constexpr Slot kSlots[kEntryCount] = {
    Describe("OpenGraphics", 10, R::Word, {kScratchSegOut, kMaxZoom, kStatus}, Bind<&OpenGraphics>()),
    Describe("CloseGraphics", 0, R::None, {}, Bind<&CloseGraphics>()),
    Describe("AllocateBuffers", 10, R::Word, {kScratchSegOut, kMaxZoom, kStatus}, Bind<&AllocateBuffers>()),
    Describe("FreeBuffers", 0, R::None, {}, Bind<&FreeBuffers>()),
    Describe("GetScratchBuffer", 0, R::FarPointer, {}, Bind<&GetScratchBuffer>()),
    Describe("ShowDriverBanner", 0, R::None, {}, Bind<&ShowDriverBanner>()),
    Describe("GetScreenExtent", 8, R::None, {{"maxXOut", K::WordOut}, {"maxYOut", K::WordOut}},
             Bind<&GetScreenExtent>()),
    Describe("GetColor", 0, R::Byte, {}, Bind<&GetColor>()),
    Describe("SetColor", 2, R::None, {{"color", K::Byte}}, Bind<&SetColor>()),
    Describe("GetZoom", 0, R::Word, {}, Bind<&GetZoom>()),
    Describe("SetZoom", 2, R::None, {{"zoom", K::Uint16}}, Bind<&SetZoom>()),
    Describe("SetClipWindow", 8, R::None,
             {{"xmin", K::Int16}, {"ymin", K::Int16}, {"xmax", K::Int16}, {"ymax", K::Int16}},
             Bind<&SetClipWindow>()),
    Describe("SetViewportOrigin", 4, R::None, {kX, kY}, Bind<&SetViewportOrigin>()),
    Describe("UpdateCursor", 6, R::None, {{"visible", K::Byte}, kX, kY}, Bind<&UpdateCursor>()),
    Describe("SetCursorStyle", 4, R::None, {{"style", K::Byte}, kSize}, Bind<&SetCursorStyle>()),
    Describe("SaveState", 0, R::None, {}, Bind<&SaveState>()),
    Describe("RestoreState", 0, R::None, {}, Bind<&RestoreState>()),
    Describe(
        "FillArcBand", 16, R::None,
        {{"cx", K::Int16}, {"cy", K::Int16}, kX1, kY1, kX2, kY2, {"radius", K::Int16}, {"width", K::Int16}},
        Bind<&FillArcBand>()),
    Describe("NullEntry", 6, R::None, {{"a", K::Uint16}, {"b", K::Uint16}, {"c", K::Uint16}},
             Bind<&NullEntry>()),
    Describe("DrawWideLine", 8, R::None, {kX1, kY1, kX2, kY2}, Bind<&DrawWideLine>()),
    Describe("DrawWideLineRel", 4, R::None, {kDx, kDy}, Bind<&DrawWideLineRel>()),
    Describe("DrawOblong", 10, R::None,
             {{"cx", K::Int16}, {"cy", K::Int16}, {"rx", K::Int16}, {"ry", K::Int16}, {"filled", K::Byte}},
             Bind<&DrawOblong>()),
    Describe("DrawOblongRel", 10, R::None,
             {kDx, kDy, {"rx", K::Int16}, {"ry", K::Int16}, {"filled", K::Byte}}, Bind<&DrawOblongRel>()),
    Describe("DrawDashedLine", 8, R::None, {kX1, kY1, kX2, kY2}, Bind<&DrawDashedLine>()),
    Describe("DrawDashedLineRel", 4, R::None, {kDx, kDy}, Bind<&DrawDashedLineRel>()),
    Describe("DrawGrid", 2, R::None, {{"spacing", K::Uint16}}, Bind<&DrawGrid>()),
    Describe("DrawGridOffset", 6, R::None,
             {{"spacing", K::Uint16}, {"xOffset", K::Int16}, {"yOffset", K::Int16}}, Bind<&DrawGridOffset>()),
    Describe("DrawPointList", 6, R::None, {{"count", K::Int16}, {"points", K::PointList}},
             Bind<&DrawPointList>()),
    Describe("DrawLine", 8, R::None, {kX1, kY1, kX2, kY2}, Bind<&DrawLine>()),
    Describe("DrawLineRel", 4, R::None, {kDx, kDy}, Bind<&DrawLineRel>()),
    Describe("MoveTo", 4, R::None, {kX, kY}, Bind<&MoveTo>()),
    Describe("MoveRel", 4, R::None, {kDx, kDy}, Bind<&MoveRel>()),
    Describe("DrawBitmap", 18, R::None,
             {{"bits", K::Bitmap},
              {"height", K::Uint16},
              {"widthBytes", K::Uint16},
              kDx,
              kDy,
              {"srcMaxX", K::Uint16},
              {"srcMaxY", K::Uint16},
              {"orientation", K::Byte}},
             Bind<&DrawBitmap>()),
    Describe("DrawZText", 10, R::None, {kMaxLen, kZText, kX, kY}, Bind<&DrawZText>()),
    Describe("DrawZTextRel", 10, R::None, {kMaxLen, kZText, kDx, kDy}, Bind<&DrawZTextRel>()),
    Describe("DrawScaledZText", 12, R::None, {kMaxLen, kZText, kX, kY, kSize}, Bind<&DrawScaledZText>()),
    Describe("DrawScaledZTextRel", 12, R::None, {kMaxLen, kZText, kDx, kDy, kSize},
             Bind<&DrawScaledZTextRel>()),
    Describe("DrawText", 8, R::None, {kCountedText, kX, kY}, Bind<&DrawText>()),
    Describe("DrawTextRel", 8, R::None, {kCountedText, kDx, kDy}, Bind<&DrawTextRel>()),
    Describe("DrawScaledText", 10, R::None, {kCountedText, kX, kY, kSize}, Bind<&DrawScaledText>()),
    Describe("DrawScaledTextRel", 10, R::None, {kCountedText, kDx, kDy, kSize}, Bind<&DrawScaledTextRel>()),
    Describe("DrawTrack", 12, R::None, {kX1, kY1, kX2, kY2, {"width", K::Int16}, {"mode", K::Byte}},
             Bind<&DrawTrack>()),
    Describe("DrawTrackRel", 8, R::None, {kDx, kDy, {"width", K::Int16}, {"mode", K::Byte}},
             Bind<&DrawTrackRel>()),
    Describe("EraseRect", 8, R::None, {kX1, kY1, kX2, kY2}, Bind<&EraseRect>()),
    Describe("FillRect", 8, R::None, {kX1, kY1, kX2, kY2}, Bind<&FillRect>()),
    Describe("InvertRect", 8, R::None, {kX1, kY1, kX2, kY2}, Bind<&InvertRect>()),
    Describe("SetXorHighlightMode", 0, R::None, {}, Bind<&SetXorHighlightMode>()),
    Describe("SetNormalMode", 0, R::None, {}, Bind<&SetNormalMode>()),
    Describe("SetXorMode", 0, R::None, {}, Bind<&SetXorMode>()),
    Describe("SaveScreenRect", 8, R::None, {kX1, kY1, kX2, kY2}, Bind<&SaveScreenRect>()),
    Describe("RestoreScreenRect", 0, R::None, {}, Bind<&RestoreScreenRect>()),
    Describe("ReadScreenRows", 8, R::None, {kY, {"count", K::Int16}, {"desc", K::DescriptorOut}},
             Bind<&ReadScreenRows>()),
};

// A function cannot return a bare array, so the struct carries it out of DescriptionsOf.
struct Descriptions {
  EntryDescription slot[kEntryCount];
};

struct Invokers {
  EntryInvoke slot[kEntryCount];
};

constexpr Descriptions DescriptionsOf(const Slot (&slots)[kEntryCount]) {
  Descriptions d{};
  for (int i = 0; i < kEntryCount; ++i) d.slot[i] = slots[i].description;
  return d;
}

constexpr Invokers InvokersOf(const Slot (&slots)[kEntryCount]) {
  Invokers v{};
  for (int i = 0; i < kEntryCount; ++i) v.slot[i] = slots[i].invoke;
  return v;
}

constexpr Descriptions kDescriptions = DescriptionsOf(kSlots);
constexpr Invokers kInvokers = InvokersOf(kSlots);

// <0, 0 or >0 as a sorts before, with or after b.
constexpr int CompareNames(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) ++a, ++b;
  // Comparing as unsigned char keeps the order independent of whether plain char is signed. A name
  // that is a prefix of the other sorts first: DrawLine against DrawLineRel gives 0 - 82, below
  // zero.
  return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
}

// The slots in the order of their names, for FindEntry's binary search: a script names an
// entry on every line.
struct SlotsByName {
  int8_t slot[kEntryCount];
};

constexpr SlotsByName SortSlotsByName(const Descriptions& d) {
  SlotsByName s{};
  // Insertion sort: before each pass the first i places hold slots 0 to i - 1 in name order, and
  // larger names move up one place to make room. OpenGraphics, CloseGraphics and AllocateBuffers,
  // slots 0, 1 and 2, give 0, then 1 0, then 2 1 0.
  for (int i = 0; i < kEntryCount; ++i) {
    int at = i;
    for (; at > 0 && CompareNames(d.slot[s.slot[at - 1]].name, d.slot[i].name) > 0; --at)
      s.slot[at] = s.slot[at - 1];
    s.slot[at] = static_cast<int8_t>(i);
  }
  return s;
}

constexpr SlotsByName kSlotsByName = SortSlotsByName(kDescriptions);

}  // namespace

const EntryDescription (&EntryTable)[kEntryCount] = kDescriptions.slot;
const EntryInvoke (&EntryInvokers)[kEntryCount] = kInvokers.slot;

// The name must be zero-terminated and match in case. The candidates are the places from lo up to
// but not including hi, so 52 entries take at most six comparisons; an empty name sorts before
// them all and gives -1.
int FindEntry(const char* name) {
  int lo = 0, hi = kEntryCount;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    const int slot = kSlotsByName.slot[mid];
    const int order = CompareNames(EntryTable[slot].name, name);
    if (order == 0) return slot;
    // Both branches drop the place just probed, since hi is exclusive, so the range shrinks on
    // each pass and the loop ends.
    if (order < 0) lo = mid + 1;
    else hi = mid;
  }
  return -1;
}

}  // namespace gm720
