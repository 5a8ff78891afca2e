// The floor of the whole job: only the work that any program turning an exchange file
// into commands must do on the same bytes, with nothing of the library in it.
//   job_floor IN OUT
// Reads IN in one piece, decodes UTF-8 into UTF-16 text, splits it into lines and fields
// without allocating per field, converts every number with from_chars into one array of
// values, writes every record back as a UTF-16 line (numbers with to_chars), encodes the
// lines as UTF-8 with CR LF and writes OUT once. It keeps what a model would keep (the
// text its records point into, the values) until the output is written.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "FloorRecords.h"

namespace {

// Decodes UTF-8 (no checks beyond the sequence lengths: the floor trusts its input).
size_t DecodeUtf8(const unsigned char* s, size_t n, char16_t* d) {
  char16_t* const begin = d;
  size_t i = 0;
  while (i < n) {
    const unsigned char b = s[i];
    if (b < 0x80) {
      *d++ = b;
      ++i;
    } else if (b < 0xE0) {
      *d++ = static_cast<char16_t>(((b & 0x1F) << 6) | (s[i + 1] & 0x3F));
      i += 2;
    } else if (b < 0xF0) {
      *d++ = static_cast<char16_t>(((b & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) |
                                   (s[i + 2] & 0x3F));
      i += 3;
    } else {
      uint32_t c = ((b & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) |
                   (s[i + 3] & 0x3Fu);
      c -= 0x10000;
      *d++ = static_cast<char16_t>(0xD800 + (c >> 10));
      *d++ = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
      i += 4;
    }
  }
  return static_cast<size_t>(d - begin);
}

size_t EncodeUtf8(const char16_t* s, size_t n, unsigned char* d) {
  unsigned char* const begin = d;
  for (size_t i = 0; i < n; ++i) {
    uint32_t c = s[i];
    if (c == u'\n') {
      *d++ = '\r';
      *d++ = '\n';
    } else if (c < 0x80) {
      *d++ = static_cast<unsigned char>(c);
    } else if (c < 0x800) {
      *d++ = static_cast<unsigned char>(0xC0 | (c >> 6));
      *d++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00u);
      *d++ = static_cast<unsigned char>(0xF0 | (c >> 18));
      *d++ = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
      *d++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
      *d++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    } else {
      *d++ = static_cast<unsigned char>(0xE0 | (c >> 12));
      *d++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
      *d++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    }
  }
  return static_cast<size_t>(d - begin);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: job_floor IN OUT\n");
    return 2;
  }
  size_t size = 0;
  std::unique_ptr<char[]> input = tzbench::ReadInput(argv[1], size);
  if (!input) return 1;
  std::unique_ptr<char16_t[]> text(new char16_t[size]);
  size_t textLen;
  {
    const auto* bytes = reinterpret_cast<const unsigned char*>(input.get());
    const size_t bom = size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
    textLen = DecodeUtf8(bytes + bom, size - bom, text.get());
    input.reset();
  }

  std::vector<tzbench::FloorRecord> records;
  records.reserve(textLen / 8);
  std::vector<double> values;
  values.reserve(textLen / 2);
  tzbench::SplitRecords(text.get(), 0, textLen, records, values);

  // The commands as UTF-16 lines, '\n' after each.
  std::unique_ptr<char16_t[]> out(new char16_t[textLen * 2 + 64]);
  char16_t* o = tzbench::WriteRecords(text.get(), records, values, std::u16string_view(u"\n"),
                                      out.get());
  const size_t outLen = static_cast<size_t>(o - out.get());

  std::unique_ptr<unsigned char[]> bytes(new unsigned char[3 + outLen * 3]);
  bytes[0] = 0xEF, bytes[1] = 0xBB, bytes[2] = 0xBF;
  const size_t n = 3 + EncodeUtf8(out.get(), outLen, bytes.get() + 3);
  return tzbench::WriteOutput(argv[2], bytes.get(), n) ? 0 : 1;
}
