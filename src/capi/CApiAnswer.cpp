// The C interface of the answer read back, checked and drawn. Every entry point catches
// everything: nothing may unwind into a caller that is not C++.
#include <tz37/tz37.h>

#include <memory>
#include <new>
#include <string>

#include <tz37/exchange/ZarAnswer.h>
#include <tz37/exchange/ZarGaibu.h>
#include <tz37/util/MyFunc.h>

#include "capi/Model.h"
#include "capi/Utf8.h"

namespace {

// Returns the status it is given, so a failing step can store its message and leave in one return
// statement; m must not be null, which Guard has already checked.
int Fail(tz37_model* m, int status, std::string message) {
  m->error = std::move(message);
  return status;
}

// Runs the body of an entry point and turns an exception into a status. The error is cleared
// first, so a call that succeeds leaves an empty message; a null handle has nowhere to keep one
// and yields only the status.
template <class F>
int Guard(tz37_model* m, F&& f) {
  if (!m) return TZ37_BAD_ARGUMENT;
  try {
    m->error.clear();
    return f();
  } catch (const std::bad_alloc&) {
    return Fail(m, TZ37_NO_MEMORY, "out of memory");
  } catch (...) {
    return Fail(m, TZ37_INTERNAL, "internal failure");
  }
}

// Reports TZ37_IO only for a missing file and TZ37_BAD_ARGUMENT for a null or malformed path;
// tz37_read_answer depends on that difference.
int Path(tz37_model* m, const char* path, std::u16string& out) {
  if (!path) return Fail(m, TZ37_BAD_ARGUMENT, "the path is null");
  if (!tz37capi::DecodeUtf8(path, out)) return Fail(m, TZ37_BAD_ARGUMENT, "the path is not UTF-8");
  if (!tz37::FileExist(out))
    return Fail(m, TZ37_IO, "cannot read " + std::string(path) + ": no such file");
  return TZ37_OK;
}

}  // namespace

int tz37_read_answer(tz37_model* m, const char* path) {
  return Guard(m, [&] {
    std::u16string fn;
    if (const int st = Path(m, path, fn); st != TZ37_OK) {
      // A missing file empties the model, while a bad argument leaves the old one in place.
      if (st == TZ37_IO) m->jg = std::make_unique<TJGdata>();
      return st;
    }
    // The model held the selection the answer was made for, or nothing: its text-kind table
    // gives the sizes of texts of kind 1 to 10, which an answer does not carry.
    auto fresh = std::make_unique<TJGdata>();
    // The old model is an input here, so it must live until the read is over; only then does fresh
    // replace it, even when the read failed.
    const bool read = zar::ReadAnswer(*fresh, fn, nullptr, m->jg.get());
    m->jg = std::move(fresh);
    if (!read) return Fail(m, TZ37_IO, "cannot read " + std::string(path));
    return TZ37_OK;
  });
}

int tz37_check(tz37_model* m, const char* path, int32_t* count) {
  return Guard(m, [&] {
    if (!count) return Fail(m, TZ37_BAD_ARGUMENT, "count is null");
    *count = 0;
    // Cleared before the path is looked at, so a failed check leaves no findings of an earlier
    // file.
    m->findings.clear();
    std::u16string fn;
    if (const int st = Path(m, path, fn); st != TZ37_OK) return st;
    zar::CheckReport r;
    if (!zar::CheckFile(fn, r)) return Fail(m, TZ37_IO, "cannot read " + std::string(path));
    m->findings = std::move(r.findings);
    *count = static_cast<int32_t>(m->findings.size());
    return TZ37_OK;
  });
}

int tz37_finding(tz37_model* m, int32_t k, int32_t* line, int* severity, const char** text,
                 const char** message) {
  return Guard(m, [&] {
    // k counts from zero: with 3 findings, 0 to 2 are accepted.
    if (k < 0 || static_cast<size_t>(k) >= m->findings.size())
      return Fail(m, TZ37_NO_SUCH_ENTITY,
                  "finding " + std::to_string(k) + " of " + std::to_string(m->findings.size()));
    const zar::Finding& f = m->findings[static_cast<size_t>(k)];
    if (line) *line = f.line;
    if (severity) *severity = f.severity == zar::Severity::Error ? TZ37_ERROR : TZ37_WARNING;
    if (text) {
      // The model owns the string, so the caller's pointer holds only until the next call that
      // asks for it.
      m->findingText = tz37capi::EncodeUtf8(f.text);
      *text = m->findingText.c_str();
    }
    if (message) {
      m->findingMessage = tz37capi::EncodeUtf8(f.message);
      *message = m->findingMessage.c_str();
    }
    return TZ37_OK;
  });
}

int tz37_to_svg(tz37_model* m, const char** svg) {
  return Guard(m, [&] {
    if (!svg) return Fail(m, TZ37_BAD_ARGUMENT, "svg is null");
    m->svg = zar::DrawSvg(*m->jg);
    *svg = m->svg.c_str();
    return TZ37_OK;
  });
}
