// The C interface of tz37.h over TJGdata. Every entry point catches everything: nothing
// may unwind into a caller that is not C++.
#include <tz37/tz37.h>

#include <tz37/exchange/ZarEntities.h>
#include <tz37/exchange/ZarGaibu.h>
#include <tz37/exchange/ZarRecolour.h>
#include <tz37/exchange/ZarToolKit.h>
#include <tz37/util/MyFunc.h>
#include <tz37/version.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <new>
#include <random>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "capi/Utf8.h"
#include "exchange/ZarKindTable.h"

// The handle behind every call of the C interface. `jg` holds the entities and the output lines
// and is never null: a read puts a new TJGdata in its place, which also drops the flags, the
// output and every address taken from the old one. The two strings keep returned text alive after
// a call has ended, so a handle must not be used by two threads at once.
struct tz37_model {
  std::unique_ptr<TJGdata> jg = std::make_unique<TJGdata>();
  // Guard() clears this at the start of each call it runs, so a pointer from tz37_last_error()
  // holds only until the next such call. The plain queries (counts, kinds, output lines) do not
  // touch it.
  std::string error;  // the last failure's message
  // Shared by tz37_get_text() and tz37_output_line(): each overwrites what the other returned, so
  // a caller must copy the text before the next of these calls on the same model.
  std::string out;    // the last string handed out
};

namespace {

using zar::EntKind;
using zar::FieldRole;

// --- The kinds ---------------------------------------------------------------------------
// Everything that goes from a kind number to a record type, a list or an adder is here.

template <EntKind K, class R>
struct KindRef {
  static constexpr EntKind kind = K;
  using Record = R;
  // Pointers to members, not to data: a KindRef belongs to no model and is applied to one, as in
  // `(*m->jg).*ref.count`.
  std::vector<R> TJGdata::*list;
  int32_t TJGdata::*count;
};

// Calls f(KindRef) for kind number `kind`, through the library's one switch over the kinds
// and its kind table; false, without a call, outside 1..15.
template <class F>
bool WithKindNo(int kind, F&& f) {
  if (kind < 1 || kind > zar::kKindCount) return false;
  return zar::SwitchKind(static_cast<EntKind>(kind), [&](auto tag) {
    using Row = zar::Kind<decltype(tag)::kind>;
    // SwitchKind takes a generic lambda, so `f` is compiled for every kind and must accept each
    // KindRef. A caller that cannot handle a kind has to branch with `if constexpr`, as
    // ValueCount() does for block insertions.
    f(KindRef<Row::kind, typename Row::Record>{Row::list, Row::count});
  });
}

#define TZ37_KIND_NAME(K, no, R, List, Count) #K,
// Entry 0 is null so that a kind number is its own index. The order of the kind list therefore
// matters; the assertion below stops the build if a name lands on the wrong number.
constexpr std::array<const char*, zar::kKindCount + 1> kKindNames = {nullptr,
                                                                   TZ37_ENT_KINDS(TZ37_KIND_NAME)};
#undef TZ37_KIND_NAME

// The names handed out as C strings are the library's own.
constexpr bool NamesAreTheLibrarys() {
  // Starts at 1 because entry 0 is a null pointer and cannot be compared as text.
  for (int k = 1; k <= zar::kKindCount; ++k)
    if (zar::KindName(static_cast<EntKind>(k)) != kKindNames[static_cast<size_t>(k)]) return false;
  return true;
}
static_assert(NamesAreTheLibrarys());

// The builder's adder of each kind, from the kind's values in the order of its command
// (RecordFields<R>::values, the text aside).
void AddByKind(TJGdata& jg, int kind, const double* v, const std::u16string& text,
               const TZarEntAttr* at) {
  // Converting a double outside the int32_t range is undefined, so the value must have been
  // checked before; tz37_add() does that for the position IntegerValue() names.
  auto n = [&](int k) { return static_cast<int32_t>(v[k]); };
  // A kind added to the list stops the build here. Without this it would fall into `default`, and
  // tz37_add() would report success with nothing added.
  static_assert(zar::kKindCount == 15 && zar::KindNo(EntKind::SolidG) == 15,
                "one case below for every kind of the kind list, block insertions aside");
  // Each case calls one of two overloads: with the caller's attributes when `at` is given, without
  // them when it is null. `v` is read without a length check, so it must hold ValueCount(kind)
  // values. Only kinds 4 and 7 use `text`.
  switch (kind) {
    case 1: at ? jg.A_Line(*at, v[0], v[1], v[2], v[3]) : jg.A_Line(v[0], v[1], v[2], v[3]); break;
    case 2: at ? jg.A_Circle(*at, v[0], v[1], v[2]) : jg.A_Circle(v[0], v[1], v[2]); break;
    case 3:
      at ? jg.A_Arc(*at, v[0], v[1], v[2], v[3], v[4], v[5], v[6])
         : jg.A_Arc(v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
      break;
    case 4:
      at ? jg.A_Text(*at, n(0), v[1], v[2], v[3], v[4], text)
         : jg.A_Text(n(0), v[1], v[2], v[3], v[4], text);
      break;
    case 5: at ? jg.A_Ten(*at, v[0], v[1]) : jg.A_Ten(v[0], v[1]); break;
    case 6:
      at ? jg.A_Mark(*at, v[0], v[1], v[2], v[3], n(4)) : jg.A_Mark(v[0], v[1], v[2], v[3], n(4));
      break;
    case 7:
      at ? jg.A_Dim(*at, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], text)
         : jg.A_Dim(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], text);
      break;
    case 9: at ? jg.A_Solid2(*at, v[0], v[1], v[2], v[3]) : jg.A_Solid2(v[0], v[1], v[2], v[3]); break;
    case 10:
      at ? jg.A_Solid3(*at, v[0], v[1], v[2], v[3], v[4], v[5])
         : jg.A_Solid3(v[0], v[1], v[2], v[3], v[4], v[5]);
      break;
    case 11:
      at ? jg.A_Solid4(*at, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7])
         : jg.A_Solid4(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
      break;
    // The eighth value is an integer code here and in kind 13, while kinds 14 and 15 pass theirs
    // as a double. IntegerValue() has to return 7 for just these two.
    case 12:
      at ? jg.A_SolidC(*at, v[0], v[1], v[2], v[3], v[4], v[5], v[6], n(7))
         : jg.A_SolidC(v[0], v[1], v[2], v[3], v[4], v[5], v[6], n(7));
      break;
    case 13:
      at ? jg.A_SolidD(*at, v[0], v[1], v[2], v[3], v[4], v[5], v[6], n(7))
         : jg.A_SolidD(v[0], v[1], v[2], v[3], v[4], v[5], v[6], n(7));
      break;
    case 14:
      at ? jg.A_SolidO(*at, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7])
         : jg.A_SolidO(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
      break;
    case 15:
      at ? jg.A_SolidG(*at, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7])
         : jg.A_SolidG(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
      break;
    default: break;
  }
}

