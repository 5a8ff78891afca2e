/*
 * Turns the bytes of text files into UTF-16 lines and back. Reading goes either whole, through
 * DecodeText and SplitLines, or in steps, where LinePieces cuts a file into runs of whole lines
 * and a LineReader takes the lines from bytes in memory. Both ways must agree on where a line and
 * the text end, so the rules for CR LF and for zero come back in each of them. Writing encodes
 * line by line, into one buffer or into pieces for WriteFileAtomic.
 */
#include "platform/TextFile.h"

#include <bit>
#include <cstring>
#include <exception>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define TZ_HAVE_SSE2 1
#endif

#include "platform/Files.h"

namespace platform {

void DecodeText(std::string_view bytes, std::u16string& text, TextEncoding& encoding) {
  bool cut = false;
  DecodeText(bytes, text, encoding, cut);
}

void DecodeText(std::string_view bytes, std::u16string& text, TextEncoding& encoding,
                bool& cut) {
  cut = false;
  text.clear();
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
    encoding = TextEncoding::Utf8;
    bytes.remove_prefix(3);
  } else if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
    encoding = TextEncoding::Utf16LE;
    bytes.remove_prefix(2);
  } else if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
    encoding = TextEncoding::Utf16BE;
    bytes.remove_prefix(2);
  } else {
    encoding = TextEncoding::Ansi;
  }

  if (encoding == TextEncoding::Utf8 || encoding == TextEncoding::Ansi) {
    // A zero byte is U+0000 in UTF-8 and code page 932 alike (never part of another
    // character), so the text can be cut before decoding.
    if (const void* z = std::memchr(bytes.data(), 0, bytes.size())) {
      bytes = bytes.substr(0, static_cast<size_t>(static_cast<const char*>(z) - bytes.data()));
      cut = true;
    }
    if (encoding == TextEncoding::Utf8)
      DecodeUtf8(bytes, text);
    else
      DecodeAnsi(bytes, text);
  } else {
    DecodeUtf16(bytes, encoding == TextEncoding::Utf16BE, text);
    // Here the search has to follow the decoding: a zero byte is half of many ordinary UTF-16
    // characters ("A" is 41 00 in little-endian order), so only a whole zero unit ends the text.
    const size_t z = text.find(u'\0');
    if (z != std::u16string::npos) {
      text.resize(z);
      cut = true;
    }
  }
}

namespace {

// Position of the next CR or LF byte at or after i, or n.
inline size_t FindBreakByte(const char* s, size_t i, size_t n) {
#ifdef TZ_HAVE_SSE2
  const __m128i cr = _mm_set1_epi8(0x0D);
  const __m128i lf = _mm_set1_epi8(0x0A);
  // Only full blocks of 16 bytes are loaded; the plain loop below takes the rest, so nothing is
  // read past n.
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
    if (mask != 0) return i + static_cast<size_t>(std::countr_zero(static_cast<unsigned>(mask)));
  }
#endif
  for (; i < n; ++i)
    if (s[i] == '\r' || s[i] == '\n') return i;
  return n;
}

// Position of the next CR or LF at or after i, or n.
inline size_t FindBreak(const char16_t* s, size_t i, size_t n) {
#ifdef TZ_HAVE_SSE2
  const __m128i cr = _mm_set1_epi16(0x0D);
  const __m128i lf = _mm_set1_epi16(0x0A);
  for (; i + 8 <= n; i += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(v, cr), _mm_cmpeq_epi16(v, lf)));
    // The mask has two bits for each 16-bit unit, hence the division: a break in unit 3 sets bits
    // 6 and 7, the lowest is 6, and 6 / 2 gives 3.
    if (mask != 0) return i + static_cast<size_t>(std::countr_zero(static_cast<unsigned>(mask))) / 2;
  }
#endif
  // The first comparison alone dismisses ordinary text, which lies above CR.
  for (; i < n; ++i)
    if (s[i] <= u'\r' && (s[i] == u'\r' || s[i] == u'\n')) return i;
  return n;
}

}  // namespace

