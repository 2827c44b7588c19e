// Pictures as PNG files, through libpng. A file of its own, so that a build without libpng
// (the browser playground) brings its own WritePng and takes the rest of picture.cpp as is.
#include "host/picture.h"

#include <png.h>

#include <cstring>

namespace gm720::host {

std::vector<uint8_t> EncodeRgbPng(const RgbPicture& picture) {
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

std::vector<uint8_t> EncodePng(const Screen& screen, const PictureOptions& options) {
  return EncodeRgbPng(RenderScreen(screen, options));
}

std::string WritePng(const std::string& path, const Screen& screen, const PictureOptions& options) {
  const std::vector<uint8_t> png = EncodePng(screen, options);
  if (png.empty()) return "cannot write " + path + ": the PNG could not be made";
  return WriteFileBytes(path, png);
}

}  // namespace gm720::host
