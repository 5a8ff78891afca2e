// Arbitrary bytes through the reader's whole path short of the file: decoding, lines,
// field division, the record choice and the records' effects. Any inconsistency aborts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "ReaderCheck.h"
#include "ZarProbe.h"
#include <tz37/exchange/ZarGaibu.h>
#include "exchange/ZarReader.h"
#include "platform/TextFile.h"

namespace {

void Fail(const char* what) {
  std::fprintf(stderr, "reader_fuzz: %s\n", what);
  std::abort();
}

// The division's own promises, checked on every line.
void CheckFields(std::u16string_view line, std::u16string& buf, zar::FieldEnds& ends) {
  const int32_t n = zar::DivideFields(line, buf, ends);
  if (n < 1 || n > zar::kMaxFields) Fail("field count");
  size_t b = 0;
  for (int32_t k = 0; k < n; ++k) {
    const size_t e = ends[size_t(k)];
    if (e < b) Fail("field ends");
    // Only the last field can be empty: a separator opens a field only behind a full one.
    if (e == b && k + 1 < n) Fail("empty inner field");
    b = e;
  }
  if (b != buf.size() || buf.size() > line.size()) Fail("field buffer");
  for (char16_t c : buf)
    if (c < u' ') Fail("control character in a field");
  const std::u16string_view f0 = std::u16string_view(buf).substr(0, ends[0]);
  if (zar::FindRecord(f0, n) != zar::FindRecordInOrder(f0, n)) Fail("record choice");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::u16string text;
  platform::TextEncoding encoding;
  platform::DecodeText(bytes, text, encoding);
  std::vector<std::u16string_view> lines;
  platform::SplitLines(text, lines);

  TJGdata jg;
  TJGdataProbe p{jg};
  std::u16string buf;
  zar::FieldEnds ends{};
  for (const std::u16string_view line : lines) {
    CheckFields(line, buf, ends);
    p.ParseTempLine(line);
  }
  const std::string fault = tztest::CheckReadModel(jg);
  if (!fault.empty()) Fail(fault.c_str());
  return 0;
}
