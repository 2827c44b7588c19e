// Pictures as PNG files, through libpng. A file of its own, so that a build without libpng
// (the browser playground) brings its own WritePng and takes the rest of picture.cpp as is.
//
// The screen has four colours, so it is written as what it is: a palette of those four and
// two bits a pixel, which are the adapter's own bytes in the order a row shows them. Other
// pictures (the diff picture, the 4:3 stretch) are written through a palette too whenever
// they hold at most 256 colours, and as RGB only when they hold more.
#include <png.h>

#include <array>
#include <csetjmp>
#include <cstring>

#include "host/picture.h"

namespace gm720::host {

namespace {

// Rows of palette indices, `bits` a pixel, packed as PNG packs them (the first pixel in the
// highest bits), `stride` bytes apart.
struct IndexedRows {
  int width = 0, height = 0, bits = 0;
  std::vector<uint32_t> palette;  // 0xRRGGBB, at most 1 << bits
  std::vector<const uint8_t*> rows;
};

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void NoFlush(png_structp) {}

// A picture of few colours is mostly long runs and rows like the row above: no filter (a
// filter only blurs the indices of a palette picture), and zlib at level 2, whose matches
// find both; the higher levels make the files of the examples a fifth smaller at two to
// four times the instructions. Empty when libpng fails.
std::vector<uint8_t> WriteIndexed(const IndexedRows& picture) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return out;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    out.clear();
    return out;
  }
  png_set_write_fn(png, &out, AppendBytes, NoFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height),
               picture.bits, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::array<png_color, 256> colors{};
  for (size_t i = 0; i < picture.palette.size(); ++i)
    colors[i] = png_color{static_cast<png_byte>(picture.palette[i] >> 16), static_cast<png_byte>(picture.palette[i] >> 8),
                          static_cast<png_byte>(picture.palette[i])};
  png_set_PLTE(png, info, colors.data(), static_cast<int>(picture.palette.size()));
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 2);
  png_write_info(png, info);
  png_write_rows(png, const_cast<png_bytepp>(picture.rows.data()), static_cast<png_uint_32>(picture.rows.size()));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// The RGB picture as libpng's simplified writer makes it: for pictures of many colours.
std::vector<uint8_t> WriteRgb(const RgbPicture& picture) {
  std::vector<uint8_t> rgb;
  rgb.reserve(picture.pixels.size() * 3);
  for (uint32_t color : picture.pixels) {
    rgb.push_back(static_cast<uint8_t>(color >> 16));
    rgb.push_back(static_cast<uint8_t>(color >> 8));
    rgb.push_back(static_cast<uint8_t>(color));
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  std::vector<uint8_t> png;
  // The first call only measures; the second writes.
  if (png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr)) {
    png.resize(size);
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, rgb.data(), 0, nullptr)) png.clear();
    png.resize(size);
  }
  png_image_free(&image);
  return png;
}

// The fewest bits a pixel (1, 2, 4 or 8) that index `colors` colours.
int IndexBits(size_t colors) {
  int bits = 1;
  while ((size_t{1} << bits) < colors) bits *= 2;
  return bits;
}

// Pixel values 0..3 of one screen row, two bits a pixel: four values read as one word.
void PackScreenRow(const uint8_t* values, uint8_t* out) {
  for (int x = 0; x < kScreenWidth; x += 4) {
    uint32_t w;
    std::memcpy(&w, values + x, 4);  // the first value in the low byte
    w = __builtin_bswap32(w);        // ... now in the high byte
    *out++ = static_cast<uint8_t>(w >> 18 | w >> 12 | w >> 6 | w);
  }
}

// What one packed byte (four pixels) becomes with each pixel `scale` times: `scale` bytes,
// kept 16 apart so that each is copied as one block of 16.
constexpr int kMaxScale = 16;
std::vector<uint8_t> ScaledBytes(int scale) {
  std::vector<uint8_t> table(256 * kMaxScale);
  for (int b = 0; b < 256; ++b)
    for (int k = 0; k < 4 * scale; ++k) {
      const int value = b >> (6 - 2 * (k / scale)) & 3;
      table[size_t(b) * kMaxScale + k / 4] |= static_cast<uint8_t>(value << (6 - 2 * (k % 4)));
    }
  return table;
}

}  // namespace

