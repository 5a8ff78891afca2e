#pragma once
// Code page 932 as the system converts it, in tables generated from a dump of the system's
// own calls (Cp932Tables.cpp, by scripts/gen_cp932_tables.py).

#include <cstdint>

namespace platform::cp932 {

constexpr int kLeadBytes = 60;

// Every byte alone; a lead byte alone (at the end of the data, or before a NUL) included.
extern const char16_t kSingle[256];
// 0 for a byte that starts no pair, otherwise its row in kPair plus one.
extern const uint8_t kLeadRow[256];
// A lead byte and the byte after it, whatever that is (a NUL is never taken: entry 0 is
// unused).
extern const char16_t kPair[kLeadBytes][256];
// Code unit u encodes to kEncodeRows[kEncodePage[u >> 8]][u & 0xFF]: one byte when the
// value is below 0x100, otherwise its high byte, then its low byte.
extern const uint8_t kEncodePage[256];
extern const uint16_t kEncodeRows[][256];

}  // namespace platform::cp932
