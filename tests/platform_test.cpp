// Text files, encodings, files and the keyboard source of the platform layer.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "TestUtil.h"
#include "platform/Encoding.h"
#include "platform/Files.h"
#include "platform/KeyState.h"
#include "platform/TextFile.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using platform::TextEncoding;

namespace {

// Readable failure output for UTF-16 text: every unit in hex.
std::string Hex(std::u16string_view s) {
  std::string r;
  char buf[8];
  for (char16_t c : s) {
    snprintf(buf, sizeof buf, "%04X ", static_cast<unsigned>(c));
    r += buf;
  }
  return r;
}
std::string Hex(std::string_view s) {
  std::string r;
  char buf[4];
  for (char c : s) {
    snprintf(buf, sizeof buf, "%02X ", static_cast<unsigned>(static_cast<unsigned char>(c)));
    r += buf;
  }
  return r;
}

std::u16string Data(const std::string& name) {
  return (tztest::Utf8Path(TZ_TEST_DATA) / "platform" / name).u16string();
}

// The names in a folder, to prove that no temporary file was left behind.
std::vector<std::string> Listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The sample text of the fixtures: CP932's own mappings (①, ～, －, ￢), half-width
// katakana, a yen-sign byte and double-byte characters whose second byte is 0x5C.
const std::vector<std::u16string> kSampleLines = {
    u"現在線色 ｱｲｳ SXF-1", u"ｶﾞ①～－￢ \"図面\\表ソ", u"lc5"};
// Only the Unicode fixtures carry this line: Shift_JIS has no emoji.
const std::u16string kEmojiLine = u"文字 😀 end";

}  // namespace

// ---------------------------------------------------------------------------------------
// Fixtures: the same text in every encoding the host may write.

TEST(TextFileFixtures, EveryEncodingReadsTheSameLines) {
  std::vector<std::u16string> unicodeLines = kSampleLines;
  unicodeLines.push_back(kEmojiLine);
  struct Row {
    const char* file;
    TextEncoding encoding;
    const std::vector<std::u16string>* lines;
  };
  const Row rows[] = {
      {"sample_utf8.txt", TextEncoding::Utf8, &unicodeLines},
      {"sample_utf16le.txt", TextEncoding::Utf16LE, &unicodeLines},
      {"sample_utf16be.txt", TextEncoding::Utf16BE, &unicodeLines},
      // Decoded through the ANSI code page: 932 on both sides (Wine runs with a Japanese locale).
      {"sample_sjis.txt", TextEncoding::Ansi, &kSampleLines},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.file);
    std::u16string text;
    TextEncoding enc = TextEncoding::Ansi;
    ASSERT_TRUE(platform::ReadTextFile(Data(r.file), text, enc));
    EXPECT_EQ(enc, r.encoding);
    std::vector<std::u16string> lines;
    ASSERT_TRUE(platform::LoadLines(Data(r.file), lines));
    ASSERT_EQ(lines.size(), r.lines->size());
    for (size_t i = 0; i < lines.size(); ++i)
      EXPECT_EQ(lines[i], (*r.lines)[i]) << "line " << i << ": " << Hex(lines[i]);
  }
}

TEST(TextFileFixtures, EncodingTheLinesGivesTheFixtureBytes) {
  std::vector<std::u16string> unicodeLines = kSampleLines;
  unicodeLines.push_back(kEmojiLine);
  std::string utf8, ansi;
  platform::EncodeLines(unicodeLines.data(), unicodeLines.size(), true, utf8);
  platform::EncodeLines(kSampleLines.data(), kSampleLines.size(), false, ansi);
  EXPECT_EQ(Hex(utf8), Hex(tztest::ReadBytes(fs::path(Data("sample_utf8.txt")))));
  EXPECT_EQ(Hex(ansi), Hex(tztest::ReadBytes(fs::path(Data("sample_sjis.txt")))));
}

// ---------------------------------------------------------------------------------------
// Decoding: byte-order marks, U+0000, malformed input.

