#pragma once
// The value ranges of the attribute commands, the builder and the reader, with their
// fall-backs.

#include <cstdint>
#include <string>

#include <tz37/util/MyFunc.h>

namespace zar {

inline bool InRange(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

// Layer groups and layers are numbered 0 to 15.
inline bool IsLayerNo(int32_t v) { return InRange(v, 0, 15); }

// A text keyword number outside 0..9 is the horizontal text, 0.
inline int32_t TextNo(int32_t no) { return InRange(no, 0, 9) ? no : 0; }

// Text kinds 1 to 10 name an entry of the text-kind table; 0 is the free size.
inline bool IsFixedTextKind(int32_t cn) { return InRange(cn, 1, 10); }
inline bool IsTextKind(int32_t cn) { return InRange(cn, 0, 10); }

// A cc value outside 0..8 is 0.
inline int32_t Mbs(int32_t m) { return InRange(m, 0, 8) ? m : 0; }

// Line width: -1 stands for the current width; outside 0..30000 the width is 0.
inline int32_t Width(int32_t wid, int32_t current) {
  const int32_t w = wid == -1 ? current : wid;
  return InRange(w, 0, 30000) ? w : 0;
}

// A packed solid colour outside 0..FFFFFF is 0, and so is each RGB part outside 0..255.
inline int32_t SolidColour(int32_t v) { return InRange(v, 0, 0xFFFFFF) ? v : 0; }
inline int32_t SolidRGB(int32_t r, int32_t g, int32_t b) {
  auto part = [](int32_t p) { return InRange(p, 0, 255) ? p : 0; };
  return tz37::MakeRGB(part(r), part(g), part(b));
}

// An empty font name and "<>" stand for the current font.
inline const std::u16string& Font(const std::u16string& fnt, const std::u16string& current) {
  return fnt.empty() || fnt == u"<>" ? current : fnt;
}

// The attribute bits 1, 2, 4, 8 and 16 ("z1".."z5"); the host takes "z5" alone, never "z4"
// beside it, and higher bits mean nothing.
inline int32_t AttrBits(int32_t att) {
  int32_t a = att & (1 | 2 | 4 | 16);
  if ((att & 8) != 0 && (att & 16) == 0) a |= 8;
  return a;
}

}  // namespace zar
