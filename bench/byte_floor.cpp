// The cheapest way any program could do the job's work on the same files: one buffer of
// bytes in, one out, no UTF-16 and no model. The bytes may be UTF-8 or code page 932 alike:
// a second byte of 932 is never a blank, a double quote or a line break.
//   byte_floor IN OUT
// Reads IN in one piece and works on the bytes in place: splits each line into fields,
// converts every number with from_chars and at once back with to_chars into one output
// buffer (CR LF after each line, the byte-order mark if IN had one), and writes OUT once.
// Lines and fields are split as job_floor splits them (FloorRecords.h), and on a file with
// a byte-order mark both write the same bytes; unlike job_floor it keeps nothing between
// reading a line and writing it.
// What it leaves out, and the job does not: decoding or checking the text (a key or a text
// is copied as bytes, whatever it holds), any meaning of a record (no
// entities, attributes, colours or selection), a temporary file, fsync and rename. No
// allocation per line or field; untouched room at the end of the output buffer costs no
// memory, so that buffer is sized for the worst case.
#include <cstdio>
#include <memory>
#include <string_view>

#include "FloorRecords.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: byte_floor IN OUT\n");
    return 2;
  }
  size_t size = 0;
  const std::unique_ptr<char[]> bytes = tzbench::ReadInput(argv[1], size);
  if (!bytes) return 1;
  const char* const t = bytes.get();
  const size_t bom = size >= 3 && t[0] == '\xEF' && t[1] == '\xBB' && t[2] == '\xBF' ? 3 : 0;

  // Room for the worst case: every field a number of one character, written at its longest.
  std::unique_ptr<char[]> out(new char[3 + (size / 2 + 1) * (tzbench::kNumberChars + 2)]);
  char* o = out.get();
  for (size_t k = 0; k < bom; ++k) *o++ = t[k];
  o = tzbench::RewriteLines(t, bom, size, o);
  return tzbench::WriteOutput(argv[2], out.get(), static_cast<size_t>(o - out.get())) ? 0 : 1;
}