TEST(DecodeText, ByteOrderMarkChoosesEncodingAndNulEndsText) {
  struct Row {
    const char* name;
    std::string bytes;
    TextEncoding encoding;
    std::u16string text;
  };
  using namespace std::string_literals;
  const Row rows[] = {
      {"empty", "", TextEncoding::Ansi, u""},
      {"utf8 mark only", "\xEF\xBB\xBF", TextEncoding::Utf8, u""},
      {"utf8", "\xEF\xBB\xBF" "a\xE7\xB7\x9A", TextEncoding::Utf8, u"a線"},
      {"utf8 mark is dropped once", "\xEF\xBB\xBF\xEF\xBB\xBF" "a", TextEncoding::Utf8, u"\uFEFFa"},
      {"utf16le", "\xFF\xFE" "a\0" "\xDA\x7D"s, TextEncoding::Utf16LE, u"a線"},
      {"utf16be", "\xFE\xFF\0a" "\x7D\xDA"s, TextEncoding::Utf16BE, u"a線"},
      {"utf16le mark only", "\xFF\xFE", TextEncoding::Utf16LE, u""},
      {"no mark: ansi", "ab\x90\xFC", TextEncoding::Ansi, u"ab線"},
      {"utf8 nul", "\xEF\xBB\xBF" "ab\0cd\r\nef"s, TextEncoding::Utf8, u"ab"},
      {"ansi nul", "ab\0cd"s, TextEncoding::Ansi, u"ab"},
      {"nul first", "\0abc"s, TextEncoding::Ansi, u""},
      {"utf16le nul", "\xFF\xFE" "a\0\0\0b\0"s, TextEncoding::Utf16LE, u"a"},
      {"utf16be nul", "\xFE\xFF\0a\0\0\0b"s, TextEncoding::Utf16BE, u"a"},
      // Two bytes of the UTF-8 mark are no mark, but an undefined pair.
      {"half a utf8 mark", "\xEF\xBB", TextEncoding::Ansi, u"\u30FB"},
      // A zero byte inside a UTF-16 unit is no NUL.
      {"utf16le zero byte", "\xFF\xFE" "\x00\x4E"s, TextEncoding::Utf16LE, u"\u4E00"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::u16string text = u"left over";
    TextEncoding enc = TextEncoding::Utf16BE;
    platform::DecodeText(r.bytes, text, enc);
    EXPECT_EQ(enc, r.encoding);
    EXPECT_EQ(Hex(text), Hex(r.text));
  }
}

TEST(DecodeUtf8, MalformedInputBecomesReplacementCharacters) {
  struct Row {
    const char* name;
    std::string bytes;
    std::u16string text;
  };
  const Row rows[] = {
      {"lone continuation", "a\x80z", u"a\uFFFDz"},
      {"overlong two bytes", "\xC0\x80", u"\uFFFD\uFFFD"},
      {"overlong slash", "\xC1\xAF", u"\uFFFD\uFFFD"},
      {"overlong three bytes", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"F5 and FF", "\xF5\xFF", u"\uFFFD\uFFFD"},
      // A cut sequence gives one U+FFFD and the next byte is read afresh.
      {"cut three bytes", "\xE7\xB7" "a", u"\uFFFDa"},
      {"cut four bytes at end", "a\xF0\x9F\x98", u"a\uFFFD"},
      {"lead before lead", "\xE7\xE7\xB7\x9A", u"\uFFFD線"},
      {"largest two bytes", "\xDF\xBF", u"\u07FF"},
      {"largest BMP", "\xEF\xBF\xBF", u"\uFFFF"},
      {"emoji", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"U+10FFFF", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      // Bad bytes right after and right before an eight-byte ASCII block.
      {"after ascii block", "abcdefgh\xFFijklmnop\xE7\xB7\x9A", u"abcdefgh\uFFFDijklmnop線"},
      {"inside ascii block", "abc\x80" "defghijk", u"abc\uFFFDdefghijk"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::u16string out = u"<";
    platform::DecodeUtf8(r.bytes, out);
    EXPECT_EQ(Hex(out), Hex(u"<" + r.text));  // appends to what is there
  }
}

TEST(DecodeUtf16, OddByteAndLoneSurrogates) {
  struct Row {
    const char* name;
    std::string bytes;
    bool bigEndian;
    std::u16string text;
  };
  using namespace std::string_literals;
  const Row rows[] = {
      {"odd trailing byte le", "a\0b"s, false, u"a\uFFFD"},
      {"odd trailing byte be", "\0a\0"s, true, u"a\uFFFD"},
      {"single byte", "a", false, u"\uFFFD"},
      {"lone high kept", "\x3D\xD8" "a\0"s, false, u"\xD83D" u"a"},
      {"lone low kept", "\xDC\x00\0a"s, true, u"\xDC00" u"a"},
      {"pair", "\xD8\x3D\xDE\x00"s, true, u"\U0001F600"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::u16string out;
    platform::DecodeUtf16(r.bytes, r.bigEndian, out);
    EXPECT_EQ(Hex(out), Hex(r.text));
  }
}

// What the system gives, on both builds: a lead byte takes the next byte as its second
// whatever it is (a line feed, a quote, another lead byte) except a NUL; an undefined
// pair or a lone lead byte is U+30FB; no byte is ever lost.
TEST(DecodeAnsi, BrokenShiftJisDecodesAsTheSystemDoes) {
  struct Row {
    const char* name;
    std::string bytes;
    std::u16string text;
  };
  using namespace std::string_literals;
  const Row rows[] = {
      {"lead byte at the end", "ab\x90", u"ab\u30FB"},
      {"lead byte before a line feed", "\x90\nz", u"\u30FBz"},
      {"lead byte before CR LF keeps the LF", "\x90\r\nz", u"\u30FB\nz"},
      {"lead byte before a NUL leaves the NUL", "\x90\0z"s, u"\u30FB\0z"s},
      {"undefined pair takes both bytes", "\x81\xAD" "a", u"\u30FB" "a"},
      {"lead byte before a lead byte", "\x90\x90\x90", u"\u745E\u30FB"},
      {"lead byte before a quote", "\x90\"a", u"\u30FB" "a"},
      {"bytes that start nothing", "\x80\xA0\xFD\xFE\xFF", u"\u0080\uF8F0\uF8F1\uF8F2\uF8F3"},
      {"user-defined area", "\xF0\x40\xF9\xFC", u"\uE000\uE757"},
      {"half-width katakana", "\xB1\xDF", u"ｱﾟ"},
      {"trail byte 0x5C", "\x95\x5C\\", u"表\\"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::u16string out;
    platform::DecodeAnsi(r.bytes, out);
    EXPECT_EQ(Hex(out), Hex(r.text));
  }
}

// The ASCII fast paths work in blocks of 8 and 16; a character at every offset around
// the block edges must still be found and converted.
TEST(Encoding, NonAsciiAtEveryOffsetOfTheFastPaths) {
  for (size_t at = 0; at <= 40; ++at) {
    SCOPED_TRACE(at);
    const std::string pre(at, 'a');
    const std::string post(40 - at, 'b');
    const std::u16string pre16(at, u'a');
    const std::u16string post16(40 - at, u'b');
    const std::u16string text = pre16 + u"線" + post16;

    std::u16string out;
    platform::DecodeUtf8(pre + "\xE7\xB7\x9A" + post, out);
    EXPECT_EQ(out, text);
    out.clear();
    platform::DecodeAnsi(pre + "\x90\xFC" + post, out);
    EXPECT_EQ(out, text);
    std::string bytes;
    platform::EncodeUtf8(text, bytes);
    EXPECT_EQ(bytes, pre + "\xE7\xB7\x9A" + post);
    bytes.clear();
    platform::EncodeAnsi(text, bytes);
    EXPECT_EQ(bytes, pre + "\x90\xFC" + post);

    const std::u16string broken = pre16 + u"\r\n" + post16;
    std::vector<std::u16string_view> lines;
    platform::SplitLines(broken, lines);
    ASSERT_EQ(lines.size(), post16.empty() ? 1u : 2u);
    EXPECT_EQ(lines[0], pre16);
    if (!post16.empty()) {
      EXPECT_EQ(lines[1], post16);
    }
  }
}

// ---------------------------------------------------------------------------------------
// Lines.

TEST(SplitLines, BreaksAtCrLfCrAndLf) {
  struct Row {
    const char* name;
    std::u16string text;
    std::vector<std::u16string> lines;
  };
  const Row rows[] = {
      {"empty", u"", {}},
      {"no final break", u"a\r\nb", {u"a", u"b"}},
      {"final crlf adds nothing", u"a\r\nb\r\n", {u"a", u"b"}},
      {"lf", u"a\nb\n", {u"a", u"b"}},
      {"cr", u"a\rb\r", {u"a", u"b"}},
      {"mixed", u"a\r\nb\rc\nd", {u"a", u"b", u"c", u"d"}},
      {"lf cr is two breaks", u"a\n\rb", {u"a", u"", u"b"}},
      {"cr cr lf", u"a\r\r\nb", {u"a", u"", u"b"}},
      {"only a break", u"\r\n", {u""}},
      {"empty lines kept", u"\n\n", {u"", u""}},
      {"spaces stay", u" a \t\r\n", {u" a \t"}},
  };
  std::vector<std::u16string_view> views = {u"stale"};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    platform::SplitLines(r.text, views);
    ASSERT_EQ(views.size(), r.lines.size());
    for (size_t i = 0; i < views.size(); ++i) EXPECT_EQ(views[i], r.lines[i]) << i;
  }
}

TEST(SplitLines, ViewsPointIntoTheText) {
  const std::u16string text = u"ab\r\ncd";
  std::vector<std::u16string_view> views;
  platform::SplitLines(text, views);
  ASSERT_EQ(views.size(), 2u);
  EXPECT_EQ(views[0].data(), text.data());
  EXPECT_EQ(views[1].data(), text.data() + 4);
}

namespace {
// A UTF-8 file read in runs of whole lines, at piece sizes that cut every line, CR LF and
// sequence somewhere, must split into the lines of the whole text.
void ExpectSameLinesInPieces(const std::string& bytes,
                             const std::vector<std::u16string_view>& expected) {
  tztest::ScratchDir dir;
  tztest::WriteBytes(dir.path() / "f.txt", bytes);
  for (const size_t piece : {1, 2, 3, 7, 4096}) {
    SCOPED_TRACE(piece);
    platform::FileReader file;
    ASSERT_TRUE(file.Open(dir.file("f.txt")));
    platform::LinePieces pieces(file, piece);
    std::vector<std::u16string> got;
    std::string_view run;
    bool first = true;
    while (pieces.Next(run)) {
      if (first) {
        ASSERT_EQ(run.substr(0, 3), "\xEF\xBB\xBF");
        run.remove_prefix(3);
      }
      first = false;
      platform::LineReader lines = platform::LineReader::Utf8(run);
      std::u16string_view line;
      while (lines.Next(line)) got.emplace_back(line);
    }
    EXPECT_FALSE(pieces.Failed());
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(Hex(got[i]), Hex(expected[i])) << i;
  }
}
}  // namespace

// ANSI runs end only where a character ends: a lead byte before CR, LF or CR LF takes the
// break as its second byte, in a run of lead-byte values of either parity and at any
// piece size, and the runs must split into the lines of the whole text.
TEST(LinePieces, AnsiRunsGiveTheLinesOfTheWholeText) {
  std::mt19937 rng(932);
  const char* const parts[] = {"\x90\xFC", "\x90", "\x90\x90", "\x81\x40", "a", " \"", "\xE0",
                               "\r", "\n", "\r\n", "\xB1", "\x5C"};
  std::string bytes;
  while (bytes.size() < 20000) bytes += parts[rng() % std::size(parts)];
  bytes += "\x90";  // a lead byte alone at the end
  std::u16string text;
  TextEncoding enc;
  platform::DecodeText(bytes, text, enc);
  ASSERT_EQ(enc, TextEncoding::Ansi);
  std::vector<std::u16string_view> expected;
  platform::SplitLines(text, expected);
  tztest::ScratchDir dir;
  tztest::WriteBytes(dir.path() / "f.txt", bytes);
  for (const size_t piece : {1, 2, 3, 7, 4096}) {
    SCOPED_TRACE(piece);
    platform::FileReader file;
    ASSERT_TRUE(file.Open(dir.file("f.txt")));
    platform::LinePieces pieces(file, piece, true);
    std::vector<std::u16string> got;
    std::string_view run;
    while (pieces.Next(run)) {
      platform::LineReader lines = platform::LineReader::Ansi(run);
      std::u16string_view line;
      while (lines.Next(line)) got.emplace_back(line);
    }
    EXPECT_FALSE(pieces.Failed());
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(Hex(got[i]), Hex(expected[i])) << i;
  }
}

// The reader decodes UTF-8 line by line: a sequence cut short by a line break, a break
// at the very end and a NUL must give exactly the lines of the whole-text path.
TEST(LineReader, GivesTheLinesOfDecodeTextAndSplitLines) {
  struct Row {
    const char* name;
    std::string bytes;
  };
  using namespace std::string_literals;
  const Row rows[] = {
      {"empty", ""},
      {"utf8 mark only", "\xEF\xBB\xBF"},
      {"utf8 breaks", "\xEF\xBB\xBF" "a\r\nb\rc\nd\n\r\r\n\xE7\xB7\x9A"},
      {"utf8 final break", "\xEF\xBB\xBF" "a\r\n"},
      {"utf8 only breaks", "\xEF\xBB\xBF" "\r\n\n"},
      {"sequence cut by crlf", "\xEF\xBB\xBF" "a\xE7\xB7\r\n\xB7\x9A" "b\xF0\x9F\n\x98\x80"},
      {"sequence cut by the end", "\xEF\xBB\xBF" "a\r\n\xE7\xB7"},
      {"four-byte sequence", "\xEF\xBB\xBF" "\xF0\x9F\x98\x80\r\nz"},
      {"utf8 nul", "\xEF\xBB\xBF" "ab\r\ncd\0ef\r\ngh"s},
      {"utf8 long line", "\xEF\xBB\xBF" + std::string(9000, 'x') + "\r\n\r" + std::string(5000, 'y')},
      {"ansi", "ab\r\n\x90\xFC\rc"},
      {"ansi lead byte before a break", "a\x90\r\n\xFC" "b"},
      {"utf16le", "\xFF\xFE" "a\0\r\0\n\0\xDA\x7D\r\0"s},
      {"utf16be", "\xFE\xFF\0a\0\n\0b"s},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::u16string text;
    TextEncoding expectedEncoding;
    platform::DecodeText(r.bytes, text, expectedEncoding);
    std::vector<std::u16string_view> expected;
    platform::SplitLines(text, expected);

    platform::LineReader reader(r.bytes);
    EXPECT_EQ(reader.Encoding(), expectedEncoding);
    std::vector<std::u16string> got;
    std::u16string_view line;
    while (reader.Next(line)) got.emplace_back(line);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(Hex(got[i]), Hex(expected[i])) << i;
    EXPECT_FALSE(reader.Next(line));
    if (expectedEncoding == TextEncoding::Utf8) ExpectSameLinesInPieces(r.bytes, expected);
  }
}

TEST(LoadLines, NulEndsTheFileAndAFinalLineNeedsNoBreak) {
  tztest::ScratchDir dir;
  using namespace std::string_literals;
  tztest::WriteBytes(dir.path() / "t.txt", "\xEF\xBB\xBF" "50\r51\n3\0" "99\r\n"s);
  std::vector<std::u16string> lines = {u"stale"};
  ASSERT_TRUE(platform::LoadLines(dir.file("t.txt"), lines));
  EXPECT_EQ(lines, (std::vector<std::u16string>{u"50", u"51", u"3"}));
}

// The whole file is decoded at once, as the system does: a text that ends in a lone lead
// byte takes the line break after it, so with LF line ends the next line joins the text.
TEST(LoadLines, LeadByteAtTheEndOfALineTakesTheLineFeed) {
  tztest::ScratchDir dir;
  tztest::WriteBytes(dir.path() / "lf.zar", "ch \"abc\x90\nci 1 2 3\nlc2\x90\r\nlt1\n");
  std::vector<std::u16string> lines;
  ASSERT_TRUE(platform::LoadLines(dir.file("lf.zar"), lines));
  EXPECT_EQ(lines, (std::vector<std::u16string>{u"ch \"abc\u30FBci 1 2 3", u"lc2\u30FB", u"lt1"}));
}

TEST(LoadLines, FailsForMissingFileAndFolder) {
  tztest::ScratchDir dir;
  std::vector<std::u16string> lines = {u"stale"};
  EXPECT_FALSE(platform::LoadLines(dir.file("missing.txt"), lines));
  EXPECT_TRUE(lines.empty());
  EXPECT_FALSE(platform::LoadLines(dir.path().u16string(), lines));
  std::u16string text;
  TextEncoding enc;
  EXPECT_FALSE(platform::ReadTextFile(dir.file("missing.txt"), text, enc));
}

// ---------------------------------------------------------------------------------------
// Encoding.

TEST(EncodeLines, BomAndCrLfAfterEveryLine) {
  struct Row {
    const char* name;
    std::vector<std::u16string> lines;
    bool utf8;
    std::string bytes;
  };
  const Row rows[] = {
      {"settings", {u"50", u"50", u"3"}, true, "\xEF\xBB\xBF" "50\r\n50\r\n3\r\n"},
      {"no lines utf8", {}, true, "\xEF\xBB\xBF"},
      {"no lines ansi", {}, false, ""},
      {"empty line", {u""}, false, "\r\n"},
      {"hq ansi", {u"hq"}, false, "hq\r\n"},
      {"japanese utf8", {u"ch \"線"}, true, "\xEF\xBB\xBF" "ch \"\xE7\xB7\x9A\r\n"},
      {"japanese ansi", {u"ch \"線", u"ｱ"}, false, "ch \"\x90\xFC\r\n\xB1\r\n"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string out = "stale";
    platform::EncodeLines(r.lines.data(), r.lines.size(), r.utf8, out);
    EXPECT_EQ(Hex(out), Hex(r.bytes));
  }
}

TEST(EncodeUtf8, RoundTripsAndReplacesLoneSurrogates) {
  const std::u16string all = u"a\u007F\u0080\u07FF\u0800線\uFFFF\U0001F600\U0010FFFF";
  std::string bytes;
  platform::EncodeUtf8(all, bytes);
  std::u16string back;
  platform::DecodeUtf8(bytes, back);
  EXPECT_EQ(Hex(back), Hex(all));

  struct Row {
    const char* name;
    std::u16string text;
    std::string bytes;
  };
  const Row rows[] = {
      {"lone high", u"a\xD83D" u"b", "a\xEF\xBF\xBD" "b"},
      {"lone high at end", u"a\xD83D", "a\xEF\xBF\xBD"},
      {"lone low", u"\xDE00" u"b", "\xEF\xBF\xBD" "b"},
      {"swapped pair", u"\xDE00\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string out = "<";
    platform::EncodeUtf8(r.text, out);
    EXPECT_EQ(Hex(out), Hex("<" + r.bytes));
  }
}

TEST(EncodeAnsi, RoundTripsTheCodePage) {
  std::u16string joined;
  for (const auto& l : kSampleLines) joined += l + u"\r\n";
  std::string bytes;
  platform::EncodeAnsi(joined, bytes);
  std::u16string back;
  platform::DecodeAnsi(bytes, back);
  EXPECT_EQ(Hex(back), Hex(joined));
}

// WideCharToMultiByte without flags: best fit where the code page has one, otherwise "?"
// for every code unit, each half of a surrogate pair included. Code page 932 has no
// mapping for U+301C, U+2212, U+2016 or U+2014 (only for their full-width look-alikes).
TEST(EncodeAnsi, BestFitOrTheDefaultCharacter) {
  struct Row {
    const char* name;
    std::u16string text;
    std::string bytes;
  };
  const Row rows[] = {
      {"e acute by best fit", u"caf\u00E9", "cafe"},
      {"A ring by best fit", u"\u00C5", "A"},
      {"yen sign by best fit", u"\u00A5", "\\"},
      {"wave dash", u"\u301C", "?"},
      {"minus sign", u"\u2212", "?"},
      {"double vertical line", u"\u2016", "?"},
      {"em dash", u"\u2014", "?"},
      {"their full-width forms", u"\uFF5E\uFF0D\u2225\u2015", "\x81\x60\x81\x7C\x81\x61\x81\x5C"},
      {"NEC-selected and IBM duplicates take the IBM codes", u"\u9AD9\uFA11\u2170",
       "\xFB\xFC\xFA\xB1\xFA\x40"},
      {"emoji: one per unit", u"a\U0001F600b", "a??b"},
      {"lone high surrogate", u"a\xD83D" u"b", "a?b"},
      {"lone low surrogate at the end", u"a\xDE00", "a?"},
      {"hangul", u"\uD55C線", "?\x90\xFC"},
      {"private use back to the user-defined area", u"\uE000\uF8F0", "\xF0\x40\xA0"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string out = "<";
    platform::EncodeAnsi(r.text, out);
    EXPECT_EQ(Hex(out), Hex("<" + r.bytes));
  }
}

// ---------------------------------------------------------------------------------------
// Code page 932: the ANSI conversions against the dump of the system's own answers, every
// entry; on Windows the tables against the live system as well.

namespace {

std::vector<uint8_t> HexBytes(std::string_view hex) {
  std::vector<uint8_t> r;
  if (hex == "-") return r;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    r.push_back(static_cast<uint8_t>(std::stoul(std::string(hex.substr(i, 2)), nullptr, 16)));
  return r;
}

// "30FB+0000" (or "-" for nothing) as code units.
std::u16string HexUnits(std::string_view hex, size_t width = 5) {
  std::u16string r;
  if (hex == "-") return r;
  for (size_t i = 0; i < hex.size(); i += width)
    r.push_back(static_cast<char16_t>(std::stoul(std::string(hex.substr(i, 4)), nullptr, 16)));
  return r;
}

struct DumpEntry {
  std::string bytes;
  std::u16string units;
  bool decode;  // bytes → units, otherwise units → bytes
};

// Every entry of the dump (tools/cp932dump): a row of 256 entries a line, whole inputs
// after them.
std::vector<DumpEntry> ReadDump() {
  const std::string dump =
      tztest::ReadBytes(tztest::Utf8Path(TZ_TEST_DATA) / "cp932" / "cp932_dump.txt");
  std::vector<DumpEntry> entries;
  size_t pos = 0;
  while (pos < dump.size()) {
    size_t end = dump.find('\n', pos);
    if (end == std::string::npos) end = dump.size();
    std::vector<std::string> tok;
    for (size_t i = pos; i < end;) {
      const size_t j = std::min(dump.find(' ', i), end);
      tok.emplace_back(dump.substr(i, j - i));
      i = j + 1;
    }
    pos = end + 1;
    if (tok.empty() || tok[0] == "#") continue;
    auto bytesOf = [](const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); };
    auto strip = [](std::string t) {
      if (!t.empty() && t.back() == '*') t.pop_back();  // the default character was used
      return t;
    };
    if (tok[0] == "S" || tok[0] == "P") {
      const bool pair = tok[0] == "P";
      const char lead = static_cast<char>(pair ? std::stoul(tok[1], nullptr, 16) : 0);
      for (size_t k = 0; k < 256; ++k) {
        std::string in(1, static_cast<char>(k));
        if (pair) in.insert(in.begin(), lead);
        entries.push_back({in, HexUnits(tok[(pair ? 2 : 1) + k]), true});
      }
    } else if (tok[0] == "E") {
      const unsigned hi = static_cast<unsigned>(std::stoul(tok[1], nullptr, 16));
      for (unsigned lo = 0; lo < 256; ++lo)
        entries.push_back({bytesOf(HexBytes(strip(tok[2 + lo]))),
                           std::u16string(1, static_cast<char16_t>(hi << 8 | lo)), false});
    } else if (tok[0] == "D") {
      entries.push_back({bytesOf(HexBytes(tok[1])), HexUnits(tok[2]), true});
    } else if (tok[0] == "W") {
      entries.push_back({bytesOf(HexBytes(strip(tok[2]))), HexUnits(tok[1], 4), false});
    }
  }
  return entries;
}

}  // namespace

TEST(Cp932, AnsiConversionsGiveEveryEntryOfTheSystemDump) {
  const std::vector<DumpEntry> entries = ReadDump();
  // 256 bytes, 60 lead bytes × 256, 65536 code units, and the whole inputs.
  ASSERT_GT(entries.size(), 256u + 60 * 256 + 65536);
  size_t failures = 0;
  for (const DumpEntry& e : entries) {
    if (e.decode) {
      std::u16string out;
      platform::DecodeAnsi(e.bytes, out);
      if (out != e.units && ++failures <= 20)
        ADD_FAILURE() << "decode " << Hex(e.bytes) << ": " << Hex(out) << ", system "
                      << Hex(e.units);
    } else {
      std::string out;
      platform::EncodeAnsi(e.units, out);
      if (out != e.bytes && ++failures <= 20)
        ADD_FAILURE() << "encode " << Hex(e.units) << ": " << Hex(out) << ", system "
                      << Hex(e.bytes);
    }
  }
  EXPECT_EQ(failures, 0u);
}

#ifdef _WIN32
namespace {

std::u16string SystemDecode(const std::string& bytes) {
  std::u16string out(bytes.size(), u'\0');
  auto* w = reinterpret_cast<wchar_t*>(out.data());
  const int n = MultiByteToWideChar(932, 0, bytes.data(), static_cast<int>(bytes.size()), w,
                                    static_cast<int>(out.size()));
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

std::string SystemEncode(const std::u16string& text) {
  std::string out(text.size() * 2, '\0');
  const auto* w = reinterpret_cast<const wchar_t*>(text.data());
  const int n = WideCharToMultiByte(932, 0, w, static_cast<int>(text.size()), out.data(),
                                    static_cast<int>(out.size()), nullptr, nullptr);
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

}  // namespace

// The committed tables cannot drift from the system: every byte, every two bytes, every
// code unit, and random mixtures of the bytes and units where characters run together.
TEST(Cp932, TablesAgreeWithTheLiveSystem) {
  size_t failures = 0;
  auto checkDecode = [&](const std::string& in) {
    std::u16string table;
    platform::DecodeCp932(in, table);
    const std::u16string system = SystemDecode(in);
    if (table != system && ++failures <= 20)
      ADD_FAILURE() << "decode " << Hex(in) << ": " << Hex(table) << ", system " << Hex(system);
  };
  auto checkEncode = [&](const std::u16string& in) {
    std::string table;
    platform::EncodeCp932(in, table);
    const std::string system = SystemEncode(in);
    if (table != system && ++failures <= 20)
      ADD_FAILURE() << "encode " << Hex(in) << ": " << Hex(table) << ", system " << Hex(system);
  };
  for (unsigned a = 0; a < 256; ++a) {
    checkDecode(std::string(1, static_cast<char>(a)));
    for (unsigned b = 0; b < 256; ++b) checkDecode({static_cast<char>(a), static_cast<char>(b)});
  }
  for (unsigned u = 0; u < 0x10000; ++u) checkEncode(std::u16string(1, static_cast<char16_t>(u)));

  std::mt19937 rng(932);
  const char pieces[] = {'\0', '\r', '\n', '"', 'a', '\\', '\x80', '\x81', '\x90', '\x9F', '\xA0',
                         '\xB1', '\xE0', '\xEF', '\xF0', '\xFC', '\xFD', '\xFF', '\x40', '\x7F'};
  const char16_t units[] = {u'a', u'\r', 0xD83D, 0xDE00, 0xDBFF, 0xDC00, u'線', u'é', 0x301C,
                            0xFF5E, 0x30FB, 0xF8F0, 0xE000, 0xFFFD, 0xFFFF, 0x0080};
  for (int k = 0; k < 20000; ++k) {
    const size_t len = 1 + rng() % 12;
    std::string in;
    std::u16string text;
    for (size_t i = 0; i < len; ++i) {
      in.push_back(rng() % 2 ? pieces[rng() % std::size(pieces)] : static_cast<char>(rng()));
      text.push_back(rng() % 2 ? units[rng() % std::size(units)] : static_cast<char16_t>(rng()));
    }
    checkDecode(in);
    checkEncode(text);
  }
  EXPECT_EQ(failures, 0u);
}

// The system decodes a file in pieces only beyond what its API counts; a piece that ends
// inside a pair, or inside a run of lead-byte values, must decode as the whole does.
TEST(Cp932, PiecesCutInsideAPairDecodeAsTheWhole) {
  tztest::ScratchDir dir;
  std::string bytes;
  std::mt19937 rng(7);
  while (bytes.size() < (1u << 20)) {
    bytes += "ch 0 0 1 0 \"";
    for (int i = static_cast<int>(rng() % 60); i > 0; --i)
      bytes += rng() % 3 ? "\x90\xFC" : "\x90\x90\x90\x40";
    bytes += rng() % 2 ? "\x90\r\n" : "\n";
  }
  tztest::WriteBytes(dir.path() / "big.zar", bytes);
  std::u16string whole, table;
  TextEncoding enc;
  ASSERT_TRUE(platform::ReadTextFile(dir.file("big.zar"), whole, enc));
  platform::DecodeCp932(bytes, table);
  EXPECT_TRUE(whole == table);
  for (size_t limit : {4096u, 4097u, 65535u, 99999u}) {
    SCOPED_TRACE(limit);
    platform::SimulateAnsiPieceLimit(limit);
    std::u16string pieces;
    const bool ok = platform::ReadTextFile(dir.file("big.zar"), pieces, enc);
    platform::SimulateAnsiPieceLimit(0);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(pieces == whole);
  }
}
#endif

TEST(SaveLines, RoundTripsThroughLoadLinesInBothEncodings) {
  tztest::ScratchDir dir;
  for (bool utf8 : {true, false}) {
    SCOPED_TRACE(utf8 ? "utf8" : "ansi");
    ASSERT_TRUE(platform::SaveLines(dir.file("s.txt"), kSampleLines, utf8));
    std::vector<std::u16string> lines;
    ASSERT_TRUE(platform::LoadLines(dir.file("s.txt"), lines));
    EXPECT_EQ(lines, kSampleLines);
  }
}

// ---------------------------------------------------------------------------------------
// Files.

TEST(Files, IsRegularFileAndRemoveFile) {
  tztest::ScratchDir dir;
  tztest::WriteBytes(dir.path() / "f.txt", "x");
  fs::create_directory(dir.path() / "sub");
  EXPECT_TRUE(platform::IsRegularFile(dir.file("f.txt")));
  EXPECT_FALSE(platform::IsRegularFile(dir.file("sub")));
  EXPECT_FALSE(platform::IsRegularFile(dir.file("missing")));
  EXPECT_FALSE(platform::IsRegularFile(u""));
  EXPECT_FALSE(platform::IsRegularFile(dir.file("f.txt") + u'\0' + u"x"));
  // PathExists answers for a folder too.
  EXPECT_TRUE(platform::PathExists(dir.file("f.txt")));
  EXPECT_TRUE(platform::PathExists(dir.file("sub")));
  EXPECT_FALSE(platform::PathExists(dir.file("missing")));
  EXPECT_FALSE(platform::PathExists(u""));

  EXPECT_FALSE(platform::RemoveFile(u""));
  EXPECT_FALSE(platform::RemoveFile(dir.file("missing")));
  EXPECT_FALSE(platform::RemoveFile(dir.file("sub")));
  EXPECT_TRUE(fs::is_directory(dir.path() / "sub"));
  EXPECT_TRUE(platform::RemoveFile(dir.file("f.txt")));
  EXPECT_FALSE(fs::exists(dir.path() / "f.txt"));
  EXPECT_FALSE(platform::RemoveFile(dir.file("f.txt")));
}

#ifndef _WIN32
TEST(Files, LinksAreFollowed) {
  tztest::ScratchDir dir;
  tztest::WriteBytes(dir.path() / "f.txt", "x");
  fs::create_directory(dir.path() / "sub");
  fs::create_symlink(dir.path() / "f.txt", dir.path() / "to-file");
  fs::create_symlink(dir.path() / "sub", dir.path() / "to-folder");
  fs::create_symlink(dir.path() / "gone", dir.path() / "dangling");
  EXPECT_TRUE(platform::IsRegularFile(dir.file("to-file")));
  EXPECT_FALSE(platform::IsRegularFile(dir.file("to-folder")));
  EXPECT_FALSE(platform::IsRegularFile(dir.file("dangling")));
  std::string bytes;
  EXPECT_TRUE(platform::ReadWholeFile(dir.file("to-file"), bytes));
  EXPECT_EQ(bytes, "x");
}
#endif

TEST(Files, JapaneseNamesReachTheFileSystem) {
  tztest::ScratchDir dir;
  const fs::path p = dir.path() / fs::path(u"線色 ｱ😀.dat");
  const std::u16string name = p.u16string();
  ASSERT_TRUE(platform::WriteFileAtomic(name, "abc"));
  EXPECT_TRUE(fs::is_regular_file(p));
  EXPECT_TRUE(platform::IsRegularFile(name));
  std::string bytes;
  EXPECT_TRUE(platform::ReadWholeFile(name, bytes));
  EXPECT_EQ(bytes, "abc");
  EXPECT_TRUE(platform::RemoveFile(name));
  EXPECT_FALSE(fs::exists(p));
}

TEST(Files, ReadWholeFile) {
  tztest::ScratchDir dir;
  using namespace std::string_literals;
  const std::string content = "a\0\r\n\xFF"s + std::string(3 << 20, 'z');  // spans read chunks
  tztest::WriteBytes(dir.path() / "f.bin", content);
  tztest::WriteBytes(dir.path() / "empty", "");
  std::string bytes = "stale";
  EXPECT_TRUE(platform::ReadWholeFile(dir.file("f.bin"), bytes));
  EXPECT_TRUE(bytes == content);
  EXPECT_TRUE(platform::ReadWholeFile(dir.file("empty"), bytes));
  EXPECT_EQ(bytes, "");
  EXPECT_FALSE(platform::ReadWholeFile(dir.path().u16string(), bytes));
  EXPECT_FALSE(platform::ReadWholeFile(dir.file("missing"), bytes));
  EXPECT_FALSE(platform::ReadWholeFile(u"", bytes));
  platform::FileReader reader;
  EXPECT_FALSE(reader.Open(dir.path().u16string()));
  EXPECT_FALSE(reader.Open(dir.file("missing")));
  ASSERT_TRUE(reader.Open(dir.file("f.bin")));
  std::string pieces;
  char buf[1000];
  for (long long got; (got = reader.Read(buf, sizeof buf)) > 0;)
    pieces.append(buf, static_cast<size_t>(got));
  EXPECT_TRUE(pieces == content);
}

#ifndef _WIN32
// The size seen at the start is only where reading begins: /proc reports 0 bytes for
// files that hold several kilobytes.
TEST(Files, ReadWholeFileReadsPastTheReportedSize) {
  std::string bytes;
  ASSERT_TRUE(platform::ReadWholeFile(u"/proc/self/status", bytes));
  EXPECT_EQ(bytes.rfind("Name:", 0), 0u);
  EXPECT_NE(bytes.find("\nVmRSS:"), std::string::npos);
  EXPECT_EQ(bytes.back(), '\n');
}

TEST(Files, UnreadableFileFails) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  tztest::ScratchDir dir;
  tztest::WriteBytes(dir.path() / "f", "x");
  fs::permissions(dir.path() / "f", fs::perms::none);
  std::string bytes;
  EXPECT_FALSE(platform::ReadWholeFile(dir.file("f"), bytes));
}
#endif

TEST(Files, ExecutablePathNamesThisProgram) {
  const std::u16string exe = platform::ExecutablePath();
  ASSERT_FALSE(exe.empty());
  EXPECT_TRUE(platform::IsRegularFile(exe));
  EXPECT_EQ(fs::path(exe).stem().string(), "platform_test");
  EXPECT_TRUE(fs::path(exe).is_absolute());
}

// ---------------------------------------------------------------------------------------
// Atomic writes.

class WriteFileAtomic : public ::testing::Test {
 protected:
  void TearDown() override { platform::SimulateWriteFailure(-1); }
  tztest::ScratchDir dir;
};

TEST_F(WriteFileAtomic, CreatesAndReplacesLeavingNoTemporaryFile) {
  const std::u16string target = dir.file("ZAR_TEMP.TXT");
  ASSERT_TRUE(platform::WriteFileAtomic(target, "first, longer content"));
  EXPECT_EQ(tztest::ReadBytes(dir.path() / "ZAR_TEMP.TXT"), "first, longer content");
  ASSERT_TRUE(platform::WriteFileAtomic(target, "hq\r\n"));
  EXPECT_EQ(tztest::ReadBytes(dir.path() / "ZAR_TEMP.TXT"), "hq\r\n");
  ASSERT_TRUE(platform::WriteFileAtomic(target, ""));
  EXPECT_EQ(fs::file_size(dir.path() / "ZAR_TEMP.TXT"), 0u);
  EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"ZAR_TEMP.TXT"});
}

TEST_F(WriteFileAtomic, FullDiskLeavesTheOldFileUntouched) {
  const std::string old = "\xEF\xBB\xBFlg0\r\nly0\r\n";
  const std::string next = "hd\r\nlc103\r\n#\r\n";
  tztest::WriteBytes(dir.path() / "ZAR_TEMP.TXT", old);
  for (long long ok : {0LL, 1LL, static_cast<long long>(next.size()) - 1}) {
    SCOPED_TRACE(ok);
    platform::SimulateWriteFailure(ok);
    EXPECT_FALSE(platform::WriteFileAtomic(dir.file("ZAR_TEMP.TXT"), next));
    EXPECT_EQ(Hex(tztest::ReadBytes(dir.path() / "ZAR_TEMP.TXT")), Hex(old));
    EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"ZAR_TEMP.TXT"});
  }
  // No file before a failed write: none after it either.
  EXPECT_FALSE(platform::WriteFileAtomic(dir.file("new.txt"), next));
  EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"ZAR_TEMP.TXT"});
  // A write that fits under the limit succeeds; a negative limit switches the hook off.
  platform::SimulateWriteFailure(static_cast<long long>(next.size()));
  EXPECT_TRUE(platform::WriteFileAtomic(dir.file("ZAR_TEMP.TXT"), next));
  platform::SimulateWriteFailure(-1);
  EXPECT_TRUE(platform::WriteFileAtomic(dir.file("ZAR_TEMP.TXT"), next + next));
  EXPECT_EQ(tztest::ReadBytes(dir.path() / "ZAR_TEMP.TXT"), next + next);
}

// WriteLines encodes and writes a piece at a time: a stream of several pieces must give
// the bytes of EncodeLines, and a disk that fills up in a later piece must still leave
// the old file as it was.
TEST_F(WriteFileAtomic, LinesWrittenInPiecesAreTheEncodedLines) {
  std::vector<std::u16string> lines;
  for (int i = 0; i < 40000; ++i)
    lines.push_back(i % 7 == 0 ? u"ch 0 0 1 0 \"寸法 " + std::u16string(i % 50, u'線') : u"1 2 3 4");
  const std::u16string target = dir.file("ZAR_TEMP.TXT");
  for (const bool utf8 : {true, false}) {
    SCOPED_TRACE(utf8);
    std::string expected;
    platform::EncodeLines(lines.data(), lines.size(), utf8, expected);
    ASSERT_GT(expected.size(), 600'000u);
    ASSERT_TRUE(platform::WriteLines(target, lines.data(), lines.size(), utf8));
    EXPECT_TRUE(tztest::ReadBytes(dir.path() / "ZAR_TEMP.TXT") == expected);

    platform::SimulateWriteFailure(static_cast<long long>(expected.size()) - 10);
    EXPECT_FALSE(platform::WriteLines(target, lines.data(), lines.size(), utf8));
    platform::SimulateWriteFailure(-1);
    EXPECT_TRUE(tztest::ReadBytes(dir.path() / "ZAR_TEMP.TXT") == expected);
    EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"ZAR_TEMP.TXT"});
  }
  // No lines: an empty file (with the mark in UTF-8).
  ASSERT_TRUE(platform::WriteLines(target, nullptr, 0, true));
  EXPECT_EQ(tztest::ReadBytes(dir.path() / "ZAR_TEMP.TXT"), "\xEF\xBB\xBF");
  ASSERT_TRUE(platform::WriteLines(target, nullptr, 0, false));
  EXPECT_EQ(tztest::ReadBytes(dir.path() / "ZAR_TEMP.TXT"), "");
}