// The value of a kind's command that is an integer (a text's keyword number, a mark's
// code, an arc solid's code), passed to tz37_add() as a double; -1 for none.
constexpr int IntegerValue(int kind) {
  switch (kind) {
    case 4: return 0;
    case 6: return 4;
    case 12: case 13: return 7;
    default: return -1;
  }
}

// The position of the first integer among a record type's command values, strings aside.
template <class R>
constexpr int FirstIntegerValue() {
  // `k` counts the values that are not strings, so it runs in step with the array given to
  // tz37_add(). For a mark, four doubles come before the integer: `k` is 4 when the int32_t is
  // met, and 4 is the result. With no integer the result stays -1.
  int at = -1, k = 0;
  std::apply(
      [&](const auto&... v) {
        auto one = [&](const auto& f) {
          using T = std::remove_cvref_t<decltype(zar::Get(std::declval<R&>(), f))>;
          // The test comes before the increment, which makes the position zero-based; `at < 0`
          // keeps the first integer if there are several.
          if (std::is_same_v<T, int32_t> && at < 0) at = k;
          if (!std::is_same_v<T, std::u16string>) ++k;
        };
        (one(v), ...);
      },
      zar::RecordFields<R>::values);
  return at;
}

// The positions above are those of the record tables, kind by kind.
constexpr bool IntegerValuesAgree() {
  // Ties the hand-written switch in IntegerValue() to the record tables at compile time. Block
  // insertions are excused because no adder takes them. Only the first integer of a kind is
  // compared, so a second one in a command would need its own check in tz37_add().
  bool ok = true;
#define TZ37_KIND_INTEGER(K, no, R, List, Count) \
  ok = ok && (EntKind::K == EntKind::Block || IntegerValue(no) == FirstIntegerValue<R>());
  TZ37_ENT_KINDS(TZ37_KIND_INTEGER)
#undef TZ37_KIND_INTEGER
  return ok;
}
static_assert(IntegerValuesAgree());

// --- Fields, from the record tables ------------------------------------------------------

struct Leaf {
  // A field inside a nested record carries the outer name, a full stop and its own name, as in an
  // outer name followed by ".Lay". FindField() compares the whole string, case included.
  std::string name;
  // TZ37_NUMBER, TZ37_INTEGER or TZ37_TEXT. It is what makes the cast of the untyped address in
  // the getters and setters valid.
  int type;
  int role;
  // The field's address in a record of its kind.
  std::function<void*(void*)> at;
};
using Leaves = std::vector<Leaf>;

template <class T>
constexpr int TypeOf() {
  // Whatever is neither double nor int32_t counts as text, and the text calls cast its address to
  // std::u16string. A record may therefore gain only members of these three types, or nested
  // records that Flatten() takes apart.
  if constexpr (std::is_same_v<T, double>) return TZ37_NUMBER;
  else if constexpr (std::is_same_v<T, int32_t>) return TZ37_INTEGER;
  else return TZ37_TEXT;
}

template <class R>
void Flatten(Leaves& out, const std::string& prefix, const std::function<R*(void*)>& base) {
  // Walks the field table of R in order and appends one leaf for each plain value, going down into
  // nested records. `base` leads from the untyped address of the outermost record to the R inside
  // it, so a leaf at any depth is reached from the same starting address.
  std::apply(
      [&](const auto&... field) {
        auto one = [&](const auto& f) {
          using T = std::remove_cvref_t<decltype(std::declval<R&>().*f.member)>;
          const auto m = f.member;
          const std::string name = prefix + std::string(f.name);
          if constexpr (std::is_same_v<T, TZarEntAttr>) {
            // The attribute record is spelled out here as seven integers, all given the attribute
            // role. The closures below copy `base` and both member pointers, since the leaves
            // outlive this call.
            static constexpr std::pair<int32_t TZarEntAttr::*, const char*> kAttr[] = {
                {&TZarEntAttr::IPNo, "IPNo"}, {&TZarEntAttr::LGrp, "LGrp"},
                {&TZarEntAttr::Lay, "Lay"},   {&TZarEntAttr::Col, "Col"},
                {&TZarEntAttr::Ltp, "Ltp"},   {&TZarEntAttr::Wid, "Wid"},
                {&TZarEntAttr::Attr, "Attr"}};
            for (const auto& [am, an] : kAttr)
              out.push_back({name + "." + an, TZ37_INTEGER, TZ37_ROLE_ATTRIBUTE,
                             [base, m, am = am](void* r) -> void* { return &((base(r)->*m).*am); }});
          } else if constexpr (requires { zar::RecordFields<T>::fields; }) {
            // A member whose type has its own field table is flattened in turn. The new `base`
            // first applies the old one and then steps into the member, so the chain grows by one
            // step for each level.
            Flatten<T>(out, name + ".",
                       std::function<T*(void*)>([base, m](void* r) { return &(base(r)->*m); }));
          } else {
            out.push_back({name, TypeOf<T>(), static_cast<int>(f.role),
                           [base, m](void* r) -> void* { return &(base(r)->*m); }});
          }
        };
        (one(field), ...);
      },
      zar::RecordFields<R>::fields);
}

