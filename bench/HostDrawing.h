#pragma once
// A large host selection for whole-job measurements, the same bytes on every machine:
// UTF-8 with a byte-order mark, header records, then lines, polylines, circles, arcs,
// Japanese texts, points, marks, solids of every kind, dimensions and block insertions,
// with layer, colour, line type, width, text and "z" records changing between them.
// About 54 bytes per entity. Font records are written as the host writes them ("cn\"$" and a
// name that holds a space). Without block insertions, a line stands in each one's place, for
// tools that refuse selections with blocks.

#include <cstdint>
#include <string>

namespace tzbench {

class HostDrawing {
 public:
  explicit HostDrawing(uint64_t seed = 0x7A3337, bool blocks = true)
      : state_(seed), blocks_(blocks) {}

  std::string Make(int entities) {
    out_.clear();
    out_.reserve(static_cast<size_t>(entities) * 56 + 4096);
    out_ += "\xEF\xBB\xBF";
    out_ += "file=C:\\drawings\\sample plan.zar\r\n";
    out_ += "hk0\r\nhs";
    for (int k = 0; k < 16; ++k) out_ += k % 4 == 0 ? " 1" : " 0.5";
    out_ += "\r\nhzs 841 594\r\nhcw 1 1.5 2 2.5 3 3.5 4 5 6 7\r\n";
    out_ += "hch 1 1.5 2 2.5 3 3.5 4 5 6 7\r\nhcd 0 0 0 0 0.5 0.5 0.5 1 1 1\r\n";
    out_ += "hcc 1 1 2 2 3 3 4 4 5 5\r\nhn 0 0 841 594\r\n";
    out_ += "lg0\r\nly0\r\nlc2\r\nlt1\r\nlw0\r\ncn0 2.5 2.5 0 2\r\ncn\"$ＭＳ ゴシック\r\n";
    int i = 0;
    while (i < entities) {
      if (i % 40 == 0) Attributes(i);
      const uint32_t pick = Next(100);
      if (pick < 22) {
        i += Polyline(entities - i);
      } else if (pick < 38) {
        Line();
        ++i;
      } else if (pick < 48) {
        Circle();
        ++i;
      } else if (pick < 56) {
        Arc();
        ++i;
      } else if (pick < 68) {
        Text();
        ++i;
      } else if (pick < 74) {
        Point();
        ++i;
      } else if (pick < 78) {
        Mark();
        ++i;
      } else if (pick < 90) {
        Solid();
        ++i;
      } else if (pick < 96) {
        Dimension();
        ++i;
      } else if (pick < 97 && !blocks_) {
        Line();
        ++i;
      } else if (pick < 97) {
        out_ += "BL ";
        Coord();
        out_ += ' ';
        Coord();
        out_ += " \"部品";
        Int(Next(50));
        Eol();
        ++i;
      } else {
        // One-shot attributes before an ordinary line.
        out_ += Next(2) == 0 ? "z1\r\n" : "hhp3\r\nz2\r\n";
        Line();
        ++i;
      }
    }
    return std::move(out_);
  }