void SplitLines(std::u16string_view text, std::vector<std::u16string_view>& lines) {
  lines.clear();
  const char16_t* const s = text.data();
  const size_t n = text.size();
  size_t start = 0;
  // For "a", CR, LF, "b", LF the lines start at 0 and 3; the last break moves start to 5, which is
  // n, so no empty line follows it. Two breaks in a row do give an empty line between them.
  while (start < n) {
    size_t i = FindBreak(s, start, n);
    lines.emplace_back(s + start, i - start);
    if (i == n) break;
    if (s[i] == u'\r' && i + 1 < n && s[i + 1] == u'\n') ++i;
    start = i + 1;
  }
}

size_t FindLineBreak(std::string_view bytes, size_t from) {
  return FindBreakByte(bytes.data(), from, bytes.size());
}

LineReader::LineReader(std::string_view bytes) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  if (bytes.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
    encoding_ = TextEncoding::Utf8;
    bytes.remove_prefix(3);
    if (const void* z = std::memchr(bytes.data(), 0, bytes.size())) {
      bytes = bytes.substr(0, static_cast<size_t>(static_cast<const char*>(z) - bytes.data()));
      cut_ = true;
    }
    // Still encoded and only a view: Next decodes from here, and text_ holds just one line at a
    // time.
    bytes_ = bytes;
  } else {
    DecodeText(bytes, text_, encoding_, cut_);
  }
}

LineReader LineReader::Utf8(std::string_view text) {
  LineReader r;
  r.encoding_ = TextEncoding::Utf8;
  // The view is kept, not copied, so the text must outlive the reader; for a run of LinePieces
  // that means finishing with the reader before asking for the next run.
  r.bytes_ = text;
  return r;
}

LineReader LineReader::Ansi(std::string_view text) {
  LineReader r;
  r.encoding_ = TextEncoding::Ansi;
  DecodeAnsi(text, r.text_);
  return r;
}

// A piece of 0 is raised to 1, because a buffer of size 0 would never be read into and doubling it
// would leave it at 0.
LinePieces::LinePieces(FileReader& file, size_t piece, bool ansi)
    : file_(file), buf_(new char[piece > 0 ? piece : 1]), size_(piece > 0 ? piece : 1),
      ansi_(ansi) {}

bool LinePieces::Next(std::string_view& run) {
  if (failed_) return false;
  // Drops the run handed over last and moves the unfinished line behind it to the front. This
  // overwrites the bytes the caller's view points to, which is why a run is valid only until the
  // next call.
  have_ -= used_;
  std::memmove(buf_.get(), buf_.get() + used_, have_);
  used_ = 0;
  for (;;) {
    while (!ended_ && have_ < size_) {
      const long long got = file_.Read(buf_.get() + have_, size_ - have_);
      if (got < 0) {
        failed_ = true;
        return false;
      }
      if (got == 0) {
        ended_ = true;
        break;
      }
      const auto n = static_cast<size_t>(got);
      if (const void* z = std::memchr(buf_.get() + have_, 0, n)) {
        // Counted from the start of the buffer, so the kept tail and the new bytes before the zero
        // both stay; ended_ stops further reads.
        have_ = static_cast<size_t>(static_cast<const char*>(z) - buf_.get());
        ended_ = true;
        cut_ = true;
        break;
      }
      have_ += n;
    }
    // At the end of the text everything left is the last run, with or without a break. Otherwise
    // the search goes backwards from the end of the full buffer, so it meets the LF of a CR LF
    // before its CR and the pair stays together.
    size_t cut = have_;
    if (!ended_) {
      // After the last break, unless it is a CR that an LF still to be read may follow.
      const auto breaksAt = [this](size_t q) {
        if (buf_[q] != '\n' && (buf_[q] != '\r' || q + 1 == have_)) return false;
        if (!ansi_) return true;
        // A byte that starts no pair ends a character (alone or as a second byte), and the
        // buffer starts with one: the lead-byte values since then pair up, so an odd number
        // of them takes the break as a second byte.
        size_t leads = 0;
        while (leads < q && IsAnsiLeadByte(static_cast<unsigned char>(buf_[q - 1 - leads])))
          ++leads;
        // With two lead-byte values before the break they form a pair and the break counts; with
        // one or three, the last of them takes the break byte as its partner, and the search goes
        // on to an earlier break.
        return leads % 2 == 0;
      };
      while (cut > 0 && !breaksAt(cut - 1)) --cut;
    }
    // The second condition is the end of the text with nothing left, which returns false; a last
    // line without a break has cut above 0 and is still handed over.
    if (cut > 0 || (ended_ && have_ == 0)) {
      run = std::string_view(buf_.get(), cut);
      used_ = cut;
      return cut > 0;
    }
    // No whole line in a full buffer: a longer one.
    std::unique_ptr<char[]> bigger(new char[2 * size_]);
    // The bytes read so far are kept and reading goes on behind them. With a piece of 4, "abcdef"
    // and LF first fills the buffer with "abcd", finds no break, and fits after growing to 8.
    std::memcpy(bigger.get(), buf_.get(), have_);
    buf_ = std::move(bigger);
    size_ *= 2;
  }
}

