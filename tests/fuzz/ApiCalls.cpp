// The call decoder behind the public-interface fuzz target. An input is a run of calls:
// one byte picks the operation, the following bytes its arguments. Arguments come mostly
// from tables of telling values (tolerance edges, range limits, NaN and infinities, lone
// surrogates, control characters), otherwise raw; attribute blocks and texts may be taken
// by reference from the model's own lists, as a program that copies entities passes them.
#include "fuzz/ApiCalls.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <tz37/exchange/ZarEntities.h>
#include <tz37/exchange/ZarGaibu.h>
#include "KindLists.h"
#include "fuzz/ModelCheck.h"
#include "fuzz/ReaderCheck.h"
#include "platform/KeyState.h"
#include "platform/TextFile.h"

namespace tzfuzz {
namespace {

namespace fs = std::filesystem;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Input::Int maps byte b straight to entry b, so the order of the 43 entries is part of the input
// format. Inserting or removing one shifts the meaning of stored inputs.
constexpr int32_t kInts[] = {
    0,   1,   -1,  2,    3,     4,     5,        7,        8,   9,   10,  11,        12,
    15,  16,  17,  18,   19,    20,    24,       31,       32,  63,  100, 101,       116,
    255, 256, 265, 356,  1000,  30000, 30001,    65280,    -2,  -3,  -7,  -8,        -16,
    16777215,  16777216, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};

// Read by Input::Real in the same way, byte b giving entry b of 33. The values around 1e-10 come
// as the value itself, its negative, its half and its double, so comparisons are tried on both
// sides.
const double kReals[] = {0.0,
                         -0.0,
                         1.0,
                         -1.0,
                         0.5,
                         2.0,
                         3.0,
                         4.0,
                         5.0,
                         10.0,
                         100.0,
                         420.0,
                         1e-10,
                         -1e-10,
                         5e-11,
                         2e-10,
                         1.00000000001,
                         1e15,
                         1e16,
                         9e-5,
                         0.1,
                         1.0 / 3.0,
                         123456789012345.6,
                         1e300,
                         -1e300,
                         std::numeric_limits<double>::max(),
                         std::numeric_limits<double>::lowest(),
                         std::numeric_limits<double>::min(),
                         std::numeric_limits<double>::denorm_min(),
                         kNaN,
                         -kNaN,
                         kInf,
                         -kInf};

// Code units that the writer and the reader treat specially.
constexpr char16_t kUnits[] = {u' ',    u'\u3000', u'\t',   u'\r',   u'\n',   0,       0x1F,
                               u'"',    u'$',      u'<',    u'>',    u'#',    u'=',    0xD800,
                               0xDBFF,  0xDC00,    0xDFFF,  0xFEFF,  0xFFFD,  0xFFFF,  0x7F,
                               0xA0,    0xFF61,    0xFF9F,  u'あ',   u'ゴ',   u'Ｍ',   u'ｱ'};

// INF, NAN and 1 2 3 4 are plain texts that look like number fields. NumbersFinite cuts a line at
// its quoted text so that such a text does not count as a bad number.
const char16_t* const kTexts[] = {u"", u"<>", u"<ＭＳ ゴシック>", u"a b", u" x ", u"INF", u"NAN",
                                  u"1 2 3 4", u"\u3000 \t", u"hq", u"\"", u"\xD83D\xDE00"};

// Scratch file names: a plain file, a drawing, one in a folder that does not exist, the
// empty name and the scratch folder itself.
const char* const kFiles[] = {"ZAR_TEMP.TXT", "b.zar", "missing/c.zar", "", "."};

// A forward cursor over the input bytes. Reads past the end give zero instead of failing, so a
// call cut off in the middle of its arguments still runs, with its remaining arguments decoded
// from zero bytes.
class Input {
 public:
  // The view does not own its bytes; the caller's buffer must outlive this object.
  explicit Input(std::string_view b) : b_(b) {}
  bool Done() const { return pos_ >= b_.size(); }
  size_t Left() const { return b_.size() - pos_; }
  // The cast to uint8_t keeps bytes from 0x80 up positive. With a signed char, 0xF0 would become
  // -16 and the range tests in Int, Real, Unit and Text would go wrong.
  uint8_t Byte() { return pos_ < b_.size() ? static_cast<uint8_t>(b_[pos_++]) : 0; }

  // Fills a T from the next sizeof(T) bytes in the host's byte order, with zeros for bytes beyond
  // the end. T must be trivially copyable; for a double this can produce NaN payloads and
  // denormals that the table lacks.
  template <class T>
  T Raw() {
    unsigned char buf[sizeof(T)];
    for (unsigned char& c : buf) c = Byte();
    T v;
    std::memcpy(&v, buf, sizeof v);
    return v;
  }

  // One byte usually suffices: 0 to 42 pick a table entry, 43 to 239 give b - 128, that is -85 to
  // 111, and 240 to 255 announce four raw bytes. Byte 130, for instance, yields 2.
  int32_t Int() {
    const uint8_t b = Byte();
    constexpr size_t n = std::size(kInts);
    if (b < n) return kInts[b];
    if (b < 0xF0) return static_cast<int32_t>(b) - 0x80;
    return Raw<int32_t>();
  }

  // Bytes 0 to 32 pick a table entry, 33 to 231 give quarter steps from -23.75 to 25.75, and the
  // rest announce eight raw bytes. Byte 130 yields (130 - 128) / 4 = 0.5, which a double holds
  // exactly.
  double Real() {
    const uint8_t b = Byte();
    constexpr size_t n = std::size(kReals);
    if (b < n) return kReals[b];
    if (b < 0xE8) return (static_cast<int>(b) - 0x80) / 4.0;
    return Raw<double>();
  }

  char16_t Unit() {
    const uint8_t b = Byte();
    constexpr size_t n = std::size(kUnits);
    if (b < n) return kUnits[b];
    // The 0x5F bytes after the table map to the printable ASCII range: with 28 table entries, byte
    // 28 gives a space and byte 122 gives 0x7E. Higher bytes take two raw bytes, so unpaired
    // surrogates can occur here too.
    if (b < n + 0x5F) return static_cast<char16_t>(0x20 + (b - n));
    return Raw<char16_t>();
  }

