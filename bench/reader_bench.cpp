// Reading a large exchange file: a million mixed entities in UTF-8 with a byte-order mark.
//   reader_bench                      the two timings: the floor and the whole read
//   reader_bench --generate FILE      writes the file and prints its size
//   reader_bench --peak FILE          reads FILE once with OpenTempFile, prints peak memory
// The floor is what any reader of this format pays: the file read, decoded, split into
// lines and divided into fields, every field converted with ToFloat. The whole read adds
// choosing and applying the records.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "TestUtil.h"
#include <tz37/exchange/ZarGaibu.h>
#include "exchange/ZarReader.h"
#include "platform/Files.h"
#include "platform/TextFile.h"
#include <tz37/util/MyFunc.h>

#ifndef _WIN32
#include <sys/resource.h>

using namespace tz37;
#endif

namespace {

// Both timings, --generate and the per_entity counters rest on this number; MakeDrawing stops at
// exactly this count, so dividing a pass by it is exact.
constexpr int kEntities = 1'000'000;

// Host-like numbers: coordinates with up to six decimals, some long, some short.
class NumberSource {
 public:
  // A fixed seed repeats the same draws with one standard library; mt19937 is the same everywhere,
  // but uniform_real_distribution may give other numbers elsewhere.
  explicit NumberSource(uint32_t seed) : rng_(seed) {}
  void Coord(std::string& out) {
    // Rounds to six decimals: 1234.56789012 becomes 1234567890 after scaling and rounding, then
    // 1234.56789. Append writes the shortest form, so trailing zeros vanish and lengths vary.
    const double v = std::round(dist_(rng_) * 1e6) / 1e6;
    Append(out, v);
  }
  void Small(std::string& out, double lo, double hi) {
    std::uniform_real_distribution<double> d(lo, hi);
    Append(out, std::round(d(rng_) * 1e4) / 1e4);
  }
  // n must not be zero; the result lies in 0..n-1.
  uint32_t Pick(uint32_t n) { return static_cast<uint32_t>(rng_() % n); }