TEST_F(WriteFileAtomic, FolderInTheWayOrMissingFolderFails) {
  fs::create_directory(dir.path() / "ZAR_TEMP.TXT");
  EXPECT_FALSE(platform::WriteFileAtomic(dir.file("ZAR_TEMP.TXT"), "hq\r\n"));
  EXPECT_TRUE(fs::is_directory(dir.path() / "ZAR_TEMP.TXT"));
  EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"ZAR_TEMP.TXT"});
  EXPECT_FALSE(platform::WriteFileAtomic((dir.path() / "no" / "f.txt").u16string(), "x"));
  EXPECT_FALSE(platform::WriteFileAtomic(u"", "x"));
}

TEST_F(WriteFileAtomic, ReadOnlyTargetIsKept) {
  const fs::path p = dir.path() / "ro.txt";
  tztest::WriteBytes(p, "host records");
  fs::permissions(p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  EXPECT_FALSE(platform::WriteFileAtomic(p.u16string(), "hq\r\n"));
  fs::permissions(p, fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(tztest::ReadBytes(p), "host records");
  EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"ro.txt"});
}

// The failure kind is what the dialog tells the user; a later success clears it.
TEST_F(WriteFileAtomic, LastFailureSaysWhyFromTheSystemError) {
  using platform::TWriteFailure;
  struct Case {
    const char* name;
    std::function<fs::path()> setUp;  // returns the target
    long long okBytes;
    TWriteFailure expected;
  };
  const Case cases[] = {
      {"full disk", [&] { return dir.path() / "a.txt"; }, 3, TWriteFailure::DiskFull},
      {"folder in the way",
       [&] {
         fs::create_directory(dir.path() / "d.txt");
         return dir.path() / "d.txt";
       },
       -1, TWriteFailure::NoAccess},
      {"read-only file",
       [&] {
         tztest::WriteBytes(dir.path() / "ro.txt", "x");
         fs::permissions(dir.path() / "ro.txt", fs::perms::owner_read);
         return dir.path() / "ro.txt";
       },
       -1, TWriteFailure::NoAccess},
      {"missing folder", [&] { return dir.path() / "no" / "f.txt"; }, -1, TWriteFailure::NoFolder},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path target = c.setUp();
    platform::SimulateWriteFailure(c.okBytes);
    EXPECT_FALSE(platform::WriteFileAtomic(target.u16string(), "hd\r\nlg0\r\n"));
    platform::SimulateWriteFailure(-1);
    EXPECT_EQ(platform::LastWriteFailure(), c.expected);
    EXPECT_TRUE(platform::WriteFileAtomic(dir.file("ok.txt"), "x"));
    EXPECT_EQ(platform::LastWriteFailure(), TWriteFailure::None);
  }
  fs::permissions(dir.path() / "ro.txt", fs::perms::owner_all);
}