 private:
  uint32_t Next(uint32_t n) {
    // xorshift64*: fixed, portable, and fast enough for a million entities.
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return static_cast<uint32_t>((state_ * 0x2545F4914F6CDD1Dull) >> 32) % n;
  }
  void Eol() { out_ += "\r\n"; }
  void Int(uint32_t v) { out_ += std::to_string(v); }
  // Host coordinates in millimetres within an A1 sheet: most with a few decimals, many
  // computed ones (intersections, offsets) with all their digits.
  void Coord() {
    if (Next(10) < 7) {
      Int(Next(841));
      out_ += '.';
      const uint32_t digits = 10 + Next(4);
      for (uint32_t k = 0; k + 1 < digits; ++k) out_ += static_cast<char>('0' + Next(10));
      out_ += static_cast<char>('1' + Next(9));
    } else {
      Decimal(Next(841000), Next(4));
    }
  }
  void Decimal(uint32_t thousandths, uint32_t decimals) {
    static const uint32_t kDiv[] = {1000, 100, 10, 1};
    const uint32_t v = thousandths / kDiv[decimals];
    if (decimals == 0) {
      Int(v);
      return;
    }
    const uint32_t scale = 1000 / kDiv[decimals];
    Int(v / scale);
    std::string frac = std::to_string(v % scale);
    frac.insert(0, std::to_string(scale).size() - 1 - frac.size(), '0');
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    if (!frac.empty()) out_ += "." + frac;
  }
  void Coords(int n) {
    for (int k = 0; k < n; ++k) {
      if (k > 0) out_ += ' ';
      Coord();
    }
  }
  void Attributes(int i) {
    static const char kHex[] = "0123456789ABCDEF";
    const uint32_t what = Next(6);
    if (what == 0) {
      out_ += std::string("lg") + kHex[(i / 4000) % 16];
      Eol();
    }
    if (what <= 1) {
      out_ += std::string("ly") + kHex[Next(16)];
      Eol();
    }
    if (what <= 3) {
      out_ += "lc";
      Int(1 + Next(9));
      Eol();
    }
    if (what == 2 || what == 4) {
      out_ += "lt";
      Int(1 + Next(9));
      Eol();
    }
    if (what == 5) {
      out_ += "lw";
      Int(Next(4));
      Eol();
    }
  }
  void Line() {
    Coords(4);
    Eol();
  }
  int Polyline(int room) {
    const int n = 3 + static_cast<int>(Next(8));
    if (n > room) return 0;
    out_ += "pl\r\n";
    for (int k = 0; k < n; ++k) Line();
    out_ += "#\r\n";
    return n;
  }
  void Circle() {
    out_ += "ci ";
    Coords(2);
    out_ += ' ';
    Decimal(1000 + Next(50000), Next(3));
    Eol();
  }
  void Arc() {
    out_ += "ci ";
    Coords(2);
    out_ += ' ';
    Decimal(1000 + Next(50000), Next(3));
    out_ += ' ';
    Int(Next(360));
    out_ += ' ';
    Int(Next(360));
    out_ += Next(4) == 0 ? " 0.5 30\r\n" : " 1 0\r\n";
  }
  void Text() {
    static const char* const kWords[] = {"寸法", "通り芯", "平面図", "ＲＣ造", "壁",
                                         "開口部", "W=900", "天井高 CH=2400"};
    static const char* const kKeys[] = {"ch ", "ch ", "ch ", "cv ", "cs "};
    if (Next(10) == 0) {
      out_ += "cn";
      Int(1 + Next(10));
      Eol();
    }
    if (Next(20) == 0) out_ += Next(2) == 0 ? "cc1\r\n" : "cn\"$ＭＳ 明朝\r\n";
    out_ += kKeys[Next(5)];
    Coords(2);
    out_ += Next(3) == 0 ? " 0 1 \"" : " 1 0 \"";
    out_ += kWords[Next(8)];
    Int(Next(100));
    Eol();
  }
  void Point() {
    if (Next(8) == 0) {
      out_ += "pn";
      Int(1 + Next(9));
      Eol();
    }
    out_ += "pt ";
    Coords(2);
    Eol();
  }
  void Mark() {
    out_ += "pt ";
    Coords(2);
    out_ += " 1 ";
    Int(Next(360));
    out_ += ' ';
    Int(1 + Next(10));
    Eol();
  }
  void Solid() {
    const uint32_t kind = Next(8);
    if (kind == 0) {
      out_ += "lc10 ";
      Int(Next(0x1000000));
      Eol();
    }
    switch (kind) {
      case 0:
      case 1:
      case 2:
        out_ += "sl ";
        Coords(kind == 1 ? 4 : kind == 2 ? 6 : 8);
        break;
      case 3:
      case 4:
        out_ += kind == 3 ? "sc " : "se ";
        Coords(2);
        out_ += " 25.5 1 0 0 ";
        Int(Next(360));
        out_ += kind == 3 ? " 0" : " 100";
        break;
      default:
        out_ += kind == 5 ? "so " : "sg ";
        Coords(2);
        out_ += " 40 1 0 0 ";
        Int(Next(360));
        out_ += " 12.5";
        break;
    }
    Eol();
  }
  void Dimension() {
    out_ += "msg\r\n";
    Line();
    out_ += "cs ";
    Coords(2);
    out_ += " 1 0 \"";
    Decimal(Next(9000000), 1);
    Eol();
  }

  uint64_t state_;
  bool blocks_;
  std::string out_;
};

}  // namespace tzbench