 private:
  static void Append(std::string& out, double v) {
    // The shortest form of a double takes at most 24 characters, so to_chars has room and r.ec
    // needs no check.
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
  }
  std::mt19937 rng_;
  std::uniform_real_distribution<double> dist_{-5000.0, 5000.0};
};

// The generated drawing: header records, then entities of every kind with attribute
// records between them, as a host writes a large selection.
std::string MakeDrawing(int entities) {
  std::string s = "\xEF\xBB\xBF";
  s.reserve(static_cast<size_t>(entities) * 48);
  s += "file=C:\\図面\\大きな 図面.zar\r\nhk 0\r\nhs 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\r\n"
       "hzs 841 594\r\nhcw 2 2.5 3 3.5 4 5 6 7 8 10\r\nhch 2 2.5 3 3.5 4 5 6 7 8 10\r\n"
       "hcd 0 0 0 0 0 0 0 0 0 0\r\nhcc 1 2 3 4 5 6 7 8 9 1\r\nhn 0 0 841 594\r\n";
  s += "hrgb";
  // The largest value is 356 * 4099 = 1459244, below 16777216, so the modulo changes nothing at
  // this count.
  for (int k = 1; k <= 356; ++k) s += " " + std::to_string(k * 4099 % 16777216);
  s += "\r\n";
  // Every choice and number comes from this one sequence, so an added or dropped draw changes all
  // of the drawing after it.
  NumberSource num(37);
  // Puts a blank before each number, which suits records that start with a keyword. A line that
  // starts with a number calls num.Coord first and then coords(3).
  auto coords = [&](int count) {
    for (int i = 0; i < count; ++i) {
      s += ' ';
      num.Coord(s);
    }
  };
  const char* const texts[] = {"日本語の文字列", "寸法 1200", "ｶﾀｶﾅ ABC 123", "柱 H-300×300",
                               "注記：詳細は別図による", "A"};
  int n = 0;
  while (n < entities) {
    // A polyline adds five to n and can step over a multiple of 40 (38 to 43); that change of
    // attributes is then left out. The first pass, at n = 0, always writes one.
    if (n % 40 == 0) {
      const char hex[] = "0123456789ABCDEF";
      s += "lg";
      s += hex[num.Pick(16)];
      s += "\r\nly";
      s += hex[num.Pick(16)];
      s += "\r\nlc" + std::to_string(1 + num.Pick(9)) + "\r\nlt" + std::to_string(1 + num.Pick(9)) +
           "\r\nlw" + std::to_string(num.Pick(4)) + "\r\n";
    }
    // One draw out of 100 picks the record, not the entity: polylines are 15 draws but bring five
    // entities each, so they make 0.75 of the 1.6 entities expected per draw, about 47 %.
    const uint32_t k = num.Pick(100);
    if (k < 30) {  // line
      num.Coord(s);
      coords(3);
      s += "\r\n";
      n += 1;
    } else if (k < 45 && n + 5 <= entities) {  // polyline of five segments
      s += "pl\r\n";
      for (int i = 0; i < 5; ++i) {
        num.Coord(s);
        coords(3);
        s += "\r\n";
      }
      s += "#\r\n";
      n += 5;
    } else if (k < 53) {
      s += "ci";
      coords(2);
      s += ' ';
      num.Small(s, 1, 500);
      s += "\r\n";
      n += 1;
    } else if (k < 61) {
      s += "ci";
      coords(2);
      s += ' ';
      num.Small(s, 1, 500);
      s += ' ';
      num.Small(s, 0, 360);
      s += ' ';
      num.Small(s, 0, 360);
      s += " 1 0\r\n";
      n += 1;
    } else if (k < 73) {
      // Draws 61 to 64, a third of the texts, bring their own font records.
      if (k < 65) s += "cn0 3 3 0.5 2\r\ncc1\r\n";
      s += "ch";
      coords(2);
      s += " 1 0 \"";
      s += texts[num.Pick(std::size(texts))];
      s += "\r\n";
      n += 1;
    } else if (k < 78) {
      if (k == 77) s += "hhp3ln\r\n";
      s += "pn" + std::to_string(1 + num.Pick(9)) + "\r\npt";
      coords(2);
      s += "\r\n";
      n += 1;
    } else if (k < 80) {
      s += "pt";
      coords(2);
      s += " 1 0 " + std::to_string(1 + num.Pick(9)) + "\r\n";
      n += 1;
    } else if (k < 88) {
      s += "lc10 " + std::to_string(num.Pick(16777216)) + "\r\n";
      if (k < 84) {
        s += "sl";
        coords(8);
      } else if (k < 86) {
        s += "sc";
        coords(2);
        s += " 100 1 0 0 90 1";
      } else {
        s += "so";
        coords(2);
        s += " 100 1 0 0 90 50";
      }
      s += "\r\n";
      n += 1;
    } else if (k < 96) {
      // The msg record, its line and its text count as one entity here.
      s += "msg\r\n";
      num.Coord(s);
      coords(3);
      s += "\r\ncs";
      coords(2);
      s += " 1 0 \"";
      num.Small(s, 100, 9000);
      s += "\r\n";
      n += 1;
    } else if (k < 98) {
      s += "z1\r\nBL";
      coords(2);
      s += " \"部品 A-" + std::to_string(num.Pick(100)) + "\r\n";
      n += 1;
    } else {
      s += "z2\r\n";
      num.Coord(s);
      coords(3);
      s += "\r\n";
      n += 1;
    }
  }
  return s;
}

// One shared file for the timings, written on first use.
const std::u16string& DrawingPath() {
  // Static like the path, and built before it, so the folder object outlives the path that points
  // into it.
  static tztest::ScratchDir dir;
  static const std::u16string path = [] {
    const std::string bytes = MakeDrawing(kEntities);
    tztest::WriteBytes(dir.path() / "ZAR_TEMP.TXT", bytes);
    return dir.file("ZAR_TEMP.TXT");
  }();
  return path;
}

void BM_Floor(benchmark::State& state) {
  // Fetched before the loop, so generating and writing the file on first use stays out of the
  // timing.
  const std::u16string& path = DrawingPath();
  for (auto _ : state) {
    std::u16string text;
    platform::TextEncoding enc;
    {
      // Scoped so that the raw bytes are freed once decoded and only the text is held while
      // splitting.
      std::string bytes;
      platform::ReadWholeFile(path, bytes);
      platform::DecodeText(bytes, text, enc);
    }
    // The views point into text, which must stay unchanged while they are used.
    std::vector<std::u16string_view> lines;
    platform::SplitLines(text, lines);
    // Declared outside the loop so that one buffer serves all lines.
    std::u16string buf;
    zar::FieldEnds ends{};
    double sum = 0;
    for (const std::u16string_view line : lines) {
      const int32_t n = zar::DivideFields(line, buf, ends);
      size_t b = 0;
      for (int32_t k = 0; k < n; ++k) {
        // Field k runs from the end of field k - 1 to ends[k]: with ends 3 and 5 the fields are
        // [0, 3) and [3, 5) of buf.
        sum += ToFloat(std::u16string_view(buf).substr(b, ends[size_t(k)] - b));
        b = ends[size_t(k)];
      }
    }
    // Without a use of the sum the compiler could drop the conversions.
    benchmark::DoNotOptimize(sum);
  }
  // The rate is inverted into time per entity: a pass of 250 ms over a million entities shows as
  // 250 ns.
  state.counters["per_entity"] =
      benchmark::Counter(kEntities, benchmark::Counter::kIsIterationInvariantRate |
                                        benchmark::Counter::kInvert);
}

void BM_OpenTempFile(benchmark::State& state) {
  const std::u16string& path = DrawingPath();
  int32_t entities = 0;
  for (auto _ : state) {
    auto jg = std::make_unique<TJGdata>();
    jg->OpenTempFile(path);
    entities = jg->EntN;
    // Destroying the model is kept out of the timing; constructing it is included.
    state.PauseTiming();
    jg.reset();
    state.ResumeTiming();
  }
  state.counters["entities"] = entities;
  state.counters["per_entity"] =
      benchmark::Counter(kEntities, benchmark::Counter::kIsIterationInvariantRate |
                                        benchmark::Counter::kInvert);
}

BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_OpenTempFile)->Unit(benchmark::kMillisecond)->MinTime(3.0);