bool LineReader::Next(std::u16string_view& line) {
  if (encoding_ == TextEncoding::Utf8) {
    const size_t n = bytes_.size();
    if (n == 0) return false;
    size_t i = FindBreakByte(bytes_.data(), 0, n);
    text_.clear();
    DecodeUtf8(bytes_.substr(0, i), text_);
    line = text_;
    if (i < n && bytes_[i] == '\r' && i + 1 < n && bytes_[i + 1] == '\n') ++i;
    // A last line without a break has i equal to n, where i + 1 would go beyond the view.
    bytes_.remove_prefix(i < n ? i + 1 : n);
    return true;
  }
  const size_t n = text_.size();
  if (pos_ >= n) return false;
  size_t i = FindBreak(text_.data(), pos_, n);
  line = std::u16string_view(text_).substr(pos_, i - pos_);
  if (i < n && text_[i] == u'\r' && i + 1 < n && text_[i + 1] == u'\n') ++i;
  // After a last line without a break this is n + 1, so the test above uses >= and not ==.
  pos_ = i + 1;
  return true;
}

bool ReadTextFile(const std::u16string& path, std::u16string& text, TextEncoding& encoding) {
  try {
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return false;
    DecodeText(bytes, text, encoding);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

namespace {

void AppendLine(std::u16string_view line, bool utf8, std::string& out) {
  if (utf8)
    EncodeUtf8(line, out);
  else
    EncodeAnsi(line, out);
  out.append("\r\n", 2);
}

}  // namespace

void AppendEncodedLine(std::u16string_view line, bool utf8, std::string& out) {
  AppendLine(line, utf8, out);
}

void EncodeLines(const std::u16string* lines, size_t count, bool utf8, std::string& out) {
  out.clear();
  // Sized for ASCII text; longer encodings grow the buffer a few times at most.
  size_t estimate = utf8 ? kUtf8Mark.size() : 0;
  // The 2 is for the CR LF that AppendLine adds to each line.
  for (size_t i = 0; i < count; ++i) estimate += lines[i].size() + 2;
  out.reserve(estimate);
  if (utf8) out.append(kUtf8Mark);
  for (size_t i = 0; i < count; ++i) AppendLine(lines[i], utf8, out);
}

bool WriteLines(const std::u16string& path, const std::u16string* lines, size_t count, bool utf8) {
  // Pieces of about this size: few writes, and a buffer that stays in the cache.
  constexpr size_t kPiece = 256 * 1024;
  size_t i = 0;
  bool first = true;
  return WriteFileAtomic(path, [&](std::string& piece) {
    piece.clear();
    if (first && utf8) piece.append(kUtf8Mark);
    first = false;
    // The size is tested before a line is added, so a piece can exceed kPiece by up to one encoded
    // line, and a line is never split. The index and the first flag live outside the lambda, so
    // each call carries on where the last one stopped. With no lines, the first UTF-8 piece is the
    // mark alone.
    for (; i < count && piece.size() < kPiece; ++i) AppendLine(lines[i], utf8, piece);
    return !piece.empty();
  });
}

bool LoadLines(const std::u16string& path, std::vector<std::u16string>& lines) {
  try {
    lines.clear();
    std::u16string text;
    TextEncoding encoding;
    if (!ReadTextFile(path, text, encoding)) return false;
    std::vector<std::u16string_view> views;
    SplitLines(text, views);
    lines.reserve(views.size());
    // The views point into the local text, so each line is copied before that text goes away.
    for (std::u16string_view v : views) lines.emplace_back(v);
    return true;
  } catch (const std::exception&) {
    lines.clear();
    return false;
  }
}

bool SaveLines(const std::u16string& path, const std::vector<std::u16string>& lines, bool utf8) {
  return WriteLines(path, lines.data(), lines.size(), utf8);
}

}  // namespace platform
