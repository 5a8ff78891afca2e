#pragma once
// The drawing exchange library: the model of the host's selection (TJGdata and its
// TZar... records), the reader of the exchange file ZAR_TEMP.TXT, and the writer of the
// host commands that replace it.
//
// Dynamic arrays keep their used length in a separate count (EntLine and EntLineN);
// their size() is the allocated length, 0 or a whole multiple of 1000, and the entries
// from the count on are zero-filled spare capacity.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <tz37/exchange/ZarKinds.h>
#include <tz37/exchange/ZarModes.h>

// The attribute block at the head of every entity record.
struct TZarEntAttr {
  int32_t IPNo = 0;  // indicated point given by a preceding "hhp"; 0 if none
  int32_t LGrp = 0;  // layer group, 0..15
  int32_t Lay = 0;   // layer within the group, 0..15
  int32_t Col = 0;   // colour number; 10 means a solid's own Color value
  int32_t Ltp = 0;   // line type number
  int32_t Wid = 0;   // line width
  int32_t Attr = 0;  // attribute bits 1, 2, 4, 8, 16 ("z1".."z5")
};

// One entry of the entity index: kind (1..15) and position in that kind's list.
struct TZarEntNo {
  int32_t yn = 0;
  int32_t no = 0;
};

struct TZarIndPoint {
  bool flg = false;
  double x = 0.0;
  double y = 0.0;
  int32_t sta = 0;  // 0 plain, 1 "-", 2 "ln", 3 "ci", 4 "ch"
};

struct TZarEntLine {
  TZarEntAttr att;
  int32_t CrvNo = 0;  // polyline number; 0 for a line of its own
  double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
};

struct TZarEntCircle {
  TZarEntAttr att;
  double cx = 0.0, cy = 0.0, cr = 0.0;
};

struct TZarEntArc {
  TZarEntAttr att;
  double cx = 0.0, cy = 0.0, cr = 0.0, sa = 0.0, ea = 0.0, he = 0.0, ka = 0.0;
};

struct TZarEntText {
  TZarEntAttr att;    // att.Col is the text colour
  int32_t no = 0;     // text keyword number 0..9 ("ch".."c2")
  int32_t cc = 0;     // "cc" value in force, 0..8
  int32_t cn = 0;     // text kind: 0 free size, 1..10 an entry of Mojisyu
  double mw = 0.0, mh = 0.0, md = 0.0;
  double x1 = 0.0, y1 = 0.0;
  double x2 = 0.0, y2 = 0.0;  // a vector, not a point
  std::u16string fo;  // font name
  std::u16string st;  // the text
};

struct TZarEntPnt {
  TZarEntAttr att;  // att.Col is the point colour
  double px = 0.0, py = 0.0;
};

struct TZarEntMark {
  TZarEntAttr att;  // att.Col is the point colour
  double px = 0.0, py = 0.0, bai = 0.0, ang = 0.0;
  int32_t cod = 0;
};

struct TZarEntDim {
  TZarEntAttr att;
  TZarEntLine lin;  // CrvNo always 0
  TZarEntText txt;  // no always 2
};

struct TZarEntBlk {
  TZarEntAttr att;
  double px = 0.0, py = 0.0;
  std::u16string nam;
};

struct TZarEntSld2 {
  TZarEntAttr att;
  int32_t Color = 0;  // packed RGB in force when added; drawn in it when att.Col is 10
  double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
};

struct TZarEntSld3 {
  TZarEntAttr att;
  int32_t Color = 0;
  double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0, x3 = 0.0, y3 = 0.0;
};

struct TZarEntSld4 {
  TZarEntAttr att;
  int32_t Color = 0;
  double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0, x3 = 0.0, y3 = 0.0, x4 = 0.0, y4 = 0.0;
};

struct TZarEntSldC {
  TZarEntAttr att;
  int32_t Color = 0;
  double cx = 0.0, cy = 0.0, cr = 0.0, he = 0.0, ka = 0.0, sa = 0.0, da = 0.0;
  int32_t fl = 0;
};