long PeakRssKb() {
#ifndef _WIN32
  // A high-water mark that never falls, in KiB on Linux, which is why main multiplies by 1024.
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
#else
  return 0;
#endif
}

std::u16string Widen(const char* s) {
  // Paths given on the command line are UTF-8; the bench only needs ASCII ones.
  return std::filesystem::path(s).u16string();
}

}  // namespace

int main(int argc, char** argv) {
  // Both file modes are handled before benchmark::Initialize, since ReportUnrecognizedArguments
  // would reject their options.
  if (argc == 3 && std::strcmp(argv[1], "--generate") == 0) {
    const std::string bytes = MakeDrawing(kEntities);
    tztest::WriteBytes(argv[2], bytes);
    std::printf("file %s: %zu bytes, %d entities\n", argv[2], bytes.size(), kEntities);
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "--peak") == 0) {
    const std::u16string path = Widen(argv[2]);
    const auto size = std::filesystem::file_size(argv[2]);
    // Taken before the model exists, so the growth is only what the read adds above the earlier
    // peak: 10 MB before, 110 MB after and a 50 MB file print 2.20 and 2.00.
    const long before = PeakRssKb();
    TJGdata jg;
    const bool ok = jg.OpenTempFile(path);
    const long after = PeakRssKb();
    std::printf("read %s, %d entities, %d lines in lists\n", ok ? "ok" : "FAILED", jg.EntN,
                jg.EntLineN);
    std::printf("file size %.1f MB; peak RSS %.1f MB (%.1f MB before the read)\n",
                double(size) / 1e6, double(after) * 1024 / 1e6, double(before) * 1024 / 1e6);
    std::printf("peak RSS / file size = %.2f (growth during the read %.2f)\n",
                double(after) * 1024 / double(size), double(after - before) * 1024 / double(size));
    return ok ? 0 : 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