  // The first byte decides the form: below 12 a fixed text, from 0xF8 up a long one, otherwise 0
  // to 23 single units.
  std::u16string Text() {
    const uint8_t b = Byte();
    constexpr size_t fixed = std::size(kTexts);
    std::u16string s;
    if (b < fixed) return kTexts[b];
    if (b >= 0xF8) {
      // A long text: a short pattern repeated, to cross buffer sizes without long inputs.
      const size_t len = 200 + static_cast<size_t>(Byte()) * 64;
      // The pattern has 1 to 8 units and is appended whole, so the text may overshoot len: a
      // length of 200 with a pattern of 3 units ends at 201. The largest len is 200 + 255 * 64 =
      // 16520.
      const size_t plen = 1 + Byte() % 8;
      std::u16string pat;
      for (size_t i = 0; i < plen; ++i) pat += Unit();
      while (s.size() < len) s += pat;
      return s;
    }
    // The length wraps every 24 bytes: byte 12 gives an empty text, byte 35 gives 23 units and
    // byte 36 is empty again.
    const size_t len = (b - fixed) % 24;
    for (size_t i = 0; i < len; ++i) s += Unit();
    return s;
  }

  // The length is two bytes, low byte first, and is cut to what is left after them. A claimed
  // length of 500 with 3 bytes remaining returns those 3 and leaves the input done.
  std::string Bytes() {
    size_t len = Byte();
    len |= static_cast<size_t>(Byte()) << 8;
    len = std::min(len, Left());
    std::string s(b_.substr(pos_, len));
    pos_ += len;
    return s;
  }

 private:
  std::string_view b_;
  size_t pos_ = 0;
};

// The per-kind lists, for code that works on any kind: f(list, count). A number that names
// no kind stands for the lines.
template <class F>
auto OnList(TJGdata& j, int32_t kind, F&& f) {
  // The result type comes from calling f on the line list, so f must return something assignable
  // to it for the other lists as well. A lambda that returns a pointer, or null on some path,
  // needs an explicit return type, as in AttrArg::InModel.
  decltype(f(j.EntLine, j.EntLineN)) out{};
  if (!zar::SwitchKind(static_cast<zar::EntKind>(kind), [&](auto tag) {
        auto [list, count] = tztest::ListOf<decltype(tag)::kind>(j);
        out = f(list, count);
      }))
    out = f(j.EntLine, j.EntLineN);
  return out;
}

// For a number that names no kind this is the line count, following OnList; the callers here pass
// numbers obtained from zar::KindNo.
int32_t Count(TJGdata& j, int32_t kind) {
  return OnList(j, kind, [](auto&, int32_t n) { return n; });
}

// A position in a list of n > 0 records.
size_t Pick(int32_t v, int32_t n) {
  // Going through unsigned keeps the remainder non-negative: v = -1 with n = 10 gives 4294967295 %
  // 10 = 5, where a signed remainder would give -1 and index before the list. n = 0 would divide
  // by zero, so callers test the count first.
  return static_cast<size_t>(static_cast<uint32_t>(v) % static_cast<uint32_t>(n));
}

// The copy checks in CheckAddedAttr and CopyEntAttr rest on this comparison; a field left out here
// could be lost in copying without a report.
bool SameAttr(const TZarEntAttr& a, const TZarEntAttr& b) {
  return a.IPNo == b.IPNo && a.LGrp == b.LGrp && a.Lay == b.Lay && a.Col == b.Col &&
         a.Ltp == b.Ltp && a.Wid == b.Wid && a.Attr == b.Attr;
}

// An attribute block argument: seven values, or the block of a record in the model,
// looked up again before every call because the list may have moved since.
struct AttrArg {
  // When set, kind, index and part name a record and own is just the fallback for an empty list;
  // otherwise own is the argument.
  bool fromModel = false;
  int32_t kind = 1, index = 0, part = 0;  // part: a dimension's att, lin.att or txt.att
  TZarEntAttr own;

  static AttrArg Read(Input& in) {
    AttrArg a;
    const uint8_t s = in.Byte();
    if (s >= 0x80) {
      a.fromModel = true;
      // The low four bits give kind 1 to 15, with 15 wrapping to 1, and the upper four give the
      // part. Byte 0xA3 means kind 4 and part 10 % 3 = 1; byte 0x8F means kind 1 and part 2.
      a.kind = 1 + (s & 0x0F) % 15;
      a.part = (s >> 4) % 3;
      a.index = in.Int();
      return a;
    }
    // A braced list is evaluated from left to right, so the seven reads happen in a fixed order
    // and the same input decodes alike with every compiler.
    a.own = TZarEntAttr{in.Int(), in.Int(), in.Int(), in.Int(), in.Int(), in.Int(), in.Int()};
    return a;
  }

  // The record's own block when the model has such a record.
  TZarEntAttr* InModel(TJGdata& j) const {
    // The returned pointer goes into the list's storage and must not be kept over a call that can
    // grow that list.
    if (!fromModel) return nullptr;
    return OnList(j, kind, [&](auto& list, int32_t n) -> TZarEntAttr* {
      if (n <= 0) return nullptr;
      auto& r = list[Pick(index, n)];
      // This has to be if constexpr: the generic lambda is compiled for each record type, and lin
      // and txt are used as members of TZarEntDim alone.
      if constexpr (std::is_same_v<std::decay_t<decltype(r)>, TZarEntDim>) {
        if (part == 1) return &r.lin.att;
        if (part == 2) return &r.txt.att;
      }
      return &r.att;
    });
  }

  // Hands out a reference into the model when the record exists, so that the callee can meet an
  // argument that lies in the very list it is about to extend.
  const TZarEntAttr& Get(TJGdata& j) const {
    const TZarEntAttr* m = InModel(j);
    return m ? *m : own;
  }
};

// A text argument: its own, or a text held by the model (a stored text or font, an output
// line, the current font), passed by reference as a program would pass it.
struct TextArg {
  // Source 0 means own; 1 to 5 select a place in the model, resolved by Get.
  int32_t source = 0, index = 0;
  std::u16string own;

  // Sets cost only for a text of its own: one unit plus one per 32 code units, so 16520 units cost
  // 517. A text from the model leaves the caller's cost as it was.
  static TextArg Read(Input& in, int64_t& cost) {
    TextArg t;
    const uint8_t s = in.Byte();
    if (s >= 0xE0) {
      // Bytes 0xE0 to 0xFF cover the five sources: 0xE0 is 224, whose remainder 4 gives source 5,
      // the current font, and 0xE1 gives source 1.
      t.source = 1 + s % 5;
      t.index = in.Int();
      return t;
    }
    t.own = in.Text();
    cost = 1 + static_cast<int64_t>(t.own.size()) / 32;
    return t;
  }

