// Names printed for a person to read.
#include "core/cg_print.h"

void printQuotedName(std::FILE* out, const char* name) {
  std::fputc('\'', out);
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
    if (*p < 0x20 || *p == 0x7f)
      std::fprintf(out, "\\x%02x", *p);
    else
      std::fputc(*p, out);
  }
  std::fputc('\'', out);
}
