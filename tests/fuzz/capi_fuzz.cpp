// Arbitrary bytes as a sequence of calls of the C interface (tz37.h), with any arguments a
// caller could pass through a valid handle: indices out of range, unknown field names,
// wrong kinds, text that is not UTF-8, numbers that are not finite, bad paths. Every call
// must return a status (never crash), and the message must follow it. A breach aborts.
#include <tz37/tz37.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/ProcessFolder.h"

namespace {

// Turns the input into arguments, read front to back. Reading past the end gives zeros instead of
// failing, so each reader works on any input, however short, and the same bytes always decode the
// same way.
class Bytes {
 public:
  // Keeps the pointer without copying, so the data must outlive this object.
  Bytes(const uint8_t* d, size_t n) : d_(d), n_(n) {}
  bool empty() const { return at_ >= n_; }
  uint8_t u8() { return at_ < n_ ? d_[at_++] : 0; }
  // First byte is the highest: FF FF FF FE gives -2. If the input ends early the low bytes are
  // zero, so a lone 01 gives 16777216.
  int32_t i32() {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v = v << 8 | u8();
    return static_cast<int32_t>(v);
  }
  double f64() {
    uint64_t v = 0;
    for (int k = 0; k < 8; ++k) v = v << 8 | u8();
    // Copies the bit pattern as it is, so NaN, infinities and denormals can all come out.
    double d;
    std::memcpy(&d, &v, sizeof d);
    return d;
  }
  // Up to 255 raw bytes, as a C string (a zero byte ends it early).
  std::string str() {
    // All the announced bytes are consumed even when a zero cuts the result: 03 41 00 42 yields
    // "A" and uses up four bytes.
    const size_t len = u8();
    std::string s;
    for (size_t k = 0; k < len && !empty(); ++k) s.push_back(static_cast<char>(u8()));
    return std::string(s.c_str());
  }
  // Like str() but with a two-byte length, up to 65535, and with zero bytes kept, since file
  // contents are passed with an explicit size.
  std::string blob() {
    size_t len = static_cast<size_t>(u8()) << 8 | u8();
    std::string s;
    for (size_t k = 0; k < len && !empty(); ++k) s.push_back(static_cast<char>(u8()));
    return s;
  }