struct TZarEntSldD {
  TZarEntAttr att;
  int32_t Color = 0;
  double cx = 0.0, cy = 0.0, cr = 0.0, he = 0.0, ka = 0.0, sa = 0.0, da = 0.0, ri = 0.0;
};

struct TZarPLine {
  double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
};

struct TZarMojisyu {
  double MjsW = 0.0, MjsH = 0.0, MjsD = 0.0;
  int32_t MjsC = 0;
};

namespace zar {
class RecordReader;  // applies the exchange file's records to the model
struct ModelAccess;  // the library's own access to the working state
}

class TJGdata {
 public:
  TJGdata();
  virtual ~TJGdata();
  TJGdata(const TJGdata&) = delete;
  TJGdata& operator=(const TJGdata&) = delete;

 private:
  // Working attributes. While reading, the first six flags mean "no value of this kind
  // read yet"; while writing, a set flag forces the next command of its kind.
  bool w_FlgLGrp, w_FlgLay, w_FlgCol, w_FlgLtp, w_FlgWid, w_FlgMjs, w_FlgMbs, w_FlgFont,
      w_FlgPCol, w_FlgSCol;
  int32_t w_IPNo;
  int32_t w_LGrp;
  int32_t w_Lay;
  int32_t w_Col;
  int32_t w_Ltp;
  int32_t w_Wid;
  int32_t w_Mjs;
  double w_MjsW, w_MjsH;
  double w_MjsD;
  int32_t w_MjsC;
  int32_t w_Mbs;
  std::u16string w_Font;
  int32_t w_Attr;
  int32_t w_CrvNo;
  bool w_CrvFl;
  bool w_DimFl;
  int32_t w_PtCol;
  int32_t w_SlCol;

 public:
  bool MojiCode;
  double Jikukaku;
  std::u16string ZumenFile;
  std::array<double, 16> LGrpScale;
  double ZumenXsize, ZumenYsize;
  std::array<TZarMojisyu, 11> Mojisyu;  // entries 1..10; entry 0 is unused
  std::array<int32_t, 357> RGB;         // entries 1..356; entry 0 is unused
  bool Zusun;
  double AreaX1, AreaY1, AreaX2, AreaY2;
  int32_t CurLGrp, CurLay;
  int32_t CurCol, CurLtp;
  int32_t CurWid;
  int32_t CurMjs;
  double CurMjsW, CurMjsH;
  double CurMjsD;
  int32_t CurMjsC;
  std::u16string CurFont;
  std::vector<TZarIndPoint> IPoints;  // by number 1..99; entry 0 unused
  int32_t IPointN;
  bool WidF;
  std::vector<int32_t> LGrpStat;
  std::vector<std::u16string> LGrpName;
  std::vector<int32_t> LayStat;          // group * 16 + layer
  std::vector<std::u16string> LayName;   // group * 16 + layer
  int32_t EntN;
  std::vector<TZarEntNo> EntNo;
  int32_t EntLineN;
  std::vector<TZarEntLine> EntLine;
  TZarEntLine EntSunLine;  // the line of the dimension being read
  int32_t EntCircN;
  std::vector<TZarEntCircle> EntCirc;
  int32_t EntArcN;
  std::vector<TZarEntArc> EntArc;
  int32_t EntTextN;
  std::vector<TZarEntText> EntText;
  int32_t EntPntN;
  std::vector<TZarEntPnt> EntPnt;
  int32_t EntMarkN;
  std::vector<TZarEntMark> EntMark;
  int32_t EntDimN;
  std::vector<TZarEntDim> EntDim;
  int32_t EntBlkN;
  std::vector<TZarEntBlk> EntBlk;
  int32_t EntSld2N;
  std::vector<TZarEntSld2> EntSld2;
  int32_t EntSld3N;
  std::vector<TZarEntSld3> EntSld3;
  int32_t EntSld4N;
  std::vector<TZarEntSld4> EntSld4;
  int32_t EntSldCN;
  std::vector<TZarEntSldC> EntSldC;
  int32_t EntSldEN;
  std::vector<TZarEntSldC> EntSldE;
  int32_t EntSldON;
  std::vector<TZarEntSldD> EntSldO;
  int32_t EntSldGN;
  std::vector<TZarEntSldD> EntSldG;
  int32_t t_MemN;
  std::vector<std::u16string> t_Mem;
  int32_t t_PLineN;
  std::vector<TZarPLine> t_PLine;
  int32_t aCol, aSCol;