std::vector<uint8_t> EncodeRgbPng(const RgbPicture& picture) {
  // The colours in the order they first appear, found through a small open-addressed table.
  constexpr size_t kMaxColors = 256, kSlots = 1024;
  std::array<uint32_t, kSlots> slotColor{};
  std::array<int16_t, kSlots> slotIndex;
  slotIndex.fill(-1);
  IndexedRows indexed;
  indexed.width = picture.width;
  indexed.height = picture.height;
  std::vector<uint8_t> index(picture.pixels.size());
  uint32_t last = 0;
  int lastIndex = -1;
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    const uint32_t c = picture.pixels[i];
    if (c != last || lastIndex < 0) {
      size_t slot = (c * 2654435761u) >> 22;
      while (slotIndex[slot] >= 0 && slotColor[slot] != c) slot = (slot + 1) % kSlots;
      if (slotIndex[slot] < 0) {
        if (indexed.palette.size() == kMaxColors) return WriteRgb(picture);
        slotColor[slot] = c;
        slotIndex[slot] = static_cast<int16_t>(indexed.palette.size());
        indexed.palette.push_back(c);
      }
      last = c;
      lastIndex = slotIndex[slot];
    }
    index[i] = static_cast<uint8_t>(lastIndex);
  }
  if (indexed.palette.empty()) indexed.palette.push_back(0);  // a picture of no pixels
  indexed.bits = IndexBits(indexed.palette.size());
  const size_t stride = (size_t(picture.width) * indexed.bits + 7) / 8;
  std::vector<uint8_t> packed(stride * picture.height);
  for (int r = 0; r < picture.height; ++r) {
    const uint8_t* in = index.data() + size_t(r) * picture.width;
    uint8_t* out = packed.data() + size_t(r) * stride;
    for (int c = 0; c < picture.width; ++c) {
      const int bit = c * indexed.bits;
      out[bit >> 3] = static_cast<uint8_t>(out[bit >> 3] | in[c] << (8 - indexed.bits - (bit & 7)));
    }
    indexed.rows.push_back(out);
  }
  return WriteIndexed(indexed);
}

std::vector<uint8_t> EncodePng(const Screen& screen, const PictureOptions& options) {
  const int scale = options.scale;
  if (options.aspect || scale < 1 || scale > kMaxScale) return EncodeRgbPng(RenderScreen(screen, options));
  // Each screen row packed once, widened to the scale, and given `scale` times. The last
  // widened row may copy up to 16 bytes past its end: the buffer has room for them.
  const size_t stride = size_t(kScreenWidth) * scale / 4;
  std::vector<uint8_t> packed(stride * kScreenHeight + kMaxScale);
  const std::vector<uint8_t> widened = scale > 1 ? ScaledBytes(scale) : std::vector<uint8_t>();
  std::array<uint8_t, kScreenWidth / 4> plain;
  IndexedRows indexed;
  indexed.width = kScreenWidth * scale;
  indexed.height = kScreenHeight * scale;
  indexed.bits = 2;
  indexed.palette.assign(options.palette.rgb.begin(), options.palette.rgb.end());
  for (int y = 0; y < kScreenHeight; ++y) {
    uint8_t* row = packed.data() + size_t(y) * stride;
    if (scale == 1) {
      PackScreenRow(screen.data() + size_t(y) * kScreenWidth, row);
    } else {
      PackScreenRow(screen.data() + size_t(y) * kScreenWidth, plain.data());
      for (size_t i = 0; i < plain.size(); ++i)
        std::memcpy(row + i * scale, widened.data() + size_t(plain[i]) * kMaxScale, kMaxScale);
    }
    for (int k = 0; k < scale; ++k) indexed.rows.push_back(row);
  }
  return WriteIndexed(indexed);
}

std::string WritePng(const std::string& path, const Screen& screen, const PictureOptions& options) {
  const std::vector<uint8_t> png = EncodePng(screen, options);
  if (png.empty()) return "cannot write " + path + ": the PNG could not be made";
  return WriteFileBytes(path, png);
}

}  // namespace gm720::host