  // If the chosen list is empty the result is own, which Read did not fill for a model source. The
  // reference is good until the model changes, hence the fresh Get for each repetition.
  const std::u16string& Get(TJGdata& j) const {
    switch (source) {
      case 1:
        if (j.EntTextN > 0) return j.EntText[Pick(index, j.EntTextN)].st;
        break;
      case 2:
        if (j.EntTextN > 0) return j.EntText[Pick(index, j.EntTextN)].fo;
        break;
      case 3:
        if (j.EntDimN > 0) return j.EntDim[Pick(index, j.EntDimN)].txt.st;
        break;
      case 4:
        if (j.t_MemN > 0) return j.t_Mem[Pick(index, j.t_MemN)];
        break;
      case 5:
        return j.CurFont;
      default:
        break;
    }
    return own;
  }
};

struct Reals {
  double v[8];
  // n must not exceed 8, the size of v; the calls below ask for 2 to 8. Values from n on are zero.
  static Reals Read(Input& in, int n) {
    Reals r{};
    for (int i = 0; i < n; ++i) r.v[i] = in.Real();
    return r;
  }
};

// The Escape key as the re-emission polls it: bit k of the mask is the key at poll k.
struct Escape {
  uint32_t mask = 0;
  uint32_t polls = 0;
  bool fired = false;
  // The poll number counts on from call to call and wraps after 32, so the mask repeats: mask 4
  // reports the key down at polls 2, 34, 66. fired stays set until Step resets it, which tells
  // Step that the key was seen down during the current call.
  static bool Poll(void* ctx) {
    auto* e = static_cast<Escape*>(ctx);
    const bool down = ((e->mask >> (e->polls++ % 32)) & 1u) != 0;
    e->fired = e->fired || down;
    return down;
  }
};

// The key source is global and holds a pointer to an Escape. Taking it back in the destructor
// keeps that pointer from outliving the Runner, whatever way Run is left.
struct KeySourceScope {
  explicit KeySourceScope(Escape& e) { platform::SetEscapeKeySource(&Escape::Poll, &e); }
  ~KeySourceScope() { platform::SetEscapeKeySource(nullptr, nullptr); }
};

// Run takes a byte modulo Count as the operation, so with 75 operations byte 80 means operation 5.
// Adding, removing or moving an enumerator gives stored inputs another meaning.
enum class Op : uint8_t {
  // Builder setters.
  A_LGrp, A_Lay, A_Col, A_Ltp, A_Wid, A_Mjs, A_Mbs, A_Font, A_PCol, A_SCol, A_SColRGB, A_Attr,
  // Builder adders; a flag byte chooses the overload with an attribute block.
  A_Line, A_Ten, A_Mark, A_Circle, A_Arc, A_Text, A_Dim, A_Solid2, A_Solid3, A_Solid4,
  A_SolidC, A_SolidD, A_SolidO, A_SolidG,
  // Attribute commands.
  S_LGrp, S_Lay, S_Col, S_Ltp, S_Wid, S_Mjs, S_Mbs, S_Font, S_PCol, S_SCol, S_SColRGB,
  // These three stand for the overloads of S_Attr: one integer, five flags and five integers.
  S_AttrInt, S_AttrBool, S_AttrInts,
  // Entity commands.
  S_Line, S_PLineStart, S_PLineEnd, S_PLine, S_PLineReset, S_PLineSet, S_Ten, S_Mark,
  S_Circle, S_Arc, S_Text, S_Dim, S_Solid2, S_Solid3, S_Solid4, S_SolidC, S_SolidD, S_SolidO,
  S_SolidG,
  // Stream, files, model.
  SendMem, S_Init, S_Comment, S_Area, SaveTempFile, OpenTempFile, S_EntAll, S_EntAllp,
  DataInit, DataFree, StopZarGaibu, CopyEntAttr,
  // The caller's side: public fields, the Escape key, raw files, repetition.
  SetField, SetEscape, WriteFile, Repeat,
  // Must stay last, as it is the modulus for decoding, and must fit in the uint8_t it is cast to.
  Count
};

// Inputs stop growing the model and the buffer beyond these: the faults sought show at
// block edges, not at millions of entries.
constexpr int64_t kWorkBudget = 300000;
// Run tests both limits between steps, so a repeated call that starts just below a limit still
// runs its repetitions and can pass it.
constexpr int32_t kMaxLines = 100000;

// Plays one input against a single model. Step decodes a call and makes it, Rep repeats it and
// counts its work, and AfterCall checks the result. The first fault ends the run, and its message
// carries the call's number.
class Runner {
 public:
  Runner(std::string_view bytes, const fs::path& scratch) : in_(bytes), scratch_(scratch) {}

  // Each turn consumes at least one byte, so the loop ends with the input if no fault or limit
  // ends it before. An empty result means that no fault was found.
  std::string Run() {
    KeySourceScope keys(escape_);
    while (!in_.Done() && fault_.empty() && work_ < kWorkBudget && jg_.t_MemN < kMaxLines) {
      int times = 1;
      uint8_t op = in_.Byte() % static_cast<uint8_t>(Op::Count);
      if (op == static_cast<uint8_t>(Op::Repeat)) {
        // Gives 2 to 2042 repetitions. A few input bytes can thus carry a list or the line buffer,
        // which grows in blocks of 1000, over a block edge.
        times = 2 + in_.Byte() * 8;
        op = in_.Byte() % static_cast<uint8_t>(Op::Count);
        // A repetition of Repeat itself is dropped: its bytes are used up, but no call is made or
        // counted.
        if (op == static_cast<uint8_t>(Op::Repeat)) continue;
      }
      Step(static_cast<Op>(op), times);
    }
    return fault_;
  }

 private:
  TJGdata jg_;
  Input in_;
  fs::path scratch_;
  Escape escape_;
  std::string fault_;
  int64_t work_ = 0;
  std::vector<int32_t> own_;  // positions of the lines that the caller sent with SendMem
  // Counts steps, not repetitions: a call repeated 50 times has one number in a fault message.
  int step_ = 0;
  int64_t cost_ = 1;  // work of one repetition of the current call