  // Model.
  void DataInit();
  void DataFree();
  void StopZarGaibu();
  void CopyEntAttr(TZarEntAttr& a1, TZarEntAttr a2);

  // Reader. True when the file was found and read.
  bool OpenTempFile(const std::u16string& fn);

  // Command stream.
  void SendMem(const std::u16string& s);
  void SendMem(std::u16string&& s);
  void S_Init();
  void S_Comment(const std::u16string& s);
  void S_Area();
  // True when the whole stream reached the file.
  bool SaveTempFile(const std::u16string& fn);

  // Attribute commands.
  void S_LGrp(int32_t lgrp);
  void S_Lay(int32_t lay);
  void S_Col(int32_t col, int32_t mode);
  void S_Ltp(int32_t ltp, int32_t mode);
  void S_Wid(int32_t wid);
  void S_Mjs(int32_t mjs, double mw, double mh, double md, int32_t col, int32_t mode);
  void S_Mbs(int32_t mbs);
  void S_Font(const std::u16string& fnt);
  void S_PCol(int32_t col, int32_t mode);
  void S_SCol(int32_t col);
  void S_SColRGB(int32_t r, int32_t g, int32_t b);
  void S_Attr(int32_t att);
  void S_Attr(bool at1, bool at2, bool at3, bool at4, bool at5);
  void S_Attr(int32_t at1, int32_t at2, int32_t at3, int32_t at4, int32_t at5);