// Scanners, indexers and other tools open a file that was just written for a moment: the
// save waits that out, for a bounded time. A file that may not be replaced fails at once.
TEST_F(WriteFileAtomic, ReplacingWaitsOutAFileInUseForAWhile) {
  using platform::TWriteFailure;
  using std::chrono::milliseconds;
  struct Case {
    const char* name;
    TWriteFailure why;
    milliseconds span;
    TWriteFailure expected;
  };
  const Case cases[] = {
      {"in use for a while, then free", TWriteFailure::InUse, milliseconds(300), TWriteFailure::None},
      {"in use longer than the wait", TWriteFailure::InUse, milliseconds(20000), TWriteFailure::InUse},
      {"access denied for good", TWriteFailure::NoAccess, milliseconds(20000), TWriteFailure::NoAccess},
  };
  const std::u16string target = dir.file("ZAR_TEMP.TXT");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tztest::WriteBytes(dir.path() / "ZAR_TEMP.TXT", "host records");
    const auto start = std::chrono::steady_clock::now();
    platform::SimulateReplaceFailure(target, c.why, c.span);
    const bool saved = platform::WriteFileAtomic(target, "hd\r\n");
    const auto took = std::chrono::steady_clock::now() - start;
    platform::SimulateReplaceFailure(target, TWriteFailure::None, milliseconds(0));
    EXPECT_EQ(saved, c.expected == TWriteFailure::None);
    EXPECT_EQ(platform::LastWriteFailure(), c.expected);
    EXPECT_EQ(tztest::ReadBytes(dir.path() / "ZAR_TEMP.TXT"), saved ? "hd\r\n" : "host records");
    EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"ZAR_TEMP.TXT"});
    if (c.expected == TWriteFailure::None) {
      EXPECT_GE(took, c.span);
    } else if (c.expected == TWriteFailure::InUse) {
      EXPECT_GE(took, platform::kInUseWait);
      EXPECT_LT(took, platform::kInUseWait + std::chrono::seconds(5));
    } else {
      EXPECT_LT(took, platform::kInUseWait / 2);
    }
  }
  // Another file of the folder is not held up.
  platform::SimulateReplaceFailure(dir.file("other.txt"), TWriteFailure::InUse, milliseconds(20000));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(platform::WriteFileAtomic(target, "hq\r\n"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, platform::kInUseWait / 2);
  platform::SimulateReplaceFailure(target, TWriteFailure::None, milliseconds(0));
}

