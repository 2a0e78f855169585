// Writes 0xAARRGGBB pixels as an 8-bit RGB PNG (libpng).
#pragma once
#include <cstdint>
#include <string>

namespace stepstaff::platform {

bool write_png_rgb(const std::string& path, const uint32_t* argb, int width, int height,
                   std::string* error);

}  // namespace stepstaff::platform