  // Entity commands.
  void S_Line(double x1, double y1, double x2, double y2);
  void S_PLineStart();
  void S_PLineEnd();
  void S_PLine();
  void S_PLineReset();
  void S_PLineSet(double px1, double py1, double px2, double py2);
  void S_Ten(double x, double y);
  void S_Mark(double x, double y, double bai, double ang, int32_t cod);
  void S_Circle(double x, double y, double r);
  void S_Arc(double x, double y, double r, double sa, double ea, double h, double ka);
  void S_Text(int32_t no, double x1, double y1, double x2, double y2, const std::u16string& m);
  void S_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1, double tx2,
             double ty2, const std::u16string& m);
  void S_Solid2(double x1, double y1, double x2, double y2);
  void S_Solid3(double x1, double y1, double x2, double y2, double x3, double y3);
  void S_Solid4(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                double y4);
  void S_SolidC(double x, double y, double r, double h, double ka, double sa, double da,
                int32_t cod);
  void S_SolidD(double x, double y, double r, double h, double ka, double sa, double da,
                int32_t cod);
  void S_SolidO(double x, double y, double r, double h, double ka, double sa, double da,
                double ri);
  void S_SolidG(double x, double y, double r, double h, double ka, double sa, double da,
                double ri);

  // Entity builder: setters of the working attributes.
  void A_LGrp(int32_t lgrp);
  void A_Lay(int32_t lay);
  void A_Col(int32_t col, int32_t mode);
  void A_Ltp(int32_t ltp, int32_t mode);
  void A_Wid(int32_t wid);
  void A_Mjs(int32_t mjs, double mw, double mh, double md, int32_t col, int32_t mode);
  void A_Mbs(int32_t mbs);
  void A_Font(const std::u16string& fnt);
  void A_PCol(int32_t col, int32_t mode);
  void A_SCol(int32_t col);
  void A_SColRGB(int32_t r, int32_t g, int32_t b);
  void A_Attr(int32_t att);

  // Entity builder: adders, each also taking an attribute block first.
  void A_Line(double ax1, double ay1, double ax2, double ay2);
  void A_Line(const TZarEntAttr& at, double ax1, double ay1, double ax2, double ay2);
  void A_Ten(double ax, double ay);
  void A_Ten(const TZarEntAttr& at, double ax, double ay);
  void A_Mark(double ax, double ay, double abai, double aang, int32_t acod);
  void A_Mark(const TZarEntAttr& at, double ax, double ay, double abai, double aang, int32_t acod);
  void A_Circle(double ax, double ay, double ar);
  void A_Circle(const TZarEntAttr& at, double ax, double ay, double ar);
  void A_Arc(double ax, double ay, double ar, double asa, double aea, double ah, double aka);
  void A_Arc(const TZarEntAttr& at, double ax, double ay, double ar, double asa, double aea,
             double ah, double aka);
  void A_Text(int32_t ano, double ax1, double ay1, double ax2, double ay2, const std::u16string& am);
  void A_Text(const TZarEntAttr& at, int32_t ano, double ax1, double ay1, double ax2, double ay2,
              const std::u16string& am);
  void A_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1, double tx2,
             double ty2, const std::u16string& m);
  void A_Dim(const TZarEntAttr& at, double lx1, double ly1, double lx2, double ly2, double tx1,
             double ty1, double tx2, double ty2, const std::u16string& m);
  void A_Solid2(double ax1, double ay1, double ax2, double ay2);
  void A_Solid2(const TZarEntAttr& at, double ax1, double ay1, double ax2, double ay2);
  void A_Solid3(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3);
  void A_Solid3(const TZarEntAttr& at, double ax1, double ay1, double ax2, double ay2, double ax3,
                double ay3);
  void A_Solid4(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3, double ax4,
                double ay4);
  void A_Solid4(const TZarEntAttr& at, double ax1, double ay1, double ax2, double ay2, double ax3,
                double ay3, double ax4, double ay4);
  void A_SolidC(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                int32_t acod);
  void A_SolidC(const TZarEntAttr& at, double ax, double ay, double ar, double ah, double aka,
                double asa, double ada, int32_t acod);
  void A_SolidD(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                int32_t acod);
  void A_SolidD(const TZarEntAttr& at, double ax, double ay, double ar, double ah, double aka,
                double asa, double ada, int32_t acod);
  void A_SolidO(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                double ari);
  void A_SolidO(const TZarEntAttr& at, double ax, double ay, double ar, double ah, double aka,
                double asa, double ada, double ari);
  void A_SolidG(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                double ari);
  void A_SolidG(const TZarEntAttr& at, double ax, double ay, double ar, double ah, double aka,
                double asa, double ada, double ari);

  // Stored-entity re-emission; a1..a8 override layer group, layer, colour, line type,
  // width, text colour, cc value and solid colour (-1, or outside 0..15 for a1/a2, keeps
  // the stored value).
  void S_EntAll(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6,
                int32_t a7, int32_t a8);
  void S_EntAllp(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6,
                 int32_t a7, int32_t a8);

 private:
  friend class zar::RecordReader;
  friend struct zar::ModelAccess;

  // Model.
  void AddEntNo(int32_t yn, int32_t no);
  void SetEntAttr(TZarEntAttr& att);
  // Fills cc, cn, font and the size and colour of a text from the working attributes:
  // a text kind 1..10 takes size and colour from Mojisyu, any other the free size.
  void SetTextAttr(TZarEntText& t);

  // Writer. The host gives "z" lines to the next entity it reads, so the "z" lines sent
  // just before an entity command that then sends nothing are taken back with it.
  int32_t t_AttrFrom = 0;
  bool t_AttrOpen = false;
  void DropAttrLines();
  // Gives t_Mem room for the stream of the whole model before its first line.
  void ReserveMem();

  // Attribute commands.
  int32_t GetColNo(int32_t a);
  int32_t GetLtpNo(int32_t a);
  // The colour or line type that a mode argument (ZarModes.h) makes of a value.
  int32_t ColOf(int32_t col, int32_t mode);
  int32_t LtpOf(int32_t ltp, int32_t mode);
  // A text kind outside 0..10 stands for the current one, with the current free size
  // and colour when that is kind 0. Shared by S_Mjs and A_Mjs.
  void CurMjsFallback(int32_t& mjs, double& mw, double& mh, double& md, int32_t& col);

  // Builder.
  int32_t GetColRGB(int32_t n);

  // Appends an entity of kind K (the kind table).
  template <zar::EntKind K>
  auto& AppendEnt();
};