  // Keeps the first fault, since later ones may just follow from it.
  void Fail(const std::string& what) {
    if (fault_.empty()) fault_ = "call " + std::to_string(step_) + ": " + what;
  }

  fs::path File(uint8_t b) const {
    const char* name = kFiles[b % std::size(kFiles)];
    // The empty name has to stay an empty path. Appended to the scratch folder it would name the
    // folder itself, which the last entry of kFiles already covers.
    if (*name == '\0') return fs::path();
    return scratch_ / name;
  }

  // Runs f `times` times; the model's promises are checked once after the last.
  template <class F>
  void Rep(int times, F f) {
    // A fault found inside f stops the repetitions at once. The work is charged before f runs, at
    // the cost that TextArg::Read may have raised while the arguments were decoded.
    for (int k = 0; k < times && fault_.empty(); ++k) {
      work_ += cost_;
      f();
    }
  }

  // An adder with or without an attribute block. With one, the new record (if any) must
  // carry exactly the block as it was before the call, even when it was taken from a
  // record of the list that grew.
  template <class Plain, class WithAttr>
  void Adder(zar::EntKind kind, int times, Plain plain, WithAttr with) {
    // The flag byte comes after the call's own arguments, because Step decodes those before it
    // calls Adder. The overload without a block is run without an attribute check.
    const bool useAttr = (in_.Byte() & 1) != 0;
    if (!useAttr) return Rep(times, [&] { plain(); });
    const AttrArg at = AttrArg::Read(in_);
    Rep(times, [&] {
      const TZarEntAttr& ref = at.Get(jg_);
      // A copy, because ref may point into the list that with() extends; once the list has moved,
      // ref can no longer be read.
      const TZarEntAttr want = ref;
      const int32_t before = Count(jg_, zar::KindNo(kind));
      const int32_t before3 = jg_.EntSld3N;
      with(ref);
      CheckAddedAttr(kind, before, want);
      // A quadrilateral may come out as a triangle.
      if (kind == zar::EntKind::Solid4 && Count(jg_, zar::KindNo(kind)) == before)
        CheckAddedAttr(zar::EntKind::Solid3, before3, want);
    });
  }

  void CheckAddedAttr(zar::EntKind kind, int32_t before, const TZarEntAttr& want) {
    const int32_t n = Count(jg_, zar::KindNo(kind));
    // An adder may refuse its arguments, so an unchanged count is no fault; a growth by more than
    // one, or a shrinking list, is.
    if (n == before) return;
    if (n != before + 1) return Fail("an adder added more than one record");
    const bool ok = OnList(jg_, zar::KindNo(kind), [&](auto& list, int32_t cnt) {
      const auto& r = list[static_cast<size_t>(cnt) - 1];
      if constexpr (std::is_same_v<std::decay_t<decltype(r)>, TZarEntDim>) {
        TZarEntAttr t = want;
        // The text part of a dimension takes its colour from the character class cn when that is 1
        // to 10. With cn = 3, Mojisyu[3].MjsC = 5 and a block colour of 2, txt.att must hold 5
        // while att and lin.att hold 2. The range test also guards the index.
        if (r.txt.cn >= 1 && r.txt.cn <= 10) t.Col = jg_.Mojisyu[static_cast<size_t>(r.txt.cn)].MjsC;
        return SameAttr(r.att, want) && SameAttr(r.lin.att, want) && SameAttr(r.txt.att, t);
      } else {
        return SameAttr(r.att, want);
      }
    });
    if (!ok) {
      Fail("the attribute block of kind " + std::to_string(zar::KindNo(kind)) + " was not copied");
    }
  }

