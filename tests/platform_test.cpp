// Text files, encodings, files and the keyboard source of the platform layer.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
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
  return (fs::path(TZ_TEST_DATA) / "platform" / name).u16string();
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
  // Two bytes of the UTF-8 mark are no mark (their ANSI reading differs between the sides).
  std::u16string text;
  TextEncoding enc = TextEncoding::Utf8;
  platform::DecodeText("\xEF\xBB", text, enc);
  EXPECT_EQ(enc, TextEncoding::Ansi);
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

TEST(DecodeAnsi, BrokenShiftJisNeverStopsTheText) {
  struct Row {
    const char* name;
    std::string bytes;
    std::u16string text;
  };
  // Windows gives the code page's default character U+30FB where iconv reports an error,
  // which the native side turns into U+FFFD. Windows also takes the byte after a lead byte
  // as its second byte, whatever it is, a line feed included.
#ifdef _WIN32
  const Row rows[] = {
      {"lead byte at the end", "ab\x90", u"ab\u30FB"},
      {"lead byte before a line feed", "\x90\nz", u"\u30FBz"},
      {"half-width katakana", "\xB1\xDF", u"ｱﾟ"},
      {"trail byte 0x5C", "\x95\x5C\\", u"表\\"},
  };
#else
  const Row rows[] = {
      {"lead byte at the end", "ab\x90", u"ab\uFFFD"},
      {"lead byte before a line feed", "\x90\nz", u"\uFFFD\nz"},
      {"half-width katakana", "\xB1\xDF", u"ｱﾟ"},
      {"trail byte 0x5C", "\x95\x5C\\", u"表\\"},
  };
#endif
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

TEST(EncodeAnsi, UnrepresentableCharactersBecomeTheDefaultCharacter) {
  struct Row {
    const char* name;
    std::u16string text;
    std::string bytes;
  };
#ifdef _WIN32
  // WideCharToMultiByte without flags: best fit where the code page has one (é → e),
  // otherwise "?" for every unit, so an emoji's surrogate pair gives two.
  const Row rows[] = {
      {"e acute", u"caf\u00E9", "cafe"},
      {"emoji", u"a\U0001F600b", "a??b"},
      {"lone surrogate", u"a\xD83D" u"b", "a?b"},
      {"hangul", u"\uD55C線", "?\x90\xFC"},
  };
#else
  // iconv: one "?" for each character that code page 932 lacks, then on.
  const Row rows[] = {
      {"e acute", u"caf\u00E9", "caf?"},
      {"emoji", u"a\U0001F600b", "a?b"},
      {"lone surrogate", u"a\xD83D" u"b", "a?b"},
      {"hangul", u"\uD55C線", "?\x90\xFC"},
  };
#endif
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string out;
    platform::EncodeAnsi(r.text, out);
    EXPECT_EQ(Hex(out), Hex(r.bytes));
  }
}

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
      {"missing folder", [&] { return dir.path() / "no" / "f.txt"; }, -1, TWriteFailure::Other},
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

#ifdef _WIN32
// Another program holds the file open without letting others delete or replace it.
TEST_F(WriteFileAtomic, FileHeldByAnotherProgramIsInUse) {
  tztest::WriteBytes(dir.path() / "held.txt", "host records");
  HANDLE h = CreateFileW(dir.path().wstring().append(L"\\held.txt").c_str(), GENERIC_READ, 0,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(platform::WriteFileAtomic(dir.file("held.txt"), "hq\r\n"));
  EXPECT_EQ(platform::LastWriteFailure(), platform::TWriteFailure::InUse);
  CloseHandle(h);
  EXPECT_EQ(tztest::ReadBytes(dir.path() / "held.txt"), "host records");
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
