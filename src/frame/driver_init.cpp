/*
 * Answers the host's load call through its LoadRecord: the signature read from it decides what is
 * printed and shrunk, and the interface code and entry table pointer go back into it.
 */
#include "frame/driver_init.h"

#include "frame/image_layout.h"
#include "platform/platform.h"
#include "platform/services.h"
#include "state/driver_state.h"

namespace gm720 {

uint16_t DriverInit(FarPtr record) {
  const uint16_t signature = platform::FarRead16(FarAdd(record, 6));
  if (signature == kSignatureQuiet || signature == kSignatureLoud)
    platform::FarWrite16(FarAdd(record, 8), info.colorCount);

  const uint16_t resident = platform::ResidentParagraphs();
  const uint16_t image = platform::ImageSegment();
  // An unknown signature also gets the shrink and the notice, though no colour count.
  if (signature != kSignatureQuiet) {
    // Assumes the image starts its DOS block; a refused shrink changes nothing.
    platform::DosResize(image, resident);
    platform::DosPrint(FarPtr{kNoticeOffset, image});
  }

  platform::FarWrite16(record, kInterfaceCode);
  platform::FarWrite16(FarAdd(record, 2), kEntryTableOffset);
  platform::FarWrite16(FarAdd(record, 4), image);
  return resident;
}

}  // namespace gm720