  void Step(Op op, int times) {
    ++step_;
    cost_ = 1;
    const int32_t before = jg_.t_MemN;
    // Cleared for each step so that a key press seen by an earlier call is not taken for an
    // interruption of this one. The poll count is left running.
    escape_.fired = false;
    // Tells AfterCall that the line buffer was started afresh, so that the remaining lines are
    // checked from 0 and the remembered caller lines are forgotten.
    bool cleared = false;
    bool callerLine = false;
    TJGdata& j = jg_;
    Input& in = in_;
    switch (op) {
      // A setter and the command of the same attribute take the same arguments.
      case Op::A_LGrp:
      case Op::S_LGrp: Ints1(op == Op::A_LGrp ? &TJGdata::A_LGrp : &TJGdata::S_LGrp, times); break;
      case Op::A_Lay:
      case Op::S_Lay: Ints1(op == Op::A_Lay ? &TJGdata::A_Lay : &TJGdata::S_Lay, times); break;
      case Op::A_Wid:
      case Op::S_Wid: Ints1(op == Op::A_Wid ? &TJGdata::A_Wid : &TJGdata::S_Wid, times); break;
      case Op::A_Mbs:
      case Op::S_Mbs: Ints1(op == Op::A_Mbs ? &TJGdata::A_Mbs : &TJGdata::S_Mbs, times); break;
      case Op::A_SCol:
      case Op::S_SCol: Ints1(op == Op::A_SCol ? &TJGdata::A_SCol : &TJGdata::S_SCol, times); break;
      case Op::A_Attr:
      case Op::S_AttrInt:
        // S_Attr is overloaded, and the conditional expression gives no target type to choose by,
        // so the cast names the overload with one integer.
        Ints1(op == Op::A_Attr ? &TJGdata::A_Attr : static_cast<void (TJGdata::*)(int32_t)>(&TJGdata::S_Attr), times);
        break;
      case Op::A_Col:
      case Op::S_Col: Ints2(op == Op::A_Col ? &TJGdata::A_Col : &TJGdata::S_Col, times); break;
      case Op::A_Ltp:
      case Op::S_Ltp: Ints2(op == Op::A_Ltp ? &TJGdata::A_Ltp : &TJGdata::S_Ltp, times); break;
      case Op::A_PCol:
      case Op::S_PCol: Ints2(op == Op::A_PCol ? &TJGdata::A_PCol : &TJGdata::S_PCol, times); break;
      case Op::A_SColRGB:
      case Op::S_SColRGB: {
        const auto f = op == Op::A_SColRGB ? &TJGdata::A_SColRGB : &TJGdata::S_SColRGB;
        // The values are read into variables first because the order in which function arguments
        // are evaluated is unspecified; reading inside the call could decode one input differently
        // from compiler to compiler. The other cases follow the same rule.
        const int32_t r = in.Int(), g = in.Int(), b = in.Int();
        Rep(times, [&] { (j.*f)(r, g, b); });
        break;
      }
      case Op::A_Mjs:
      case Op::S_Mjs: {
        const auto f = op == Op::A_Mjs ? &TJGdata::A_Mjs : &TJGdata::S_Mjs;
        const int32_t k = in.Int();
        const Reals r = Reals::Read(in, 3);
        const int32_t c = in.Int(), m = in.Int();
        Rep(times, [&] { (j.*f)(k, r.v[0], r.v[1], r.v[2], c, m); });
        break;
      }
      case Op::A_Font:
      case Op::S_Font: {
        const auto f = op == Op::A_Font ? &TJGdata::A_Font : &TJGdata::S_Font;
        const TextArg t = TextArg::Read(in, cost_);
        // Get runs again for each repetition because the call may have moved the text. With source
        // 5 the argument is the model's CurFont itself.
        Rep(times, [&] { (j.*f)(t.Get(j)); });
        break;
      }
      case Op::A_Line: {
        const Reals r = Reals::Read(in, 4);
        Adder(zar::EntKind::Line, times, [&] { j.A_Line(r.v[0], r.v[1], r.v[2], r.v[3]); },
              [&](const TZarEntAttr& at) { j.A_Line(at, r.v[0], r.v[1], r.v[2], r.v[3]); });
        break;
      }
      case Op::A_Ten: {
        const Reals r = Reals::Read(in, 2);
        Adder(zar::EntKind::Point, times, [&] { j.A_Ten(r.v[0], r.v[1]); },
              [&](const TZarEntAttr& at) { j.A_Ten(at, r.v[0], r.v[1]); });
        break;
      }
      case Op::A_Mark: {
        const Reals r = Reals::Read(in, 4);
        const int32_t c = in.Int();
        Adder(zar::EntKind::Mark, times, [&] { j.A_Mark(r.v[0], r.v[1], r.v[2], r.v[3], c); },
              [&](const TZarEntAttr& at) { j.A_Mark(at, r.v[0], r.v[1], r.v[2], r.v[3], c); });
        break;
      }
      case Op::A_Circle: {
        const Reals r = Reals::Read(in, 3);
        Adder(zar::EntKind::Circle, times, [&] { j.A_Circle(r.v[0], r.v[1], r.v[2]); },
              [&](const TZarEntAttr& at) { j.A_Circle(at, r.v[0], r.v[1], r.v[2]); });
        break;
      }
      case Op::A_Arc: {
        const Reals r = Reals::Read(in, 7);
        const auto& v = r.v;
        Adder(zar::EntKind::Arc, times, [&] { j.A_Arc(v[0], v[1], v[2], v[3], v[4], v[5], v[6]); },
              [&](const TZarEntAttr& at) { j.A_Arc(at, v[0], v[1], v[2], v[3], v[4], v[5], v[6]); });
        break;
      }
      case Op::A_Text: {
        const int32_t no = in.Int();
        const Reals r = Reals::Read(in, 4);
        // Has to come before Adder, since it sets the cost_ that Rep charges for each repetition.
        const TextArg t = TextArg::Read(in, cost_);
        const auto& v = r.v;
        Adder(zar::EntKind::Text, times, [&] { j.A_Text(no, v[0], v[1], v[2], v[3], t.Get(j)); },
              [&](const TZarEntAttr& at) { j.A_Text(at, no, v[0], v[1], v[2], v[3], t.Get(j)); });
        break;
      }
      case Op::A_Dim: {
        const Reals r = Reals::Read(in, 8);
        const TextArg t = TextArg::Read(in, cost_);
        const auto& v = r.v;
        Adder(zar::EntKind::Dim, times,
              [&] { j.A_Dim(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], t.Get(j)); },
              [&](const TZarEntAttr& at) {
                j.A_Dim(at, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], t.Get(j));
              });
        break;
      }
      case Op::A_Solid2: {
        const Reals r = Reals::Read(in, 4);
        const auto& v = r.v;
        Adder(zar::EntKind::Solid2, times, [&] { j.A_Solid2(v[0], v[1], v[2], v[3]); },
              [&](const TZarEntAttr& at) { j.A_Solid2(at, v[0], v[1], v[2], v[3]); });
        break;
      }
      case Op::A_Solid3: {
        const Reals r = Reals::Read(in, 6);
        const auto& v = r.v;
        Adder(zar::EntKind::Solid3, times, [&] { j.A_Solid3(v[0], v[1], v[2], v[3], v[4], v[5]); },
              [&](const TZarEntAttr& at) { j.A_Solid3(at, v[0], v[1], v[2], v[3], v[4], v[5]); });
        break;
      }
      case Op::A_Solid4: {
        const Reals r = Reals::Read(in, 8);
        const auto& v = r.v;
        Adder(zar::EntKind::Solid4, times, [&] { j.A_Solid4(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]); },
              [&](const TZarEntAttr& at) {
                j.A_Solid4(at, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
              });
        break;
      }
      case Op::A_SolidC:
      case Op::A_SolidD: {
        const Reals r = Reals::Read(in, 7);
        const int32_t c = in.Int();
        const auto& v = r.v;
        if (op == Op::A_SolidC) {
          Adder(zar::EntKind::SolidC, times, [&] { j.A_SolidC(v[0], v[1], v[2], v[3], v[4], v[5], v[6], c); },
                [&](const TZarEntAttr& at) {
                  j.A_SolidC(at, v[0], v[1], v[2], v[3], v[4], v[5], v[6], c);
                });
        } else {
          // Records made by A_SolidD are looked for in the list of kind SolidE; the names differ.
          Adder(zar::EntKind::SolidE, times, [&] { j.A_SolidD(v[0], v[1], v[2], v[3], v[4], v[5], v[6], c); },
                [&](const TZarEntAttr& at) {
                  j.A_SolidD(at, v[0], v[1], v[2], v[3], v[4], v[5], v[6], c);
                });
        }
        break;
      }
      case Op::A_SolidO:
      case Op::A_SolidG: {
        const Reals r = Reals::Read(in, 8);
        const auto& v = r.v;
        if (op == Op::A_SolidO) {
          Adder(zar::EntKind::SolidO, times, [&] { j.A_SolidO(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]); },
                [&](const TZarEntAttr& at) {
                  j.A_SolidO(at, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
                });
        } else {
          Adder(zar::EntKind::SolidG, times, [&] { j.A_SolidG(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]); },
                [&](const TZarEntAttr& at) {
                  j.A_SolidG(at, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
                });
        }
        break;
      }

