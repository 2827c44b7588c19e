/*
 * Turns the bytes of a DOS executable into an MzFile. ReadMz loads the whole file and hands it to
 * ParseMz, which copies out the header fields, the load image and the fix-up offsets. The checks
 * run in order, each bounding the reads after it, and the first that fails ends the parse with its
 * reason in `error`.
 */
#include "emulated/mz_file.h"

#include <fstream>
#include <iterator>

namespace gm720::emulated {

namespace {

uint16_t Word(const std::vector<uint8_t>& f, size_t at) {
  return static_cast<uint16_t>(f[at] | (f[at + 1] << 8));
}

}  // namespace

std::optional<MzFile> ParseMz(const std::vector<uint8_t>& file, std::string& error) {
  if (file.size() < 0x1C || Word(file, 0) != 0x5A4D) {
    error = "not an MZ executable";
    return std::nullopt;
  }
  const uint16_t lastPageBytes = Word(file, 2);
  const uint16_t pages = Word(file, 4);
  const uint16_t relocations = Word(file, 6);
  MzFile mz;
  mz.headerParagraphs = Word(file, 8);
  mz.minExtraParagraphs = Word(file, 0x0A);
  mz.maxExtraParagraphs = Word(file, 0x0C);
  mz.stackSegment = Word(file, 0x0E);
  mz.stackPointer = Word(file, 0x10);
  mz.entryIp = Word(file, 0x14);
  mz.entryCs = Word(file, 0x16);
  const uint16_t relocationTable = Word(file, 0x18);

  // The page count includes the last, partly used page: 3 pages with 16 bytes in the last give 2 *
  // 512 + 16 = 1040 bytes. Zero bytes in the last page means that it is full.
  const size_t fileBytes = pages == 0 ? 0 : (size_t{pages} - 1) * 512 + (lastPageBytes ? lastPageBytes : 512);
  const size_t headerBytes = size_t{mz.headerParagraphs} * 16;
  if (fileBytes > file.size() || headerBytes > fileBytes) {
    error = "the MZ header's sizes do not fit the file";
    return std::nullopt;
  }
  // The header already lies within the file, so this bound lets the fix-up loop read four bytes
  // per entry unchecked.
  if (size_t{relocationTable} + 4 * size_t{relocations} > headerBytes) {
    error = "the relocation table lies outside the header";
    return std::nullopt;
  }
  mz.loadImage.assign(file.begin() + static_cast<long>(headerBytes),
                      file.begin() + static_cast<long>(fileBytes));
  if (mz.loadImage.size() > 0xFFFF0) {
    error = "the load image is larger than conventional memory";
    return std::nullopt;
  }
  for (uint16_t i = 0; i < relocations; ++i) {
    const size_t at = relocationTable + 4 * size_t{i};
    // An entry is the offset word, then the segment word: 0012 and 0100 give 0x1000 + 0x12 =
    // 0x1012.
    const uint32_t offset = (uint32_t{Word(file, at + 2)} << 4) + Word(file, at);
    if (offset + 2 > mz.loadImage.size()) {
      error = "a relocation lies outside the load image";
      return std::nullopt;
    }
    mz.fixups.push_back(offset);
  }
  return mz;
}

std::optional<MzFile> ReadMz(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return std::nullopt;
  }
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::optional<MzFile> mz = ParseMz(bytes, error);
  // The path goes in front here because ParseMz sees bytes only.
  if (!mz) error = path + ": " + error;
  return mz;
}

}  // namespace gm720::emulated
