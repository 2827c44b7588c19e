#pragma once
// The driver's DOS executable as a host reads it: the MZ header's fields, the load image
// after the header, and the segment fix-ups to apply at the load segment.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gm720::emulated {

struct MzFile {
  std::vector<uint8_t> loadImage;
  // Image offsets of the words that take the load segment (relocation segment x 16 + offset).
  std::vector<uint32_t> fixups;
  uint16_t headerParagraphs = 0;
  uint16_t minExtraParagraphs = 0;
  uint16_t maxExtraParagraphs = 0;
  uint16_t stackSegment = 0;  // relative to the load segment
  uint16_t stackPointer = 0;
  uint16_t entryIp = 0;
  uint16_t entryCs = 0;

  // The paragraphs a host allocates for it: the load image and the extra it asks for.
  uint16_t BlockParagraphs() const {
    return static_cast<uint16_t>((loadImage.size() + 15) / 16 + minExtraParagraphs);
  }
};

// Parses an MZ file; on failure says why in `error`.
std::optional<MzFile> ParseMz(const std::vector<uint8_t>& file, std::string& error);

// Reads and parses the file at `path`.
std::optional<MzFile> ReadMz(const std::string& path, std::string& error);

}  // namespace gm720::emulated
