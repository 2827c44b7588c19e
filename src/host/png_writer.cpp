// The screen as a PNG file, through libpng. A file of its own, so that a build without
// libpng (the browser playground) brings its own WritePng and the rest of picture.cpp as is.
#include "host/picture.h"

#include <png.h>

#include <cerrno>
#include <cstring>

namespace gm720::host {

std::string WritePng(const std::string& path, const Screen& screen, const PictureOptions& options) {
  const int scale = options.scale;
  const int width = kScreenWidth * scale;
  const int height = (options.aspect ? kAspectHeight : kScreenHeight) * scale;
  std::vector<uint8_t> rgb(size_t(width) * height * 3);
  for (int r = 0; r < height; ++r) {
    const int y = r * kScreenHeight / height;
    uint8_t* out = rgb.data() + size_t(r) * width * 3;
    for (int c = 0; c < width; ++c) {
      const uint32_t color = options.palette.rgb[screen[y * kScreenWidth + c / scale]];
      *out++ = static_cast<uint8_t>(color >> 16);
      *out++ = static_cast<uint8_t>(color >> 8);
      *out++ = static_cast<uint8_t>(color);
    }
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr)) {
    const std::string why = image.message[0] ? image.message : std::strerror(errno);
    png_image_free(&image);
    return "cannot write " + path + ": " + why;
  }
  return {};
}

}  // namespace gm720::host