// While the save waits, its complete file stays where it is and stays the save's: a clean-up
// by another instance starting meanwhile leaves it.
TEST_F(WriteFileAtomic, TheWaitingSaveKeepsItsFile) {
  const std::u16string target = dir.file("ZAR_TEMP.TXT");
  tztest::WriteBytes(dir.path() / "ZAR_TEMP.TXT", "host records");
  platform::SimulateReplaceFailure(target, platform::TWriteFailure::InUse, std::chrono::milliseconds(600));
  int removed = -1;
  std::vector<std::string> meanwhile;
  std::thread cleanUp([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    removed = platform::RemoveLeftoverTemporaries(target);
    meanwhile = Listing(dir.path());
  });
  EXPECT_TRUE(platform::WriteFileAtomic(target, "hd\r\n"));
  cleanUp.join();
  EXPECT_EQ(removed, 0);
  ASSERT_EQ(meanwhile.size(), 2u);
  EXPECT_EQ(meanwhile[1].rfind("ZAR_TEMP.TXT.tmp", 0), 0u) << meanwhile[1];
  EXPECT_EQ(tztest::ReadBytes(dir.path() / "ZAR_TEMP.TXT"), "hd\r\n");
  EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"ZAR_TEMP.TXT"});
}

#ifdef _WIN32
// Another program holds the file open, as a reader that lets others delete it (a scanner,
// an indexer) or not: the save goes through once it lets go; while it keeps the file
// beyond the wait, the save fails as in use, never as "no permission".
TEST_F(WriteFileAtomic, FileHeldByAnotherProgram) {
  struct Case {
    const char* name;
    DWORD share;
    int releaseAfterMs;  // -1: kept until after the save
  };
  const Case cases[] = {
      {"no sharing, kept", 0, -1},
      {"deletion allowed, kept", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, -1},
      {"reading allowed, for a while", FILE_SHARE_READ | FILE_SHARE_WRITE, 300},
      {"deletion allowed, for a while", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 300},
  };
  const std::wstring name = (dir.path() / "held.txt").wstring();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tztest::WriteBytes(dir.path() / "held.txt", "host records");
    HANDLE h = CreateFileW(name.c_str(), GENERIC_READ, c.share, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // A scanner's look at the save's own file during the wait finds it held. It looks between
    // the tries at 70 and 150 ms: at a try the file is let go for the moment of the move.
    constexpr int kLookAtMs = 110;
    DWORD lookAtTemporary = ERROR_SUCCESS;
    std::thread holder([&] {
      if (c.releaseAfterMs < 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(kLookAtMs));
      const std::vector<std::string> names = Listing(dir.path());
      lookAtTemporary = ERROR_FILE_NOT_FOUND;
      if (names.size() == 2) {
        HANDLE look = CreateFileW((dir.path() / names[1]).wstring().c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        lookAtTemporary = look == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
        if (look != INVALID_HANDLE_VALUE) CloseHandle(look);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(c.releaseAfterMs - kLookAtMs));
      CloseHandle(h);
    });
    const bool saved = platform::WriteFileAtomic(dir.file("held.txt"), "hq\r\n");
    holder.join();
    if (c.releaseAfterMs < 0) CloseHandle(h);
    if (c.releaseAfterMs >= 0) {
      EXPECT_EQ(lookAtTemporary, ERROR_SHARING_VIOLATION);
    }
    EXPECT_EQ(saved, c.releaseAfterMs >= 0);
    EXPECT_EQ(platform::LastWriteFailure(),
              saved ? platform::TWriteFailure::None : platform::TWriteFailure::InUse);
    EXPECT_EQ(tztest::ReadBytes(dir.path() / "held.txt"), saved ? "hq\r\n" : "host records");
    EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"held.txt"});
  }
}
#endif