// The fields of every kind, built once.
const std::array<Leaves, 16>& FieldTables() {
  // Built on first use; the language makes this initialisation thread-safe and tries it again on
  // the next call if it throws. Nothing changes the tables afterwards, so pointers to leaves and
  // to their names stay valid until the program ends.
  static const std::array<Leaves, 16> tables = [] {
    std::array<Leaves, 16> t;
    for (int k = 1; k <= 15; ++k)
      WithKindNo(k, [&](auto ref) {
        using R = typename decltype(ref)::Record;
        // The cast back from void* is valid only if the address was made from a pointer to this
        // same R. FindField() keeps to that by storing `&r` together with the kind it was visited
        // as.
        Flatten<R>(t[static_cast<size_t>(k)], "",
                   std::function<R*(void*)>([](void* r) { return static_cast<R*>(r); }));
      });
    return t;
  }();
  return tables;
}

// The number of values of a kind's command, its text aside.
int ValueCount(int kind) {
  // Stays -1 for a number outside 1..15 and for block insertions; tz37_add() takes that as "cannot
  // be built". Zero would mean a kind that needs no values.
  int count = -1;
  WithKindNo(kind, [&](auto ref) {
    using R = typename decltype(ref)::Record;
    if constexpr (decltype(ref)::kind != EntKind::Block) {
      count = 0;
      // The record serves only to name the types of its values; none of its contents are read. A
      // mark, whose adder reads v[0] to v[4], gives 5, and a string value adds nothing because
      // tz37_add() takes it as a separate argument.
      R r{};
      std::apply(
          [&](const auto&... v) {
            ((count += std::is_same_v<std::remove_cvref_t<decltype(zar::Get(r, v))>,
                                      std::u16string>
                           ? 0
                           : 1),
             ...);
          },
          zar::RecordFields<R>::values);
    }
  });
  return count;
}

// --- Calls -------------------------------------------------------------------------------

int Fail(tz37_model* m, int status, std::string message) {
  // Returns the status it was given, so that a caller can record the message and leave in one
  // statement.
  if (m) m->error = std::move(message);
  return status;
}

// Runs a call that returns a status; nothing escapes.
template <class F>
int Guard(tz37_model* m, F&& f) {
  // With no model there is nowhere to keep a message; tz37_last_error() has a fixed text for the
  // null handle.
  if (!m) return TZ37_BAD_ARGUMENT;
  try {
    // Cleared before the work, so that after a successful call the message is empty and not that
    // of an earlier failure.
    m->error.clear();
    return f();
  } catch (const std::bad_alloc&) {
    return Fail(m, TZ37_NO_MEMORY, "out of memory");
  } catch (const std::exception& e) {
    // Exceptions other than bad_alloc share the status TZ37_NO_MEMORY; only the message tells them
    // apart.
    return Fail(m, TZ37_NO_MEMORY, std::string("internal failure: ") + e.what());
  } catch (...) {
    return Fail(m, TZ37_NO_MEMORY, "internal failure");
  }
}

// Runs a query with a plain result; `none` when anything fails.
template <class T, class F>
T Quietly(T none, F&& f) {
  // For queries whose return value has no room for a status. The failure leaves no trace in the
  // model's message, so `none` must be a value the caller can live with as an answer.
  try {
    return f();
  } catch (...) {
    return none;
  }
}

// UTF-8 text in, or a status.
int Text(tz37_model* m, const char* s, const char* what, std::u16string& out) {
  // `what` opens the message, as in "the path is null". `out` is to be used only when the result
  // is TZ37_OK.
  if (!s) return Fail(m, TZ37_BAD_ARGUMENT, std::string(what) + " is null");
  if (!tz37capi::DecodeUtf8(s, out))
    return Fail(m, TZ37_BAD_ARGUMENT, std::string(what) + " is not UTF-8");
  return TZ37_OK;
}

// Lets a name supplied by the caller into a message only when it is UTF-8, so that the message
// itself stays UTF-8.
std::string Shown(const char* s) {
  std::u16string u;
  return tz37capi::DecodeUtf8(s, u) ? std::string(s) : std::string("(not UTF-8)");
}

std::string EntryName(int32_t i) { return "entity " + std::to_string(i); }

// The record of index entry i, its kind and the leaf `field`; or a status.
struct FieldRef {
  // Points into a record held by the model. Adding an entity can move the records and a read
  // destroys them, so the address is used at once and never kept between calls.
  void* address = nullptr;
  const Leaf* leaf = nullptr;
};
int FindField(tz37_model* m, int32_t i, const char* field, int type, FieldRef& ref) {
  if (!field) return Fail(m, TZ37_BAD_ARGUMENT, "the field name is null");
  int kind = 0;
  void* record = nullptr;
  // The visitor runs only if entry `i` exists; otherwise `record` stays null, which is the test
  // for a bad index. Inside it the record's type is known; outside only the kind and the bare
  // address remain, which the leaf puts together again.
  zar::VisitEntity(*m->jg, i, [&](EntKind k, auto& r) {
    kind = static_cast<int>(k);
    record = &r;
  });
  if (!record) return Fail(m, TZ37_NO_SUCH_ENTITY, "no " + EntryName(i) + " in the model");
  for (const Leaf& leaf : FieldTables()[static_cast<size_t>(kind)]) {
    if (leaf.name != field) continue;
    // The type is checked before the address is given out, so the callers can cast it without a
    // test of their own. No number is converted: asking for an integer field as a number is an
    // error.
    if (leaf.type != type) {
      // Indexed by the field type, which relies on number, integer and text being 1, 2 and 3; the
      // empty entry fills place 0. `field` goes into the message as it is because it has just
      // matched a name of the tables.
      static constexpr const char* kType[] = {"", "a number", "an integer", "a text"};
      return Fail(m, TZ37_WRONG_KIND, std::string(kKindNames[static_cast<size_t>(kind)]) + " field '" +
                                          field + "' is " + kType[leaf.type] + ", not " + kType[type]);
    }
    ref.address = leaf.at(record);
    ref.leaf = &leaf;
    return TZ37_OK;
  }
  return Fail(m, TZ37_NO_SUCH_FIELD, std::string(kKindNames[static_cast<size_t>(kind)]) +
                                         " has no field '" + Shown(field) + "'");
}

