// The floor of the whole job: only the work that any program turning an exchange file
// into commands must do on the same bytes, with nothing of the library in it.
//   job_floor IN OUT
// Reads IN in one piece, decodes UTF-8 into UTF-16 text, splits it into lines and fields
// without allocating per field, converts every number with from_chars into one array of
// values, writes every record back as a UTF-16 line (numbers with to_chars), encodes the
// lines as UTF-8 with CR LF and writes OUT once. It keeps what a model would keep (the
// text its records point into, the values) until the output is written.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

namespace {

struct Record {
  uint32_t keyFrom, keyLen;    // first field, when it is no number
  uint32_t valueFrom, values;  // its numbers in the value array
  uint32_t textFrom, textLen;  // the free text after a double quote
  bool hasKey, hasText;
};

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

bool ParseNumber(const char16_t* f, size_t len, double& v) {
  char buf[64];
  if (len == 0 || len > sizeof buf) return false;
  for (size_t k = 0; k < len; ++k) {
    if (f[k] >= 0x80) return false;
    buf[k] = static_cast<char>(f[k]);
  }
  const auto r = std::from_chars(buf, buf + len, v);
  return r.ec == std::errc{} && r.ptr == buf + len;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: job_floor IN OUT\n");
    return 2;
  }
  std::FILE* in = std::fopen(argv[1], "rb");
  if (!in) return 1;
  std::fseek(in, 0, SEEK_END);
  const size_t size = static_cast<size_t>(std::ftell(in));
  std::fseek(in, 0, SEEK_SET);

  std::unique_ptr<char16_t[]> text(new char16_t[size]);
  size_t textLen;
  {
    std::unique_ptr<unsigned char[]> bytes(new unsigned char[size]);
    if (std::fread(bytes.get(), 1, size, in) != size) return 1;
    std::fclose(in);
    const size_t bom = size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
    textLen = DecodeUtf8(bytes.get() + bom, size - bom, text.get());
  }

  std::vector<Record> records;
  records.reserve(textLen / 8);
  std::vector<double> values;
  values.reserve(textLen / 2);
  const char16_t* const t = text.get();
  size_t p = 0;
  while (p < textLen) {
    size_t e = p;
    while (e < textLen && t[e] != u'\r' && t[e] != u'\n') ++e;
    Record r{};
    r.valueFrom = static_cast<uint32_t>(values.size());
    // Fields as views into the text: no copy, no allocation.
    size_t q = p;
    bool first = true;
    while (q < e) {
      while (q < e && (t[q] == u' ' || t[q] == u'\t')) ++q;
      if (q >= e) break;
      if (t[q] == u'"') {
        r.hasText = true;
        r.textFrom = static_cast<uint32_t>(q + 1);
        r.textLen = static_cast<uint32_t>(e - q - 1);
        break;
      }
      const size_t f = q;
      while (q < e && t[q] != u' ' && t[q] != u'\t') ++q;
      double v;
      if (ParseNumber(t + f, q - f, v)) {
        values.push_back(v);
        ++r.values;
      } else if (first) {
        r.hasKey = true;
        r.keyFrom = static_cast<uint32_t>(f);
        r.keyLen = static_cast<uint32_t>(q - f);
      }
      first = false;
    }
    if (r.hasKey || r.values > 0 || r.hasText) records.push_back(r);
    p = e;
    if (p < textLen && t[p] == u'\r') ++p;
    if (p < textLen && t[p] == u'\n') ++p;
  }

  // The commands as UTF-16 lines, '\n' after each.
  std::unique_ptr<char16_t[]> out(new char16_t[textLen * 2 + 64]);
  char16_t* o = out.get();
  for (const Record& r : records) {
    bool sep = false;
    if (r.hasKey) {
      for (uint32_t k = 0; k < r.keyLen; ++k) *o++ = t[r.keyFrom + k];
      sep = true;
    }
    for (uint32_t k = 0; k < r.values; ++k) {
      if (sep) *o++ = u' ';
      char buf[32];
      const char* end = std::to_chars(buf, buf + sizeof buf, values[r.valueFrom + k]).ptr;
      for (const char* c = buf; c != end; ++c) *o++ = static_cast<char16_t>(*c);
      sep = true;
    }
    if (r.hasText) {
      *o++ = u' ';
      *o++ = u'"';
      for (uint32_t k = 0; k < r.textLen; ++k) *o++ = t[r.textFrom + k];
    }
    *o++ = u'\n';
  }
  const size_t outLen = static_cast<size_t>(o - out.get());

  std::unique_ptr<unsigned char[]> bytes(new unsigned char[3 + outLen * 3]);
  bytes[0] = 0xEF, bytes[1] = 0xBB, bytes[2] = 0xBF;
  const size_t n = 3 + EncodeUtf8(out.get(), outLen, bytes.get() + 3);
  std::FILE* f = std::fopen(argv[2], "wb");
  if (!f || std::fwrite(bytes.get(), 1, n, f) != n || std::fclose(f) != 0) return 1;
  return 0;
}