#ifndef _WIN32
TEST_F(WriteFileAtomic, ReadOnlyFolderFails) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  tztest::WriteBytes(dir.path() / "f.txt", "old");
  fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_FALSE(platform::WriteFileAtomic(dir.file("f.txt"), "new"));
  fs::permissions(dir.path(), fs::perms::owner_all);
  EXPECT_EQ(tztest::ReadBytes(dir.path() / "f.txt"), "old");
  EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"f.txt"});
}

TEST_F(WriteFileAtomic, ReplacedFileKeepsItsPermissions) {
  const fs::path p = dir.path() / "f.txt";
  tztest::WriteBytes(p, "old");
  fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(platform::WriteFileAtomic(p.u16string(), "new"));
  EXPECT_EQ(fs::status(p).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}
#endif

// ---------------------------------------------------------------------------------------
// Clean-up after interrupted saves.

#ifdef _WIN32
constexpr bool kNamesIgnoreCase = true;
#else
constexpr bool kNamesIgnoreCase = false;
#endif

TEST(RemoveLeftoverTemporaries, OnlyTheTemporaryNamesOfTheTargetGo) {
  struct Case {
    std::u16string name;
    bool removed;
  };
  const std::vector<Case> cases = {
      {u"ZAR_TEMP.TXT.tmp4711-0", true},
      {u"ZAR_TEMP.TXT.tmp1-23", true},
      {u"ZAR_TEMP.TXT.tmp18446744073709551615-18446744073709551615", true},
      {u"zar_temp.txt.tmp4711-1", kNamesIgnoreCase},  // the same target on Windows
      {u"ZAR_TEMP.TXT", false},
      {u"ZAR_TEMP.TXT.tmp", false},
      {u"ZAR_TEMP.TXT.tmp4711", false},
      {u"ZAR_TEMP.TXT.tmp4711-", false},
      {u"ZAR_TEMP.TXT.tmp-0", false},
      {u"ZAR_TEMP.TXT.tmp4711-0.bak", false},
      {u"ZAR_TEMP.TXT.tmp4711-0-1", false},
      {u"ZAR_TEMP.TXT.tmp47a1-0", false},
      {u"ZAR_TEMP.TXT.tmp 4711-0", false},
      {u"ZAR_TEMP.TXT.tmp+4711-0", false},
      {u"ZAR_TEMP.TXT.tmp123456789012345678901-0", false},  // 21 digits: not a process number
      {u"ZAR_TEMP.TXT.tmp４７-0", false},                     // full-width digits
      {u"ZAR_TEMP.TXT.TMP4712-0", false},
      {u"ZAR_TEMP.TXT.temp4711-0", false},
      {u"ZAR_TEMP.TXT.bak.tmp4711-0", false},
      {u"XZAR_TEMP.TXT.tmp4711-0", false},
      {u"ZAR_TEMP.tmp4711-0", false},
      {u"tz37.dat.tmp4711-0", false},  // another target's
  };
  tztest::ScratchDir dir;
  int expected = 0;
  for (const Case& c : cases) {
    tztest::WriteBytes(dir.path() / fs::path(c.name), "x");
    expected += c.removed;
  }
  // Our name on something that is no regular file: a folder, and a link to a file.
  fs::create_directory(dir.path() / "ZAR_TEMP.TXT.tmp9-9");
#ifndef _WIN32
  fs::create_symlink(dir.path() / "ZAR_TEMP.TXT", dir.path() / "ZAR_TEMP.TXT.tmp9-8");
#endif

  EXPECT_EQ(platform::RemoveLeftoverTemporaries(dir.file("ZAR_TEMP.TXT")), expected);
  for (const Case& c : cases)
    EXPECT_EQ(fs::exists(dir.path() / fs::path(c.name)), !c.removed) << Hex(c.name);
  EXPECT_TRUE(fs::is_directory(dir.path() / "ZAR_TEMP.TXT.tmp9-9"));
#ifndef _WIN32
  EXPECT_TRUE(fs::is_symlink(dir.path() / "ZAR_TEMP.TXT.tmp9-8"));
#endif
  EXPECT_EQ(platform::RemoveLeftoverTemporaries(dir.file("ZAR_TEMP.TXT")), 0);
  // Another target, another name; a missing folder or no name removes nothing.
  EXPECT_EQ(platform::RemoveLeftoverTemporaries(dir.file("tz37.dat")), 1);
  EXPECT_FALSE(fs::exists(dir.path() / "tz37.dat.tmp4711-0"));
  EXPECT_EQ(platform::RemoveLeftoverTemporaries((dir.path() / "no" / "ZAR_TEMP.TXT").u16string()), 0);
  EXPECT_EQ(platform::RemoveLeftoverTemporaries(u""), 0);
}

// The file that a save is writing at the moment stays, whoever cleans up; what an earlier,
// killed save left goes, and the running save still completes.
TEST(RemoveLeftoverTemporaries, TheFileOfARunningSaveStays) {
  tztest::ScratchDir dir;
  const std::u16string target = dir.file("ZAR_TEMP.TXT");
  tztest::WriteBytes(dir.path() / "ZAR_TEMP.TXT", "host records");
  tztest::WriteBytes(dir.path() / "ZAR_TEMP.TXT.tmp1-0", "hd\r\nlc1");  // a killed save's
  int pieces = 0;
  int removedMeanwhile = -1;
  std::vector<std::string> meanwhile;
  ASSERT_TRUE(platform::WriteFileAtomic(target, [&](std::string& piece) {
    if (pieces == 1) {
      removedMeanwhile = platform::RemoveLeftoverTemporaries(target);
      meanwhile = Listing(dir.path());
    }
    if (pieces == 2) return false;
    piece = pieces++ == 0 ? "hd\r\n" : "#\r\n";
    return true;
  }));
  EXPECT_EQ(removedMeanwhile, 1);
  ASSERT_EQ(meanwhile.size(), 2u);
  EXPECT_EQ(meanwhile[0], "ZAR_TEMP.TXT");
  EXPECT_EQ(meanwhile[1].rfind("ZAR_TEMP.TXT.tmp", 0), 0u) << meanwhile[1];
  EXPECT_EQ(tztest::ReadBytes(dir.path() / "ZAR_TEMP.TXT"), "hd\r\n#\r\n");
  EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"ZAR_TEMP.TXT"});
}