// Used when the caller passes no overrides. The senders read a[0] to a[7], so an array supplied by
// the caller must hold eight values as well; its length is not passed and cannot be checked.
constexpr int32_t kNoOverride[8] = {-1, -1, -1, -1, -1, -1, -1, 0};

int Sent(tz37_model* m, bool done) {
  return done ? TZ37_OK
              : Fail(m, TZ37_ABORTED, "interrupted with Escape: the output holds no entity");
}

// The common path of the sends that choose by index. `keep` decides for each entity, `whole` picks
// S_EntIfp over S_EntIf, and a false result from either becomes TZ37_ABORTED through Sent().
int SendKept(tz37_model* m, const std::function<bool(int32_t)>& keep, const int32_t* over,
             int whole) {
  const int32_t* a = over ? over : kNoOverride;
  TJGdata& jg = *m->jg;
  const bool done = whole ? jg.S_EntIfp(keep, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7])
                          : jg.S_EntIf(keep, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
  return Sent(m, done);
}

int CheckFlags(tz37_model* m, const unsigned char* flags) {
  // A null pointer is accepted only for a model without entities, where there is no flag to read.
  if (!flags && m->jg->EntN > 0) return Fail(m, TZ37_BAD_ARGUMENT, "the flags are null");
  return TZ37_OK;
}

std::function<bool(int32_t)> FlagKeep(const unsigned char* flags) {
  // Captures the pointer and not the flags: the caller's array must live until the send has
  // returned and hold a byte for every entity.
  return [flags](int32_t i) { return flags[static_cast<size_t>(i)] != 0; };
}

// Serves both the getter and the setter, which is why it returns an address. The names are
// case-sensitive and an unknown one gives null.
bool* FlagOf(TJGdata& jg, std::string_view name) {
  if (name == "MojiCode") return &jg.MojiCode;
  if (name == "WidF") return &jg.WidF;
  if (name == "Zusun") return &jg.Zusun;
  return nullptr;
}

// A file name for read_memory's bytes in the temporary folder, unlikely to be taken.
std::filesystem::path TempName() {
  static std::atomic<unsigned> serial{0};
  std::random_device rd;
  // The first draw fills the upper 32 bits, the second the lower, and the serial number is mixed
  // into the lower ones: draws of 1 and 2 with serial 3 give 4294967297. random_device and
  // temp_directory_path() may throw, so this is to be called under Guard().
  const uint64_t r = (static_cast<uint64_t>(rd()) << 32) ^ rd() ^ serial++;
  return std::filesystem::temp_directory_path() / ("tz37-" + std::to_string(r) + ".zar");
}

int ReadPath(tz37_model* m, const std::u16string& fn, const std::string& shown) {
  // Replaced before the file is looked at, so a read that fails does not leave the previous
  // selection behind. If the allocation throws, the old model is still in place.
  m->jg = std::make_unique<TJGdata>();
  // Only the message differs: a missing file and an unreadable one both give TZ37_IO.
  if (!tz37::FileExist(fn)) return Fail(m, TZ37_IO, "cannot read " + shown + ": no such file");
  if (!m->jg->OpenTempFile(fn)) return Fail(m, TZ37_IO, "cannot read " + shown);
  return TZ37_OK;
}

// A command taking only the model.
template <class F>
int Command(tz37_model* m, F&& f) {
  return Guard(m, [&] {
    // The result of the wrapped method is not looked at, so TZ37_OK means only that nothing was
    // thrown.
    f(*m->jg);
    return TZ37_OK;
  });
}

// A command taking the model and one UTF-8 text.
template <class F>
int TextCommand(tz37_model* m, const char* s, F&& f) {
  return Guard(m, [&] {
    std::u16string u;
    // Decoded before `f` runs, so a null or malformed text leaves the model and its output as they
    // were.
    if (const int st = Text(m, s, "the text", u); st != TZ37_OK) return st;
    f(*m->jg, u);
    return TZ37_OK;
  });
}

}  // namespace

