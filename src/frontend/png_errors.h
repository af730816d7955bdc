// How the PNG writers take libpng's errors: the message kept in the
// std::string given as the error pointer, then back to the setjmp; warnings
// are ignored.
#pragma once

#include <png.h>

#include <string>

namespace frontend {

inline void ThrowPngError(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  *error = message;
  png_longjmp(png, 1);
}

inline void IgnorePngWarning(png_structp, png_const_charp) {}

}  // namespace frontend
