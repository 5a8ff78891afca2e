// The cheapest way any program could do the job's work on the same files: job_floor
// without the UTF-16 text, on the bytes as they came.
//   byte_floor IN OUT
// Reads IN in one piece into one buffer of UTF-8 bytes and works on them in place: splits
// it into lines and fields as views into the buffer, converts every number with from_chars
// into one array of values, writes every record back into one output buffer (numbers with
// to_chars, CR LF after each line, the byte-order mark if IN had one) and writes OUT once.
// It splits and writes with job_floor's code (FloorRecords.h) and keeps, as job_floor does,
// what a model would keep (the bytes its records point into, the values) until the output
// is written; on a file with a byte-order mark both write the same bytes.
// What it leaves out, and the job does not: decoding or checking the text (a key or a text
// is copied as bytes, whatever it holds), other encodings, any meaning of a record (no
// entities, attributes, colours or selection), a temporary file, fsync and rename. No
// allocation per line or field; untouched room at the end of the output buffer costs no
// memory, so that buffer is sized for the worst case.
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "FloorRecords.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: byte_floor IN OUT\n");
    return 2;
  }
  std::FILE* in = std::fopen(argv[1], "rb");
  if (!in) return 1;
  std::fseek(in, 0, SEEK_END);
  const size_t size = static_cast<size_t>(std::ftell(in));
  std::fseek(in, 0, SEEK_SET);
  std::unique_ptr<char[]> bytes(new char[size]);
  if (std::fread(bytes.get(), 1, size, in) != size) return 1;
  std::fclose(in);
  const char* const t = bytes.get();
  const size_t bom = size >= 3 && t[0] == '\xEF' && t[1] == '\xBB' && t[2] == '\xBF' ? 3 : 0;

  std::vector<tzbench::FloorRecord> records;
  records.reserve(size / 8);
  std::vector<double> values;
  values.reserve(size / 2);
  tzbench::SplitRecords(t, bom, size, records, values);

  // Room for the worst case: every number at its longest.
  std::unique_ptr<char[]> out(
      new char[size + values.size() * (tzbench::kNumberChars + 1) + records.size() * 4]);
  char* o = out.get();
  for (size_t k = 0; k < bom; ++k) *o++ = t[k];
  o = tzbench::WriteRecords(t, records, values, std::string_view("\r\n"), o);
  const size_t n = static_cast<size_t>(o - out.get());
  std::FILE* f = std::fopen(argv[2], "wb");
  if (!f || std::fwrite(out.get(), 1, n, f) != n || std::fclose(f) != 0) return 1;
  return 0;
}