// Where the file system has no locks (NFS without a lock daemon, some shared folders) a
// save still succeeds and leaves no temporary file behind.
TEST(RemoveLeftoverTemporaries, ASaveWithoutFileLocksStillSucceeds) {
  tztest::ScratchDir dir;
  const std::u16string target = dir.file("ZAR_TEMP.TXT");
  tztest::WriteBytes(dir.path() / "ZAR_TEMP.TXT", "host records");
  platform::SimulateNoFileLocks(true);
  const bool saved = platform::WriteFileAtomic(target, std::string_view("hd\r\n"));
  platform::SimulateNoFileLocks(false);
  EXPECT_TRUE(saved);
  EXPECT_EQ(tztest::ReadBytes(dir.path() / "ZAR_TEMP.TXT"), "hd\r\n");
  EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"ZAR_TEMP.TXT"});
}

#ifdef _WIN32
// Between closing its file and moving it into place a save holds nothing open: its file
// stays because the process named in it runs and made it. A process number that runs but
// started after the file was made is not the writer's: Windows reuses process numbers.
TEST(RemoveLeftoverTemporaries, AClosedFileOfARunningSaveStays) {
  tztest::ScratchDir dir;
  const std::string ours = "ZAR_TEMP.TXT.tmp" + std::to_string(GetCurrentProcessId()) + "-7";
  tztest::WriteBytes(dir.path() / ours, "hd\r\n");
  EXPECT_EQ(platform::RemoveLeftoverTemporaries(dir.file("ZAR_TEMP.TXT")), 0);
  EXPECT_TRUE(fs::exists(dir.path() / ours));

  // A process started after the file was made: its number on the file is a reused one.
  tztest::WriteBytes(dir.path() / "made-earlier", "hd\r\n");
  Sleep(50);
  std::wstring self(32768, L'\0');
  self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION later{};
  std::wstring cmd = L"x --gtest_list_tests";
  ASSERT_TRUE(CreateProcessW(self.c_str(), cmd.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                             nullptr, nullptr, &si, &later));
  const std::string reused = "ZAR_TEMP.TXT.tmp" + std::to_string(later.dwProcessId) + "-0";
  fs::rename(dir.path() / "made-earlier", dir.path() / reused);
  const int removed = platform::RemoveLeftoverTemporaries(dir.file("ZAR_TEMP.TXT"));
  TerminateProcess(later.hProcess, 0);
  CloseHandle(later.hThread);
  CloseHandle(later.hProcess);
  EXPECT_EQ(removed, 1);
  EXPECT_FALSE(fs::exists(dir.path() / reused));
  EXPECT_TRUE(fs::exists(dir.path() / ours));
}
#endif

// ---------------------------------------------------------------------------------------
// Keyboard.

TEST(KeyState, TestSourceReplacesTheKeyboard) {
  int calls = 0;
  struct State {
    bool down;
    int* calls;
  } state{true, &calls};
  platform::SetEscapeKeySource(
      [](void* c) {
        auto* s = static_cast<State*>(c);
        ++*s->calls;
        return s->down;
      },
      &state);
  EXPECT_TRUE(platform::EscapeKeyDown());
  state.down = false;
  EXPECT_FALSE(platform::EscapeKeyDown());
  EXPECT_EQ(calls, 2);
  platform::SetEscapeKeySource(nullptr, nullptr);
  // Nobody holds Escape while the tests run (and the native build has no keyboard).
  EXPECT_FALSE(platform::EscapeKeyDown());
  EXPECT_EQ(calls, 2);
}
