/*
 * Puts the EntryTable's argument kinds and result kinds into fixed words for listings, by two
 * plain switches that share no state.
 */
#include "host/entry_text.h"

namespace gm720::host {

const char* ArgKindText(ArgKind kind) {
  switch (kind) {
    case ArgKind::Int16: return "int16";
    case ArgKind::Uint16: return "uint16";
    case ArgKind::Byte: return "uint8";
    case ArgKind::CountedString: return "FarPtr to CountedString";
    case ArgKind::ZString: return "FarPtr to zero-terminated string";
    case ArgKind::PointList: return "FarPtr to (x, y) int16 pairs";
    case ArgKind::Bitmap: return "FarPtr to one-bit image rows";
    case ArgKind::WordOut: return "FarPtr to uint16, written";
    case ArgKind::ByteOut: return "FarPtr to uint8, written";
    case ArgKind::DescriptorOut: return "FarPtr to RowCaptureDescriptor, written";
  }
  // No default case stands in the switch, so a compiler can warn when a new kind has no words; a
  // value outside the enum gives "?" and not a null pointer.
  return "?";
}

const char* ResultText(ResultKind result) {
  switch (result) {
    case ResultKind::None: return "-";
    case ResultKind::Byte: return "AL";
    case ResultKind::Word: return "AX";
    case ResultKind::FarPointer: return "DX:AX";
  }
  return "?";
}

}  // namespace gm720::host