 private:
  const uint8_t* d_;
  size_t n_;
  size_t at_ = 0;
};

// Plain and dotted names, then broken ones at the end: empty, a trailing dot, one level too many.
const char* const kNames[] = {"x1", "y1", "x2", "y2", "cx", "cr", "he", "st", "fo", "nam",
                              "CrvNo", "Color", "att.Col", "att.Lay", "att.Attr", "lin.x1",
                              "lin.att.Col", "txt.st", "txt.mh", "txt.no", "cod", "fl", "ri",
                              "no", "cc", "cn", "bai", "att", "lin", "", "att.", "txt.st.x"};

// Case 14 passes a bad index as st, so the number printed is not always a status.
[[noreturn]] void Breach(const char* what, int st) {
  std::fprintf(stderr, "capi_fuzz: %s (status %d)\n", what, st);
  std::abort();
}

// Must run straight after the call that gave st, because it reads the handle's last message. The
// range test relies on TZ37_OK and TZ37_NO_MEMORY being the lowest and highest codes, so a status
// added outside them would be reported as a breach.
void Check(tz37_model* m, int st) {
  if (st < TZ37_OK || st > TZ37_NO_MEMORY) Breach("a status outside the documented ones", st);
  const char* e = tz37_last_error(m);
  if (!e) Breach("a null message", st);
  if (st == TZ37_OK && *e) Breach("a message after success", st);
  if (st != TZ37_OK && !*e) Breach("a failure without a message", st);
}

// An index: mostly near the entities, sometimes anything.
int32_t Index(Bytes& b, tz37_model* m) {
  const uint8_t k = b.u8();
  // Gives -2 to 5, or count-5 to count+2, so both ends are crossed. For example k = 13 gives 5 - 2
  // + count - 3 = count, the first index past the end.
  if (k < 200) return static_cast<int32_t>(k % 8) - 2 + (k / 8 % 2 ? tz37_entity_count(m) - 3 : 0);
  return b.i32();
}

std::string Field(Bytes& b) {
  const uint8_t k = b.u8();
  // 224 is seven times the 32 names, so each is equally likely; the other 32 byte values take a
  // name from the input.
  return k < 224 ? kNames[k % (sizeof kNames / sizeof *kNames)] : b.str();
}

std::string Path(Bytes& b, const std::filesystem::path& dir) {
  std::string name = b.str();
  // Slashes are replaced so that the name adds a single path component: "a/b" becomes "a_b". An
  // empty name leaves the folder's own path with a trailing slash.
  for (char& c : name)
    if (c == '/') c = '_';
  const std::u8string d = dir.u8string();
  return std::string(d.begin(), d.end()) + "/" + name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Static, so one folder serves all inputs of the process and is removed at exit.
  static const tzfuzz::ProcessFolder scratch("tz37-capi-fuzz-");
  Bytes b(data, size);
  tz37_model* m = tz37_model_new();
  // Without a handle there is nothing to test, so this is not counted as a breach.
  if (!m) return 0;
  const std::string file = b.blob();
  Check(m, tz37_read_memory(m, file.data(), file.size()));
  // One model lives through all rounds, so each call meets the state the earlier ones left. The
  // cap of 48 bounds the work per input.
  for (int calls = 0; calls < 48 && !b.empty(); ++calls) {
    const int32_t n = tz37_entity_count(m);
    // One flag per entity as counted at the start of this round. tz37_replace_kept gets no count,
    // so nothing that changes the number of entities may come between here and the switch.
    std::vector<unsigned char> flags(static_cast<size_t>(n > 0 ? n : 0));
    for (auto& f : flags) f = b.u8() & 1;
    int32_t over[8];
    for (auto& o : over) o = static_cast<int8_t>(b.u8());
    const int32_t* ov = b.u8() & 1 ? over : nullptr;
    const int whole = b.u8() & 1;
    double d = 0;
    int32_t v = 0;
    const char* s = nullptr;
    switch (b.u8() % 20) {
      case 0: {
        const std::string f = b.blob();
        Check(m, tz37_read_memory(m, f.data(), f.size()));
        break;
      }
      case 1: Check(m, tz37_read(m, Path(b, scratch.dir).c_str())); break;
      case 2: Check(m, tz37_save(m, Path(b, scratch.dir).c_str())); break;
      case 3: Check(m, tz37_get_number(m, Index(b, m), Field(b).c_str(), &d)); break;
      case 4: Check(m, tz37_set_number(m, Index(b, m), Field(b).c_str(), b.f64())); break;
      case 5: Check(m, tz37_get_integer(m, Index(b, m), Field(b).c_str(), &v)); break;
      // Small integers: a huge polyline number costs time by design, not a fault.
      case 6: Check(m, tz37_set_integer(m, Index(b, m), Field(b).c_str(), static_cast<int8_t>(b.u8()))); break;
      case 7: {
        Check(m, tz37_get_text(m, Index(b, m), Field(b).c_str(), &s));
        // Runs after Check, so the text must still be readable once the last message has been
        // fetched.
        if (s) (void)std::strlen(s);
        break;
      }
      case 8: Check(m, tz37_set_text(m, Index(b, m), Field(b).c_str(), b.str().c_str())); break;
      case 9: Check(m, tz37_send_all(m, ov, whole)); break;
      case 10: Check(m, tz37_send_one(m, Index(b, m), ov, whole)); break;
      case 11: {
        // Either the matching count or any value from 0 to 255.
        const size_t count = b.u8() & 1 ? flags.size() : b.u8();
        // A wrong count is refused before the flags are read; pass a buffer that holds it.
        std::vector<unsigned char> buf(flags);
        buf.resize(std::max(buf.size(), count));
        Check(m, tz37_send_kept(m, buf.data(), count, ov, whole));
        break;
      }
      case 12: Check(m, tz37_replace_kept(m, flags.empty() ? nullptr : flags.data())); break;
      case 13: Check(m, tz37_move(m, b.f64(), b.f64())); break;
      case 14: {
        // 0 to 16, one step beyond each end of the 1 to 15 that CheckEntityIndex accepts.
        const int kind = b.u8() % 17;
        std::vector<double> values(b.u8() % 11);
        for (auto& x : values) x = b.u8() & 1 ? b.f64() : static_cast<int8_t>(b.u8());
        tz37_attr at{b.u8(), b.u8() % 17, b.u8() % 17, b.u8(), b.u8(), b.u8(), b.u8()};
        const std::string text = b.str();
        int32_t index = 0;
        Check(m, tz37_add(m, kind, values.data(), values.size(), b.u8() & 1 ? text.c_str() : nullptr,
                          b.u8() & 1 ? &at : nullptr, &index));
        // The count is read after the call, so a new last entity passes. As index starts at 0, a
        // failing call on an empty model must still set it to -1, or 0 >= 0 counts as a breach.
        if (index < -1 || index >= tz37_entity_count(m)) Breach("a new index out of range", index);
        break;
      }
      case 15: Check(m, b.u8() & 1 ? tz37_send_line(m, b.str().c_str()) : tz37_comment(m, b.str().c_str())); break;
      case 16: {
        // x is -128 to 127, and % keeps its sign, so x % 12 below spans -11 to 11.
        const int32_t x = static_cast<int8_t>(b.u8()), mode = b.u8() % 3;
        switch (b.u8() % 8) {
          case 0: Check(m, tz37_s_col(m, x, mode)); break;
          case 1: Check(m, tz37_s_mjs(m, x % 12, b.f64(), 2, 0, x, mode)); break;
          case 2: Check(m, tz37_s_font(m, b.str().c_str())); break;
          case 3: Check(m, tz37_a_mjs(m, x % 12, b.f64(), 2, 0, x, mode)); break;
          case 4: Check(m, tz37_a_font(m, b.str().c_str())); break;
          case 5: Check(m, tz37_a_col(m, x, mode)); break;
          case 6: Check(m, tz37_init(m)); break;
          default: Check(m, tz37_s_attr(m, x)); break;
        }
        break;
      }
      case 17: {
        int32_t pl = 0;
        Check(m, b.u8() & 1 ? tz37_pline_start(m, &pl) : tz37_pline_end(m));
        break;
      }
      case 18: {
        // The calls in this case do not go through Check; they only have to return, and a line
        // that is not null must be readable to its end.
        const int32_t i = Index(b, m);
        (void)tz37_entity_sendable(m, i);
        (void)tz37_entity_position(m, i);
        (void)tz37_unsendable_count(m);
        const char* out = tz37_output_line(m, Index(b, m));
        if (out) (void)std::strlen(out);
        const char* name = nullptr;
        int type = 0, role = 0;
        (void)tz37_field_info(b.u8() % 17, b.u8() % 48, &name, &type, &role);
        break;
      }
      default: {
        const std::string flag = b.u8() & 1 ? "MojiCode" : b.str();
        int on = 0;
        Check(m, b.u8() & 1 ? tz37_set_flag(m, flag.c_str(), b.u8() & 1) : tz37_get_flag(m, flag.c_str(), &on));
        break;
      }
    }
  }
  tz37_model_free(m);
  return 0;
}