      case Op::S_AttrBool: {
        const uint8_t b = in.Byte();
        // Bits 0 to 4 are the five flags in order: byte 0x15 passes true, false, true, false,
        // true.
        Rep(times, [&] { j.S_Attr((b & 1) != 0, (b & 2) != 0, (b & 4) != 0, (b & 8) != 0, (b & 16) != 0); });
        break;
      }
      case Op::S_AttrInts: {
        const int32_t a = in.Int(), b = in.Int(), c = in.Int(), d = in.Int(), e = in.Int();
        Rep(times, [&] { j.S_Attr(a, b, c, d, e); });
        break;
      }

      case Op::S_Line: {
        const Reals r = Reals::Read(in, 4);
        Rep(times, [&] { j.S_Line(r.v[0], r.v[1], r.v[2], r.v[3]); });
        break;
      }
      case Op::S_PLineStart: Rep(times, [&] { j.S_PLineStart(); }); break;
      case Op::S_PLineEnd: Rep(times, [&] { j.S_PLineEnd(); }); break;
      case Op::S_PLine:
        Rep(times, [&] {
          // Charges the current polyline length on top of the flat cost, read before the call, so
          // that repeating S_PLine on a long polyline uses up the budget.
          work_ += j.t_PLineN;
          j.S_PLine();
        });
        break;
      case Op::S_PLineReset: Rep(times, [&] { j.S_PLineReset(); }); break;
      case Op::S_PLineSet: {
        const Reals r = Reals::Read(in, 4);
        Rep(times, [&] { j.S_PLineSet(r.v[0], r.v[1], r.v[2], r.v[3]); });
        break;
      }
      case Op::S_Ten: {
        const Reals r = Reals::Read(in, 2);
        Rep(times, [&] { j.S_Ten(r.v[0], r.v[1]); });
        break;
      }
      case Op::S_Mark: {
        const Reals r = Reals::Read(in, 4);
        const int32_t c = in.Int();
        Rep(times, [&] { j.S_Mark(r.v[0], r.v[1], r.v[2], r.v[3], c); });
        break;
      }
      case Op::S_Circle: {
        const Reals r = Reals::Read(in, 3);
        Rep(times, [&] { j.S_Circle(r.v[0], r.v[1], r.v[2]); });
        break;
      }
      case Op::S_Arc: {
        const Reals r = Reals::Read(in, 7);
        const auto& v = r.v;
        Rep(times, [&] { j.S_Arc(v[0], v[1], v[2], v[3], v[4], v[5], v[6]); });
        break;
      }
      case Op::S_Text: {
        const int32_t no = in.Int();
        const Reals r = Reals::Read(in, 4);
        const TextArg t = TextArg::Read(in, cost_);
        Rep(times, [&] { j.S_Text(no, r.v[0], r.v[1], r.v[2], r.v[3], t.Get(j)); });
        break;
      }
      case Op::S_Dim: {
        const Reals r = Reals::Read(in, 8);
        const TextArg t = TextArg::Read(in, cost_);
        const auto& v = r.v;
        Rep(times, [&] { j.S_Dim(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], t.Get(j)); });
        break;
      }
      case Op::S_Solid2: {
        const Reals r = Reals::Read(in, 4);
        Rep(times, [&] { j.S_Solid2(r.v[0], r.v[1], r.v[2], r.v[3]); });
        break;
      }
      case Op::S_Solid3: {
        const Reals r = Reals::Read(in, 6);
        const auto& v = r.v;
        Rep(times, [&] { j.S_Solid3(v[0], v[1], v[2], v[3], v[4], v[5]); });
        break;
      }
      case Op::S_Solid4: {
        const Reals r = Reals::Read(in, 8);
        const auto& v = r.v;
        Rep(times, [&] { j.S_Solid4(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]); });
        break;
      }
      case Op::S_SolidC:
      case Op::S_SolidD: {
        const Reals r = Reals::Read(in, 7);
        const int32_t c = in.Int();
        const auto& v = r.v;
        if (op == Op::S_SolidC)
          Rep(times, [&] { j.S_SolidC(v[0], v[1], v[2], v[3], v[4], v[5], v[6], c); });
        else
          Rep(times, [&] { j.S_SolidD(v[0], v[1], v[2], v[3], v[4], v[5], v[6], c); });
        break;
      }
      case Op::S_SolidO:
      case Op::S_SolidG: {
        const Reals r = Reals::Read(in, 8);
        const auto& v = r.v;
        if (op == Op::S_SolidO)
          Rep(times, [&] { j.S_SolidO(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]); });
        else
          Rep(times, [&] { j.S_SolidG(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]); });
        break;
      }

      case Op::SendMem: {
        // The caller's own line, sent once: its text is the caller's business.
        const TextArg t = TextArg::Read(in, cost_);
        // A copy taken before the call: the argument may be a line of t_Mem itself, and storing a
        // new line can move the buffer and end the reference.
        const std::u16string want = t.Get(j);
        j.SendMem(t.Get(j));
        // Lets AfterCall record the line's position and leave it out of the checks on generated
        // lines, as a caller may send control characters or a bare NAN.
        callerLine = true;
        if (j.t_MemN < 1 || j.t_Mem[static_cast<size_t>(j.t_MemN) - 1] != want)
          Fail("SendMem did not store its line unchanged");
        break;
      }
      case Op::S_Init: Rep(times, [&] { j.S_Init(); }); break;
      case Op::S_Comment: {
        const TextArg t = TextArg::Read(in, cost_);
        Rep(times, [&] { j.S_Comment(t.Get(j)); });
        break;
      }
      case Op::S_Area: Rep(times, [&] { j.S_Area(); }); break;
      case Op::SaveTempFile: Save(File(in.Byte())); break;
      case Op::OpenTempFile: Open(File(in.Byte())); break;
      case Op::S_EntAll:
      case Op::S_EntAllp: {
        int32_t a[8];
        for (int32_t& v : a) v = in.Int();
        // The call's work is charged by the number of entities in the model. It is made once,
        // whatever the repeat count.
        work_ += j.EntN;
        if (op == Op::S_EntAll)
          j.S_EntAll(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
        else
          j.S_EntAllp(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
        if (escape_.fired) {
          // An abort throws the whole buffer away; only the closing layer lines may follow.
          cleared = true;
          if (j.t_MemN > 2) Fail("an interrupted re-emission kept " + std::to_string(j.t_MemN) + " lines");
        }
        break;
      }
      // With cleared set, a line sent by the caller loses its exemption, so if it were still in
      // the buffer with a control character, AfterCall would report it.
      case Op::DataInit: j.DataInit(); cleared = true; break;
      case Op::DataFree: j.DataFree(); cleared = true; break;
      case Op::StopZarGaibu: j.StopZarGaibu(); cleared = true; break;
      case Op::CopyEntAttr: {
        AttrArg to = AttrArg::Read(in);
        // The target must be a record, so a block of plain values is turned into a model
        // reference. Its kind, index and part then keep their defaults, which name the first
        // record of kind 1.
        to.fromModel = true;
        const AttrArg from = AttrArg::Read(in);
        TZarEntAttr* target = to.InModel(j);
        if (target) {
          // Copied first because source and target can be the same block, or become equal by the
          // copy; comparing with the source afterwards would prove less.
          const TZarEntAttr want = from.Get(j);
          j.CopyEntAttr(*target, from.Get(j));
          if (!SameAttr(*target, want)) Fail("CopyEntAttr");
        }
        break;
      }

      case Op::SetField: SetField(); break;
      // The poll count restarts with the new mask, so bit 0 answers the next poll.
      case Op::SetEscape: escape_.mask = in.Raw<uint32_t>(); escape_.polls = 0; break;
      case Op::WriteFile: {
        const fs::path p = File(in.Byte());
        // The bytes are read even when the file cannot be written, so the calls that follow decode
        // the same way whatever the folder holds.
        const std::string bytes = in.Bytes();
        // Rules out the empty name, the file in the missing folder, and the scratch folder itself.
        if (!p.empty() && fs::is_directory(p.parent_path()) && !fs::is_directory(p)) {
          std::ofstream f(p, std::ios::binary | std::ios::trunc);
          f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        break;
      }
      // Run resolves Repeat itself and its modulo excludes Count; the labels just keep the switch
      // complete.
      case Op::Repeat:
      case Op::Count:
        break;
    }
    AfterCall(before, cleared, callerLine);
  }

  void Ints1(void (TJGdata::*f)(int32_t), int times) {
    // Read once, ahead of Rep, so the repetitions share one value and use no further input.
    const int32_t a = in_.Int();
    Rep(times, [&] { (jg_.*f)(a); });
  }

  void Ints2(void (TJGdata::*f)(int32_t, int32_t), int times) {
    const int32_t a = in_.Int(), b = in_.Int();
    Rep(times, [&] { (jg_.*f)(a, b); });
  }

  // Writes the public fields directly, without going through a setter, so later calls meet values
  // that no setter has looked at.
  void SetField() {
    TJGdata& j = jg_;
    // Ten numbered cases and the default share the byte: 21 % 11 = 10 goes to the default, and 22
    // back to case 0.
    switch (in_.Byte() % 11) {
      case 0: j.WidF = (in_.Byte() & 1) != 0; break;
      case 1: j.MojiCode = (in_.Byte() & 1) != 0; break;
      case 2: j.Zusun = (in_.Byte() & 1) != 0; break;
      case 3: j.CurLGrp = in_.Int(); j.CurLay = in_.Int(); break;
      case 4: j.CurCol = in_.Int(); j.CurLtp = in_.Int(); break;
      case 5: j.CurWid = in_.Int(); break;
      case 6:
        j.CurMjs = in_.Int();
        j.CurMjsW = in_.Real();
        j.CurMjsH = in_.Real();
        j.CurMjsD = in_.Real();
        j.CurMjsC = in_.Int();
        break;
      case 7: j.CurFont = in_.Text(); break;
      case 8:
        j.AreaX1 = in_.Real();
        j.AreaY1 = in_.Real();
        j.AreaX2 = in_.Real();
        j.AreaY2 = in_.Real();
        break;
      case 9: {
        // Uses entries 1 to 10, the same range that CheckAddedAttr accepts for cn; byte 10 wraps
        // to entry 1.
        TZarMojisyu& m = j.Mojisyu[1 + in_.Byte() % 10];
        m.MjsW = in_.Real();
        m.MjsH = in_.Real();
        m.MjsD = in_.Real();
        m.MjsC = in_.Int();
        break;
      }
      default: {
        // Polyline numbers as a program may set them: sparse, huge or negative.
        const int32_t i = in_.Int(), crv = in_.Int();
        // Both numbers are read before the test, so an empty line list does not change how the
        // rest of the input decodes. Pick needs a count above zero.
        if (j.EntLineN > 0) j.EntLine[Pick(i, j.EntLineN)].CrvNo = crv;
        break;
      }
    }
  }

  // A saved file must be whole and readable: the reader takes it, in the encoding it was
  // written in, with the lines that were sent. A failed save leaves no file of that name.
  void Save(const fs::path& p) {
    work_ += jg_.t_MemN;
    // The path may be empty, a folder, or inside a folder that is not there. A refusal is accepted
    // in those cases, and for a usable name too, provided no file remains.
    const bool saved = jg_.SaveTempFile(p.u16string());
    std::error_code ec;
    if (!saved) {
      if (fs::is_regular_file(p, ec)) Fail("a failed save left its file");
      return;
    }
    if (!fs::is_regular_file(p, ec)) return Fail("a save that succeeded left no file");
    // A second model reads the file back, so the check leaves the model under test as it was.
    TJGdata back;
    if (!back.OpenTempFile(p.u16string())) return Fail("a saved file could not be read back");
    if (back.MojiCode != jg_.MojiCode) return Fail("a saved file came back in another encoding");
    const std::string model = tztest::CheckReadModel(back);
    if (!model.empty()) return Fail("a saved file read back as a broken model: " + model);

    std::vector<std::u16string> want;
    // An empty buffer is expected to be saved as the single line hq.
    if (jg_.t_MemN <= 0) want.push_back(u"hq");
    for (int32_t i = 0; i < jg_.t_MemN; ++i) want.push_back(jg_.t_Mem[static_cast<size_t>(i)]);
    bool breaks = false, ascii = true, surrogates = false;
    for (const std::u16string& l : want) {
      for (char16_t c : l) {
        breaks = breaks || c == u'\r' || c == u'\n' || c == 0;
        ascii = ascii && c >= 0x20 && c < 0x7F;
        // Counts surrogates in valid pairs as well, so a text with one character outside the basic
        // plane is not compared word for word.
        surrogates = surrogates || (c >= 0xD800 && c <= 0xDFFF);
      }
    }
    if (breaks) return;  // the caller's own lines may hold line breaks
    std::vector<std::u16string> got;
    if (!platform::LoadLines(p.u16string(), got)) return Fail("a saved file could not be loaded");
    if (got.size() != want.size()) return Fail("a saved file holds another number of lines");
    // Unchanged text is demanded just where the encoding surely holds it: with MojiCode set, lines
    // without surrogates; without it, printable ASCII. For other text the number of lines is still
    // compared, so a saved あ without MojiCode is checked by count alone.
    const bool exact = jg_.MojiCode ? !surrogates : ascii;
    if (exact && got != want) Fail("a saved file holds other lines than were sent");
  }

  void Open(const fs::path& p) {
    std::error_code ec;
    // Noted before the call, since the result of OpenTempFile is judged by whether the file was
    // there beforehand.
    const bool exists = fs::is_regular_file(p, ec);
    std::string head;
    if (exists) {
      std::ifstream f(p, std::ios::binary);
      char b[3] = {};
      f.read(b, 3);
      // gcount gives the bytes really read, so a file of one or two bytes yields a short head that
      // cannot equal the three-byte mark.
      head.assign(b, static_cast<size_t>(f.gcount()));
      // One unit per 16 bytes, so opening a large file repeatedly uses up the budget.
      work_ += static_cast<int64_t>(fs::file_size(p, ec) / 16);
    }
    const bool read = jg_.OpenTempFile(p.u16string());
    // The contents do not matter: even arbitrary bytes from WriteFile must be accepted, while a
    // missing file or a folder must be refused.
    if (read != exists) Fail(read ? "a missing file was read" : "an existing file was not read");
    // MojiCode must be true exactly when the file was read and starts with the UTF-8 mark. After a
    // refused open it must be false, whatever it was before.
    if (jg_.MojiCode != (read && head == "\xEF\xBB\xBF")) Fail("MojiCode does not follow the file");
  }

  // The promises that hold after every call, whatever the order of the calls.
  void AfterCall(int32_t before, bool cleared, bool callerLine) {
    const TJGdata& j = jg_;
    const std::string index = tztest::CheckEntityIndex(j, false);
    if (!index.empty()) return Fail(index);
    // The sign is tested first, so the cast cannot turn a negative count into a huge one. The
    // buffer has to consist of whole blocks of 1000: 1001 lines need a size of at least 2000, and
    // a size of 1500 is a fault.
    if (j.t_MemN < 0 || static_cast<size_t>(j.t_MemN) > j.t_Mem.size() || j.t_Mem.size() % 1000 != 0)
      return Fail("t_MemN " + std::to_string(j.t_MemN) + " for a buffer of " +
                  std::to_string(j.t_Mem.size()));
    // Unlike t_Mem, the polyline buffer has no spare room: count and size must be equal.
    if (j.t_PLineN < 0 || static_cast<size_t>(j.t_PLineN) != j.t_PLine.size())
      return Fail("t_PLineN " + std::to_string(j.t_PLineN) + " for " + std::to_string(j.t_PLine.size()));

    if (cleared) own_.clear();
    // Positions past the end are dropped when the buffer has shrunk. If they stayed, a generated
    // line stored later at such a position would escape the checks.
    own_.erase(std::remove_if(own_.begin(), own_.end(), [&](int32_t p) { return p >= j.t_MemN; }),
               own_.end());
    // SendMem puts its line last, so this is its position. It is added after the clean-up above,
    // which works on the old positions.
    if (callerLine) own_.push_back(j.t_MemN - 1);
    // Just the lines added by this call are checked: going from 120 to 125 lines checks 120 to
    // 124, and shrinking to 80 checks none.
    const int32_t from = cleared ? 0 : std::min(before, j.t_MemN);
    for (int32_t i = from; i < j.t_MemN; ++i) {
      if (std::find(own_.begin(), own_.end(), i) != own_.end()) continue;
      const std::u16string& line = j.t_Mem[static_cast<size_t>(i)];
      for (char16_t c : line) {
        if (c < 0x20) return Fail("control character in command line " + Show(i));
      }
      if (!NumbersFinite(line)) return Fail("a number that is not finite in line " + Show(i));
    }
  }

  // Line i as ASCII with \uXXXX escapes, for the fault message.
  std::string Show(int32_t i) const {
    std::string out = std::to_string(i) + " \"";
    for (char16_t c : jg_.t_Mem[static_cast<size_t>(i)]) {
      if (c >= 0x20 && c < 0x7F) {
        out += static_cast<char>(c);
      } else {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
        out += buf;
      }
    }
    return out + "\"";
  }

  // The number fields of a command line: everything before its free text, except in the
  // font line and the comment, which are free text after their keyword.
  static bool NumbersFinite(std::u16string_view line) {
    // These two kinds of line may hold NAN or INF as ordinary words, so they are passed without a
    // search.
    if (line.starts_with(u"cn\"$") || line.starts_with(u"h#")) return true;
    const size_t quote = line.find(u" \"");
    if (quote != std::u16string_view::npos) line = line.substr(0, quote);
    size_t b = 0;
    // The test is <= so that an empty field at the end of the line is visited too; after the last
    // field b becomes size + 1 and the loop stops.
    while (b <= line.size()) {
      size_t e = line.find(u' ', b);
      if (e == std::u16string_view::npos) e = line.size();
      const std::u16string_view f = line.substr(b, e - b);
      // Whole fields are compared, so a longer word that merely begins with INF does not count.
      if (f == u"NAN" || f == u"INF" || f == u"-INF") return false;
      b = e + 1;
    }
    return true;
  }
};

}  // namespace

// Returns the first fault as text, or an empty string when the calls kept their promises.
std::string RunCalls(std::string_view bytes, const std::filesystem::path& scratch) {
  // Every input starts from an empty folder, so that a finding replays alone.
  std::error_code ec;
  // Empties the folder but keeps it. If it cannot be opened, the error code form yields an end
  // iterator and the loop is skipped instead of throwing.
  for (const fs::directory_entry& e : fs::directory_iterator(scratch, ec)) fs::remove_all(e.path(), ec);
  Runner r(bytes, scratch);
  return r.Run();
}

}  // namespace tzfuzz