extern "C" {

// --- Library -----------------------------------------------------------------------------

const char* tz37_version(int* abi) {
  if (abi) *abi = TZ37_ABI_VERSION;
  return TZ37_VERSION_STRING;
}

const char* tz37_status_name(int status) {
  // The position in this list is the status value, so the order must follow the constants of the
  // header. The result is never null, even for a status outside the list.
  static constexpr const char* kNames[] = {
      "TZ37_OK",         "TZ37_IO",           "TZ37_BAD_ARGUMENT", "TZ37_NO_SUCH_ENTITY",
      "TZ37_NO_SUCH_FIELD", "TZ37_WRONG_KIND", "TZ37_ABORTED",      "TZ37_NO_MEMORY"};
  return status >= 0 && status < 8 ? kNames[status] : "TZ37_UNKNOWN";
}

// The lenient reading: by the rule of ToFloat(), text that is no number gives 0 with TZ37_OK.
// `value` is written only on success.
int tz37_read_number(const char* text, double* value) {
  if (!text || !value) return TZ37_BAD_ARGUMENT;
  try {
    std::u16string u;
    if (!tz37capi::DecodeUtf8(text, u)) return TZ37_BAD_ARGUMENT;
    *value = tz37::ToFloat(u);
    return TZ37_OK;
  } catch (...) {
    return TZ37_NO_MEMORY;
  }
}

int tz37_parse_number(const char* text, double* value) {
  if (!text || !value) return TZ37_BAD_ARGUMENT;
  try {
    std::u16string u;
    if (!tz37capi::DecodeUtf8(text, u)) return TZ37_BAD_ARGUMENT;
    // The strict counterpart of tz37_read_number(): text that ParseNumber() does not accept is
    // TZ37_BAD_ARGUMENT, so a caller can tell a real 0 from a word.
    const std::optional<double> v = zar::kit::ParseNumber(u);
    if (!v) return TZ37_BAD_ARGUMENT;
    *value = *v;
    return TZ37_OK;
  } catch (...) {
    return TZ37_NO_MEMORY;
  }
}

// --- Model -------------------------------------------------------------------------------

tz37_model* tz37_model_new(void) {
  try {
    // Two allocations happen here, the handle and the TJGdata of its initialiser; if either fails,
    // the caller gets null and nothing is left over.
    return new tz37_model;
  } catch (...) {
    return nullptr;
  }
}

// A null handle is allowed. Strings obtained from tz37_last_error(), tz37_get_text() and
// tz37_output_line() end with the model.
void tz37_model_free(tz37_model* m) { delete m; }

const char* tz37_last_error(const tz37_model* m) {
  return m ? m->error.c_str() : "no model (null handle)";
}

int tz37_read(tz37_model* m, const char* path) {
  return Guard(m, [&] {
    std::u16string fn;
    // A null or malformed path is refused before ReadPath() runs, so in that case alone the model
    // keeps its entities.
    if (const int st = Text(m, path, "the path", fn); st != TZ37_OK) return st;
    return ReadPath(m, fn, path);
  });
}

int tz37_read_memory(tz37_model* m, const void* data, size_t size) {
  return Guard(m, [&] {
    if (!data && size > 0) return Fail(m, TZ37_BAD_ARGUMENT, "the data are null");
    // The reader takes a file name, so the bytes go through a temporary file. Each way out below
    // removes it again.
    std::filesystem::path tmp = TempName();
    {
      std::ofstream f(tmp, std::ios::binary);
      if (size > 0) f.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
      // Closed explicitly: the last bytes may be written only now, and the destructor would hide a
      // failure that the test below has to see. The file must also be closed before it is opened
      // for reading.
      f.close();
      if (!f) {
        std::error_code ec;
        std::filesystem::remove(tmp, ec);
        // Leaves an empty model, just as a failed read from a path does.
        m->jg = std::make_unique<TJGdata>();
        return Fail(m, TZ37_IO, "cannot write a temporary file in the temporary folder");
      }
    }
    int st = TZ37_OK;
    try {
      st = ReadPath(m, tmp.u16string(), "the data");
    } catch (...) {
      // Removes the file and passes the exception on for Guard() to turn into a status. The
      // error_code form of remove() does not report failure by throwing, so it cannot displace the
      // exception under way.
      std::error_code ec;
      std::filesystem::remove(tmp, ec);
      throw;
    }
    std::error_code ec;
    std::filesystem::remove(tmp, ec);
    return st;
  });
}

int tz37_get_flag(tz37_model* m, const char* name, int* value) {
  return Guard(m, [&] {
    if (!name || !value) return Fail(m, TZ37_BAD_ARGUMENT, "a null pointer");
    const bool* f = FlagOf(*m->jg, name);
    if (!f) return Fail(m, TZ37_NO_SUCH_FIELD, "no flag '" + Shown(name) + "'");
    *value = *f ? 1 : 0;
    return TZ37_OK;
  });
}

int tz37_set_flag(tz37_model* m, const char* name, int value) {
  return Guard(m, [&] {
    if (!name) return Fail(m, TZ37_BAD_ARGUMENT, "the flag name is null");
    // Any nonzero value sets the flag. A later read starts with a new TJGdata, so a flag set
    // before it is not carried over.
    bool* f = FlagOf(*m->jg, name);
    if (!f) return Fail(m, TZ37_NO_SUCH_FIELD, "no flag '" + Shown(name) + "'");
    *f = value != 0;
    return TZ37_OK;
  });
}

// --- Entities ----------------------------------------------------------------------------

int32_t tz37_entity_count(const tz37_model* m) { return m ? m->jg->EntN : 0; }

// 0 means no such entity as well as no model. tz37_entity_position() and tz37_send_one() rely on
// this as their index check.
int tz37_entity_kind(const tz37_model* m, int32_t i) {
  if (!m) return 0;
  int kind = 0;
  zar::VisitEntity(std::as_const(*m->jg), i,
                   [&](EntKind k, const auto&) { kind = static_cast<int>(k); });
  return kind;
}

int32_t tz37_entity_position(const tz37_model* m, int32_t i) {
  // Rejects a negative or too large index before EntNo is read with it.
  if (tz37_entity_kind(m, i) == 0) return -1;
  return m->jg->EntNo[static_cast<size_t>(i)].no;
}

const char* tz37_kind_name(int kind) {
  return kind >= 1 && kind <= 15 ? kKindNames[static_cast<size_t>(kind)] : nullptr;
}

int tz37_kind_number(const char* name) {
  if (!name) return 0;
  // Starts at 1, since entry 0 is null and strcmp() must not be given it.
  for (int k = 1; k <= 15; ++k)
    if (std::strcmp(name, kKindNames[static_cast<size_t>(k)]) == 0) return k;
  return 0;
}

int32_t tz37_kind_count(const tz37_model* m, int kind) {
  if (!m) return 0;
  int32_t n = 0;
  // An unknown kind makes no call and leaves the count at 0.
  WithKindNo(kind, [&](auto ref) { n = (*m->jg).*ref.count; });
  return n;
}

int32_t tz37_block_count(const tz37_model* m) { return m ? m->jg->EntBlkN : 0; }

int tz37_entity_sendable(const tz37_model* m, int32_t i) {
  if (!m) return 0;
  // A failure also reads as 0, so an entity whose test could not be finished counts as not
  // sendable.
  return Quietly(0, [&] { return zar::CanSend(*m->jg, i) ? 1 : 0; });
}

int32_t tz37_unsendable_count(const tz37_model* m) {
  if (!m) return 0;
  return Quietly<int32_t>(0, [&] { return zar::CountLeftOut(*m->jg).total; });
}

// --- Fields ------------------------------------------------------------------------------

int tz37_field_count(int kind) {
  if (kind < 1 || kind > 15) return 0;
  // The first call may have to build the tables and can run out of memory; the answer is then 0,
  // the same as for an unknown kind.
  return Quietly(0, [&] { return static_cast<int>(FieldTables()[static_cast<size_t>(kind)].size()); });
}

int tz37_field_info(int kind, int index, const char** name, int* type, int* role) {
  if (kind < 1 || kind > 15) return TZ37_WRONG_KIND;
  try {
    const Leaves& leaves = FieldTables()[static_cast<size_t>(kind)];
    // Valid indexes run from 0 to tz37_field_count(kind) - 1. The sign is tested first because the
    // cast would turn -1 into a huge number.
    if (index < 0 || static_cast<size_t>(index) >= leaves.size()) return TZ37_NO_SUCH_FIELD;
    const Leaf& leaf = leaves[static_cast<size_t>(index)];
    // Each output pointer may be null if the caller does not want that part. The name belongs to
    // the tables and must not be freed.
    if (name) *name = leaf.name.c_str();
    if (type) *type = leaf.type;
    if (role) *role = leaf.role;
    return TZ37_OK;
  } catch (...) {
    return TZ37_NO_MEMORY;
  }
}

int tz37_get_number(tz37_model* m, int32_t i, const char* field, double* value) {
  return Guard(m, [&] {
    if (!value) return Fail(m, TZ37_BAD_ARGUMENT, "the value pointer is null");
    FieldRef f;
    if (const int st = FindField(m, i, field, TZ37_NUMBER, f); st != TZ37_OK) return st;
    *value = *static_cast<double*>(f.address);
    return TZ37_OK;
  });
}

int tz37_set_number(tz37_model* m, int32_t i, const char* field, double value) {
  return Guard(m, [&] {
    FieldRef f;
    // The value then goes straight into the record; nothing else in the model is recomputed, and
    // lines already in the output do not change.
    if (const int st = FindField(m, i, field, TZ37_NUMBER, f); st != TZ37_OK) return st;
    *static_cast<double*>(f.address) = value;
    return TZ37_OK;
  });
}

int tz37_get_integer(tz37_model* m, int32_t i, const char* field, int32_t* value) {
  return Guard(m, [&] {
    if (!value) return Fail(m, TZ37_BAD_ARGUMENT, "the value pointer is null");
    FieldRef f;
    if (const int st = FindField(m, i, field, TZ37_INTEGER, f); st != TZ37_OK) return st;
    *value = *static_cast<int32_t*>(f.address);
    return TZ37_OK;
  });
}

int tz37_set_integer(tz37_model* m, int32_t i, const char* field, int32_t value) {
  return Guard(m, [&] {
    FieldRef f;
    if (const int st = FindField(m, i, field, TZ37_INTEGER, f); st != TZ37_OK) return st;
    *static_cast<int32_t*>(f.address) = value;
    return TZ37_OK;
  });
}

int tz37_get_text(tz37_model* m, int32_t i, const char* field, const char** value) {
  return Guard(m, [&] {
    if (!value) return Fail(m, TZ37_BAD_ARGUMENT, "the value pointer is null");
    FieldRef f;
    if (const int st = FindField(m, i, field, TZ37_TEXT, f); st != TZ37_OK) return st;
    m->out = tz37capi::EncodeUtf8(*static_cast<std::u16string*>(f.address));
    *value = m->out.c_str();
    return TZ37_OK;
  });
}

int tz37_set_text(tz37_model* m, int32_t i, const char* field, const char* value) {
  return Guard(m, [&] {
    FieldRef f;
    if (const int st = FindField(m, i, field, TZ37_TEXT, f); st != TZ37_OK) return st;
    std::u16string u;
    // The text is decoded into a local first, so a failure keeps the old text of the field.
    if (const int st = Text(m, value, "the text", u); st != TZ37_OK) return st;
    *static_cast<std::u16string*>(f.address) = std::move(u);
    return TZ37_OK;
  });
}

int tz37_move(tz37_model* m, double dx, double dy) {
  return Guard(m, [&] {
    // Checked before any entity is moved: an infinite or NaN offset would spoil coordinates across
    // the whole model.
    if (!std::isfinite(dx) || !std::isfinite(dy))
      return Fail(m, TZ37_BAD_ARGUMENT, "the offset is not finite");
    zar::MoveEntities(*m->jg, dx, dy);
    return TZ37_OK;
  });
}

// --- Command stream ----------------------------------------------------------------------

int tz37_init(tz37_model* m) {
  return Command(m, [](TJGdata& jg) { jg.S_Init(); });
}

int tz37_send_line(tz37_model* m, const char* line) {
  return Guard(m, [&] {
    std::u16string u;
    if (const int st = Text(m, line, "the line", u); st != TZ37_OK) return st;
    // One call is one output line, and a line break inside it would become two in the file. Thus
    // "hd" is accepted and "hd\n" refused.
    if (u.find_first_of(u"\r\n") != std::u16string::npos)
      return Fail(m, TZ37_BAD_ARGUMENT, "the line holds a line break");
    m->jg->SendMem(std::move(u));
    return TZ37_OK;
  });
}

int tz37_comment(tz37_model* m, const char* text) {
  return TextCommand(m, text, [](TJGdata& jg, const std::u16string& s) { jg.S_Comment(s); });
}

int tz37_clear_output(tz37_model* m) {
  return Command(m, [](TJGdata& jg) { jg.StopZarGaibu(); });
}

int32_t tz37_output_count(const tz37_model* m) { return m ? m->jg->t_MemN : 0; }

const char* tz37_output_line(tz37_model* m, int32_t i) {
  // A streamed answer counts its lines in t_MemN but keeps none in t_Mem.
  if (!m || i < 0 || i >= m->jg->t_MemN || static_cast<size_t>(i) >= m->jg->t_Mem.size())
    return nullptr;
  // Null stands both for no such line and for a failed conversion; neither sets a message.
  return Quietly<const char*>(nullptr, [&] {
    m->out = tz37capi::EncodeUtf8(m->jg->t_Mem[static_cast<size_t>(i)]);
    return m->out.c_str();
  });
}

int tz37_save(tz37_model* m, const char* path) {
  return Guard(m, [&] {
    std::u16string fn;
    if (const int st = Text(m, path, "the path", fn); st != TZ37_OK) return st;
    if (m->jg->SaveTempFile(fn)) return TZ37_OK;
    // The ending of the message depends on whether a file is at the path after the failed save.
    // `path` can be quoted as it is because Text() has accepted it.
    return Fail(m, TZ37_IO, std::string("cannot write ") + path +
                                (tz37::FileExist(fn) ? " (left as it was)" : " (removed)"));
  });
}

int tz37_stream_to(tz37_model* m, const char* path) {
  return Guard(m, [&] {
    std::u16string fn;
    if (const int st = Text(m, path, "the path", fn); st != TZ37_OK) return st;
    // To be called before the sends, with tz37_save() on the same path after them, the order that
    // the dialog's LineColourPass() follows. From then on tz37_output_count() grows while
    // tz37_output_line() gives null.
    if (m->jg->StreamTempFile(fn)) return TZ37_OK;
    return Fail(m, TZ37_IO, std::string("cannot stream the output to ") + path +
                                ": no temporary file beside it, or the output is streamed already");
  });
}

// --- Sends -------------------------------------------------------------------------------

int tz37_send_all(tz37_model* m, const int32_t* over, int whole) {
  return Guard(m, [&] { return SendKept(m, [](int32_t) { return true; }, over, whole); });
}

int tz37_send_one(tz37_model* m, int32_t i, const int32_t* over, int whole) {
  return Guard(m, [&] {
    // Checked here because the single send below reports nothing back: without this a wrong index
    // or a block insertion would not be told to the caller.
    const int kind = tz37_entity_kind(m, i);
    if (kind == 0) return Fail(m, TZ37_NO_SUCH_ENTITY, "no " + EntryName(i) + " in the model");
    if (kind == static_cast<int>(EntKind::Block))
      return Fail(m, TZ37_WRONG_KIND, EntryName(i) + " is a block insertion, which cannot be sent");
    const int32_t* a = over ? over : kNoOverride;
    if (whole) m->jg->S_EntOnep(i, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
    else m->jg->S_EntOne(i, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
    return TZ37_OK;
  });
}

int tz37_send_kept(tz37_model* m, const unsigned char* flags, size_t count, const int32_t* over,
                   int whole) {
  return Guard(m, [&] {
    if (const int st = CheckFlags(m, flags); st != TZ37_OK) return st;
    // Catches flags made for another selection before FlagKeep() can read past their end: 5 flags
    // in a model of 7 entities are refused.
    if (count != static_cast<size_t>(m->jg->EntN))
      return Fail(m, TZ37_BAD_ARGUMENT, std::to_string(count) + " flags for " +
                                            std::to_string(m->jg->EntN) + " entities");
    return SendKept(m, FlagKeep(flags), over, whole);
  });
}

int tz37_send_if(tz37_model* m, tz37_keep_fn keep, void* user, const int32_t* over, int whole) {
  return Guard(m, [&] {
    if (!keep) return Fail(m, TZ37_BAD_ARGUMENT, "the callback is null");
    // The callback runs while the send is working on the model's TJGdata. It must not read into
    // the same model, since that would destroy the object in use.
    return SendKept(m, [&](int32_t i) { return keep(user, i) != 0; }, over, whole);
  });
}

int tz37_replace_kept(tz37_model* m, const unsigned char* flags) {
  return Guard(m, [&] {
    // Tested before S_Init(), so a refused call leaves the output as it was. No count is passed
    // here: the array must hold EntN bytes.
    if (const int st = CheckFlags(m, flags); st != TZ37_OK) return st;
    TJGdata& jg = *m->jg;
    jg.S_Init();
    // "hd" has the host delete the selection, so it must come before the entities that are written
    // back. Those with a zero flag are not sent again and are gone from the drawing; all overrides
    // are left at their neutral values.
    jg.SendMem(u"hd");
    return Sent(m, jg.S_EntIfp(FlagKeep(flags), -1, -1, -1, -1, -1, -1, -1, 0));
  });
}

// --- Attribute commands ------------------------------------------------------------------

int tz37_s_lgrp(tz37_model* m, int32_t v) { return Command(m, [&](TJGdata& jg) { jg.S_LGrp(v); }); }
int tz37_s_lay(tz37_model* m, int32_t v) { return Command(m, [&](TJGdata& jg) { jg.S_Lay(v); }); }
int tz37_s_col(tz37_model* m, int32_t col, int32_t mode) {
  return Command(m, [&](TJGdata& jg) { jg.S_Col(col, mode); });
}
int tz37_s_ltp(tz37_model* m, int32_t ltp, int32_t mode) {
  return Command(m, [&](TJGdata& jg) { jg.S_Ltp(ltp, mode); });
}
int tz37_s_wid(tz37_model* m, int32_t v) { return Command(m, [&](TJGdata& jg) { jg.S_Wid(v); }); }
int tz37_s_mjs(tz37_model* m, int32_t mjs, double mw, double mh, double md, int32_t col,
               int32_t mode) {
  return Command(m, [&](TJGdata& jg) { jg.S_Mjs(mjs, mw, mh, md, col, mode); });
}
int tz37_s_mbs(tz37_model* m, int32_t v) { return Command(m, [&](TJGdata& jg) { jg.S_Mbs(v); }); }
int tz37_s_font(tz37_model* m, const char* font) {
  return TextCommand(m, font, [](TJGdata& jg, const std::u16string& s) { jg.S_Font(s); });
}
int tz37_s_pcol(tz37_model* m, int32_t col, int32_t mode) {
  return Command(m, [&](TJGdata& jg) { jg.S_PCol(col, mode); });
}
int tz37_s_scol(tz37_model* m, int32_t v) { return Command(m, [&](TJGdata& jg) { jg.S_SCol(v); }); }
int tz37_s_attr(tz37_model* m, int32_t v) {
  return Command(m, [&](TJGdata& jg) { jg.S_Attr(v); });
}

// --- Builder -----------------------------------------------------------------------------

int tz37_a_lgrp(tz37_model* m, int32_t v) { return Command(m, [&](TJGdata& jg) { jg.A_LGrp(v); }); }
int tz37_a_lay(tz37_model* m, int32_t v) { return Command(m, [&](TJGdata& jg) { jg.A_Lay(v); }); }
int tz37_a_col(tz37_model* m, int32_t col, int32_t mode) {
  return Command(m, [&](TJGdata& jg) { jg.A_Col(col, mode); });
}
int tz37_a_ltp(tz37_model* m, int32_t ltp, int32_t mode) {
  return Command(m, [&](TJGdata& jg) { jg.A_Ltp(ltp, mode); });
}
int tz37_a_wid(tz37_model* m, int32_t v) { return Command(m, [&](TJGdata& jg) { jg.A_Wid(v); }); }
int tz37_a_mjs(tz37_model* m, int32_t mjs, double mw, double mh, double md, int32_t col,
               int32_t mode) {
  return Command(m, [&](TJGdata& jg) { jg.A_Mjs(mjs, mw, mh, md, col, mode); });
}
int tz37_a_mbs(tz37_model* m, int32_t v) { return Command(m, [&](TJGdata& jg) { jg.A_Mbs(v); }); }
int tz37_a_font(tz37_model* m, const char* font) {
  return TextCommand(m, font, [](TJGdata& jg, const std::u16string& s) { jg.A_Font(s); });
}
int tz37_a_pcol(tz37_model* m, int32_t col, int32_t mode) {
  return Command(m, [&](TJGdata& jg) { jg.A_PCol(col, mode); });
}
int tz37_a_scol(tz37_model* m, int32_t v) { return Command(m, [&](TJGdata& jg) { jg.A_SCol(v); }); }
int tz37_a_attr(tz37_model* m, int32_t v) { return Command(m, [&](TJGdata& jg) { jg.A_Attr(v); }); }

int tz37_add_value_count(int kind) { return ValueCount(kind); }

int tz37_add(tz37_model* m, int kind, const double* values, size_t count, const char* text,
             const tz37_attr* att, int32_t* index) {
  return Guard(m, [&] {
    // Set first, so that every later failure leaves -1 behind; only a null model returns without
    // touching it.
    if (index) *index = -1;
    const int want = ValueCount(kind);
    if (want < 0) return Fail(m, TZ37_WRONG_KIND, "kind " + std::to_string(kind) + " cannot be built");
    // An exact match is required because AddByKind() reads its values by fixed positions.
    if (count != static_cast<size_t>(want))
      return Fail(m, TZ37_BAD_ARGUMENT, std::string(kKindNames[static_cast<size_t>(kind)]) + " takes " +
                                            std::to_string(want) + " values, not " +
                                            std::to_string(count));
    if (!values && want > 0) return Fail(m, TZ37_BAD_ARGUMENT, "the values are null");
    const int integer = IntegerValue(kind);
    if (integer >= 0) {
      const double v = values[integer];
      // 2.5 fails the trunc() test, NaN and infinity the first one, and 2147483648 the range. What
      // passes can be converted to int32_t without loss.
      if (!(std::isfinite(v) && v == std::trunc(v) && v >= INT32_MIN && v <= INT32_MAX))
        return Fail(m, TZ37_BAD_ARGUMENT, "value " + std::to_string(integer) + " is no integer");
    }
    std::u16string u;
    // A null text stands for an empty one. For the other kinds `text` is not even decoded, so its
    // contents cannot make the call fail.
    if (kind == static_cast<int>(EntKind::Text) || kind == static_cast<int>(EntKind::Dim)) {
      if (text && !tz37capi::DecodeUtf8(text, u))
        return Fail(m, TZ37_BAD_ARGUMENT, "the text is not UTF-8");
    }
    TZarEntAttr at;
    if (att) at = {att->IPNo, att->LGrp, att->Lay, att->Col, att->Ltp, att->Wid, att->Attr};
    TJGdata& jg = *m->jg;
    // A new entity goes to the end of the index, so its number is the old count: with 3 entities
    // it is 3. If the adder adds none, the count does not grow and `index` stays -1, although the
    // status is TZ37_OK.
    const int32_t before = jg.EntN;
    AddByKind(jg, kind, values, u, att ? &at : nullptr);
    if (index && jg.EntN > before) *index = before;
    return TZ37_OK;
  });
}

int tz37_pline_start(tz37_model* m, int32_t* number) {
  return Command(m, [&](TJGdata& jg) {
    const int32_t n = jg.A_PLineStart();
    // The number may be declined by passing null; the polyline is started all the same and is
    // closed with tz37_pline_end().
    if (number) *number = n;
  });
}

int tz37_pline_end(tz37_model* m) {
  return Command(m, [](TJGdata& jg) { jg.A_PLineEnd(); });
}

}  // extern "C"
