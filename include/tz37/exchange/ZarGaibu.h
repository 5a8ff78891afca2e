#pragma once
/// @file
/// The drawing exchange library: the model of the host's selection (TJGdata and its
/// TZar... records), the reader of the exchange file ZAR_TEMP.TXT, and the writer of the
/// host commands that replace it.
///
/// Dynamic arrays keep their used length in a separate count (EntLine and EntLineN);
/// their size() is the allocated length, 0 or a whole multiple of 1000, and the entries
/// from the count on are zero-filled spare capacity.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <tz37/exchange/ZarKinds.h>
#include <tz37/exchange/ZarModes.h>
#include <tz37/exchange/ZarOverrides.h>
#include <tz37/exchange/ZarReadReport.h>

/// @addtogroup model
/// @{

/// The attribute block at the head of every entity record.
struct TZarEntAttr {
  int32_t IPNo = 0;  ///< Indicated point given by a preceding "hhp"; 0 if none.
  int32_t LGrp = 0;  ///< Layer group, 0..15.
  int32_t Lay = 0;   ///< Layer within the group, 0..15.
  /// Colour number: the line colour of lines, circles, arcs, dimension lines and solids,
  /// the point colour of points and marks, the text colour of texts; on a solid, 10 means
  /// its own packed colour `Color`.
  int32_t Col = 0;
  int32_t Ltp = 0;   ///< Line type number.
  int32_t Wid = 0;   ///< Line width.
  int32_t Attr = 0;  ///< Attribute bits 1, 2, 4, 8 and 16, one per record "z1" to "z5".
};

/// One entry of the entity index TJGdata::EntNo: kind and position in that kind's list.
struct TZarEntNo {
  int32_t yn = 0;  ///< Entity kind, 1 to 15 (zar::EntKind).
  int32_t no = 0;  ///< Zero-based position in the list of that kind.
};

/// One indicated point of an "hp" record (TJGdata::IPoints).
struct TZarIndPoint {
  bool flg = false;  ///< The slot holds a point.
  double x = 0.0;    ///< The point's x.
  double y = 0.0;    ///< The point's y.
  int32_t sta = 0;   ///< How the host marked it: 0 plain, 1 "-", 2 "ln", 3 "ci", 4 "ch".
};

/// A line (kind 1), and the line part of a dimension.
struct TZarEntLine {
  TZarEntAttr att;  ///< Attributes.
  /// Polyline number: 0 for a line of its own, n for a segment of the n-th polyline of the
  /// exchange file; lines with the same positive number form one polyline. Built lines
  /// have 0, or the number of the polyline that A_PLineStart() opened.
  int32_t CrvNo = 0;
  /// @name Geometry
  /// @{

  /// Start point (x1, y1) and end point (x2, y2).
  double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
  /// @}
};

/// A circle (kind 2).
struct TZarEntCircle {
  TZarEntAttr att;  ///< Attributes.
  /// @name Geometry
  /// @{

  /// Centre (cx, cy) and radius cr; a radius of at most 1e-10 is neither built nor sent.
  double cx = 0.0, cy = 0.0, cr = 0.0;
  /// @}
};

/// An arc (kind 3).
struct TZarEntArc {
  TZarEntAttr att;  ///< Attributes.
  /// @name Geometry
  /// @{

  /// Centre (cx, cy), radius cr, then the four further values sa, ea, he and ka in the
  /// order of the host's "ci" record, stored as read. he is a ratio: an arc whose `he` is
  /// near zero (1e-10) is not sent, and the builder stores 1.0 instead.
  double cx = 0.0, cy = 0.0, cr = 0.0, sa = 0.0, ea = 0.0, he = 0.0, ka = 0.0;
  /// @}
};

/// A text (kind 4), and the text part of a dimension.
struct TZarEntText {
  TZarEntAttr att;    ///< Attributes; `att.Col` is the text colour.
  int32_t no = 0;     ///< Text keyword number 0..9: "ch", "cv", "cs", "cr", "co", "cp", "ct", "ck", "cz", "c2".
  int32_t cc = 0;     ///< The "cc" value in force, 0..8.
  int32_t cn = 0;     ///< Text kind: 0 free size, 1..10 an entry of TJGdata::Mojisyu.
  /// @name Size
  /// @{

  /// Text width mw, height mh and spacing md.
  double mw = 0.0, mh = 0.0, md = 0.0;
  /// @}
  /// @name Position
  /// @{

  /// Start point (x1, y1).
  double x1 = 0.0, y1 = 0.0;
  /// Direction (x2, y2): a vector, not a point. A text whose vector is (0, 0) within 1e-10
  /// is neither built nor sent.
  double x2 = 0.0, y2 = 0.0;  // a vector, not a point
  /// @}
  std::u16string fo;  ///< Font name.
  std::u16string st;  ///< The text.
};

/// A point (kind 5).
struct TZarEntPnt {
  TZarEntAttr att;  ///< Attributes; `att.Col` is the point colour.
  /// @name Geometry
  /// @{

  /// The point (px, py).
  double px = 0.0, py = 0.0;
  /// @}
};

/// A mark (kind 6): a point drawn as a symbol.
struct TZarEntMark {
  TZarEntAttr att;  ///< Attributes; `att.Col` is the point colour.
  /// @name Geometry
  /// @{

  /// The point (px, py), the scale factor bai (near zero is built and sent as 1) and the
  /// angle ang.
  double px = 0.0, py = 0.0, bai = 0.0, ang = 0.0;
  /// @}
  int32_t cod = 0;  ///< Mark code, -7..11; any other is built and sent as -3.
};

/// A dimension (kind 7): a line and its text.
struct TZarEntDim {
  TZarEntAttr att;  ///< Attributes of the dimension: its layer group, layer and attribute bits.
  TZarEntLine lin;  ///< The line; its `att` gives colour, line type and width. `CrvNo` is 0.
  TZarEntText txt;  ///< The text; `no` is always 2.
};

/// A block insertion (kind 8). Read, never sent: there is no command for it. After "hd"
/// what becomes of the selected block insertions lies with the host; a tool that must not
/// lose them refuses before it writes "hd" (`EntBlkN` above 0).
struct TZarEntBlk {
  TZarEntAttr att;  ///< Attributes.
  /// @name Geometry
  /// @{

  /// The insertion point (px, py).
  double px = 0.0, py = 0.0;
  /// @}
  std::u16string nam;  ///< Block name.
};

/// A two-point solid (kind 9).
struct TZarEntSld2 {
  TZarEntAttr att;  ///< Attributes.
  int32_t Color = 0;  ///< Packed RGB in force when added; drawn in it when `att.Col` is 10.
  /// @name Geometry
  /// @{

  /// The two points (x1, y1) and (x2, y2).
  double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
  /// @}
};

/// A three-point solid (kind 10).
struct TZarEntSld3 {
  TZarEntAttr att;  ///< Attributes.
  int32_t Color = 0;  ///< Packed RGB in force when added; drawn in it when `att.Col` is 10.
  /// @name Geometry
  /// @{

  /// The corners (x1, y1), (x2, y2), (x3, y3).
  double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0, x3 = 0.0, y3 = 0.0;
  /// @}
};

/// A four-point solid (kind 11).
struct TZarEntSld4 {
  TZarEntAttr att;  ///< Attributes.
  int32_t Color = 0;  ///< Packed RGB in force when added; drawn in it when `att.Col` is 10.
  /// @name Geometry
  /// @{

  /// The corners (x1, y1) to (x4, y4), in order.
  double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0, x3 = 0.0, y3 = 0.0, x4 = 0.0, y4 = 0.0;
  /// @}
};

/// An arc solid of kind 12 ("sc", list TJGdata::EntSldC) or 13 ("se", TJGdata::EntSldE).
struct TZarEntSldC {
  TZarEntAttr att;  ///< Attributes.
  int32_t Color = 0;  ///< Packed RGB in force when added; drawn in it when `att.Col` is 10.
  /// @name Geometry
  /// @{

  /// Centre (cx, cy), radius cr (above 1e-10), then he, ka, sa and da in the order of the
  /// host's record, stored as read; he is a ratio, and near zero (1e-10) the solid is
  /// neither built nor sent.
  double cx = 0.0, cy = 0.0, cr = 0.0, he = 0.0, ka = 0.0, sa = 0.0, da = 0.0;
  /// @}
  int32_t fl = 0;  ///< Code: 0, 5, 100 or -1 for kind 12; 0 or 100 for kind 13.
};

/// An arc solid with an inner radius, kind 14 ("so", TJGdata::EntSldO) or 15 ("sg",
/// TJGdata::EntSldG).
struct TZarEntSldD {
  TZarEntAttr att;  ///< Attributes.
  int32_t Color = 0;  ///< Packed RGB in force when added; drawn in it when `att.Col` is 10.
  /// @name Geometry
  /// @{

  /// As TZarEntSldC: centre, outer radius cr, he, ka, sa, da; then the inner radius ri,
  /// which must lie above 1e-10 and below cr - 1e-10.
  double cx = 0.0, cy = 0.0, cr = 0.0, he = 0.0, ka = 0.0, sa = 0.0, da = 0.0, ri = 0.0;
  /// @}
};

/// One segment of the polyline buffer TJGdata::t_PLine.
struct TZarPLine {
  /// @name Geometry
  /// @{

  /// Start point (x1, y1) and end point (x2, y2).
  double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
  /// @}
};

/// One entry of the text-kind table TJGdata::Mojisyu: one of the host's ten predefined
/// text sizes.
struct TZarMojisyu {
  /// @name Size
  /// @{

  /// Width MjsW, height MjsH and spacing MjsD.
  double MjsW = 0.0, MjsH = 0.0, MjsD = 0.0;
  /// @}
  int32_t MjsC = 0;  ///< Colour number.
};

/// @}

namespace zar {
class RecordReader;  // applies the exchange file's records to the model
struct ModelAccess;  // the library's own access to the working state
class AnswerStream;  // the answer on its way to the exchange file (StreamTempFile)
}

/// One drawing exchanged with the host: the model of the selection, read from the exchange
/// file or built in code, and the output buffer of host commands that is written back
/// over the file.
///
/// A run: OpenTempFile(), S_Init(), commands, SaveTempFile(). Every field documented here is
/// public and may be read. The entities' records may also be changed in place: between
/// reading and sending, a tool may set any field of records 0 to count - 1 of a list
/// (attributes, geometry, text, polyline number, solid colour), and every send uses the
/// values as they stand (see @ref entities). The counts, the entity index `EntNo` and the
/// sizes of the lists are the library's: only the reader, the builder, DataInit() and
/// DataFree() change them, appending to the lists and the index or emptying them. No
/// method raises an error or shows a message. One object is used by one thread at a time.
/// @ingroup model
class TJGdata {
 public:
  /// An empty model: every field at its value after DataInit(), and `RGB` all 0.
  TJGdata();
  /// Releases every list and buffer (DataFree()).
  virtual ~TJGdata();
  /// Not copyable: one object is one run's drawing.
  TJGdata(const TJGdata&) = delete;
  /// Not copyable.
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
  /// The exchange file was read as UTF-8 (it began with EF BB BF). False after creation,
  /// and set false by OpenTempFile() before it reads, so a UTF-16 or ANSI file leaves it
  /// false. SaveTempFile() writes UTF-8 with a byte-order mark when it is true, otherwise
  /// the system's ANSI code page, which loses every character it lacks: set it to true in a
  /// model built in code to keep all text.
  bool MojiCode;
  double Jikukaku;  ///< Value of the "hk" record; 0.
  std::u16string ZumenFile;  ///< Drawing file name from the "file=" record, spaces kept; empty.
  std::array<double, 16> LGrpScale;  ///< Scale of each layer group 0..15 ("hs"); 1.0 each.
  /// @name Sheet size
  /// @{

  /// Sheet width and height ("hzs"); 1189 and 841, the A0 sheet in millimetres.
  double ZumenXsize, ZumenYsize;
  /// @}
  /// The host's ten predefined text sizes ("hcw", "hch", "hcd", "hcc"), entries 1..10;
  /// entry 0 is unused. Each (3.0, 3.0, 0.0, colour 2) by default. A text of kind 1..10
  /// takes its size and colour from here when it is read or built.
  std::array<TZarMojisyu, 11> Mojisyu;  // entries 1..10; entry 0 is unused
  /// The host's screen colours of the colour numbers 1..356 as packed RGB ("hrgb"); entry
  /// 0 is unused. All 0 after creation; DataInit() leaves them alone. zar::EntrySampleRGB()
  /// reads them.
  std::array<int32_t, 357> RGB;         // entries 1..356; entry 0 is unused
  /// The file held a "bz" record; false. The re-emission and zar::RecolourAll() then send
  /// "bz" before the entities.
  bool Zusun;
  /// @name Area
  /// @{

  /// The corners (AreaX1, AreaY1) and (AreaX2, AreaY2) of the "hn" record, which S_Area()
  /// sends back; 0 each.
  double AreaX1, AreaY1, AreaX2, AreaY2;
  /// @}
  /// @name Current layer
  /// @{

  /// Current layer group and layer: the first "lg" and "ly" records of the file; 0 and 0.
  /// The re-emission and zar::RecolourAll() end by sending them back (S_LGrp(), S_Lay()).
  int32_t CurLGrp, CurLay;
  /// @}
  /// @name Current colour and line type
  /// @{

  /// Current line colour and line type: the first "lc" and "lt" records; 1 and 1. Colour
  /// and line-type selection index 0 stand for them (zar::kSelectionIndex).
  int32_t CurCol, CurLtp;
  /// @}
  /// Current line width: the first "lw" record; 0. Width -1 stands for it.
  int32_t CurWid;
  /// Current text kind: the first "cn" record; 1. A text kind outside 0..10 stands for it.
  int32_t CurMjs;
  /// @name Current free text size
  /// @{

  /// Current free text width and height: from the first "cn" record when it is kind 0
  /// with four values; 2.0 and 2.0.
  double CurMjsW, CurMjsH;
  /// @}
  /// Current free text spacing, as `CurMjsW`; 0.
  double CurMjsD;
  /// Current free text colour, as `CurMjsW`; 1.
  int32_t CurMjsC;
  /// Current font: the first font record ("cn$") with a name; empty. An empty font name and
  /// "<>" stand for it.
  std::u16string CurFont;
  /// Indicated points by number ("hp"): 100 entries, 1..99 used, entry 0 never.
  std::vector<TZarIndPoint> IPoints;  // by number 1..99; entry 0 unused
  /// Number of "hp" records stored (a number given twice counts twice); 0.
  int32_t IPointN;
  /// The file carried a line-width record ("lw"); false. S_Wid() sends nothing while it is
  /// false: set it in a model built in code to send widths.
  bool WidF;
  /// State number of each layer group 0..15 ("lg" with a second field); 16 entries of 0.
  std::vector<int32_t> LGrpStat;
  /// Name of each layer group ("lgn"); 16 empty entries.
  std::vector<std::u16string> LGrpName;
  /// State number of each layer, entry group × 16 + layer; 256 entries of 0.
  std::vector<int32_t> LayStat;          // group * 16 + layer
  /// Name of each layer ("lyn"), entry group × 16 + layer; 256 empty entries.
  std::vector<std::u16string> LayName;   // group * 16 + layer
  /// Number of entities in the index. The library's, as the index and the counts below:
  /// read them, leave them to the reader and the builder.
  int32_t EntN;
  /// The entity index: entries 0 to `EntN` - 1 name every entity once, in the order in
  /// which it was added (file order for the reader).
  std::vector<TZarEntNo> EntNo;
  int32_t EntLineN;  ///< Number of lines.
  std::vector<TZarEntLine> EntLine;  ///< Lines, kind 1.
  /// The line of the dimension being read: a "cs" record in a dimension group before any
  /// line takes this one. From (0, 0) to (1, 0), colour 1, line type 1, after creation.
  TZarEntLine EntSunLine;  // the line of the dimension being read
  int32_t EntCircN;  ///< Number of circles.
  std::vector<TZarEntCircle> EntCirc;  ///< Circles, kind 2.
  int32_t EntArcN;  ///< Number of arcs.
  std::vector<TZarEntArc> EntArc;  ///< Arcs, kind 3.
  int32_t EntTextN;  ///< Number of texts.
  std::vector<TZarEntText> EntText;  ///< Texts, kind 4.
  int32_t EntPntN;  ///< Number of points.
  std::vector<TZarEntPnt> EntPnt;  ///< Points, kind 5.
  int32_t EntMarkN;  ///< Number of marks.
  std::vector<TZarEntMark> EntMark;  ///< Marks, kind 6.
  int32_t EntDimN;  ///< Number of dimensions.
  std::vector<TZarEntDim> EntDim;  ///< Dimensions, kind 7.
  int32_t EntBlkN;  ///< Number of block insertions.
  std::vector<TZarEntBlk> EntBlk;  ///< Block insertions, kind 8: read, never sent (TZarEntBlk).
  int32_t EntSld2N;  ///< Number of two-point solids.
  std::vector<TZarEntSld2> EntSld2;  ///< Two-point solids, kind 9.
  int32_t EntSld3N;  ///< Number of three-point solids.
  std::vector<TZarEntSld3> EntSld3;  ///< Three-point solids, kind 10.
  int32_t EntSld4N;  ///< Number of four-point solids.
  std::vector<TZarEntSld4> EntSld4;  ///< Four-point solids, kind 11.
  int32_t EntSldCN;  ///< Number of arc solids of kind 12.
  std::vector<TZarEntSldC> EntSldC;  ///< Arc solids "sc", kind 12.
  int32_t EntSldEN;  ///< Number of arc solids of kind 13.
  std::vector<TZarEntSldC> EntSldE;  ///< Arc solids "se", kind 13 (A_SolidD(), S_SolidD()).
  int32_t EntSldON;  ///< Number of arc solids of kind 14.
  std::vector<TZarEntSldD> EntSldO;  ///< Arc solids with an inner radius "so", kind 14.
  int32_t EntSldGN;  ///< Number of arc solids of kind 15.
  std::vector<TZarEntSldD> EntSldG;  ///< Arc solids with an inner radius "sg", kind 15.
  /// Number of output lines in `t_Mem`. While the answer is streamed (StreamTempFile()),
  /// the number of lines sent so far that the answer holds, as it would be in `t_Mem`:
  /// lines taken back and thrown away by StopZarGaibu() no longer count.
  int32_t t_MemN;
  /// The output buffer: entry i is the (i+1)-th host command, without a line break. Grows
  /// in blocks of 1000; emptied only by StopZarGaibu(), DataInit() and DataFree(). Empty
  /// while the answer is streamed (StreamTempFile()): its lines are then in the file only.
  std::vector<std::u16string> t_Mem;
  /// Number of segments in the polyline buffer.
  int32_t t_PLineN;
  /// The polyline buffer: segments collected by S_PLineSet() and sent by S_PLine(); only
  /// S_PLineReset() empties it.
  std::vector<TZarPLine> t_PLine;
  /// @name Builder colours
  /// @{

  /// Packed RGB (r + g × 256 + b × 65536) of the colours last set through the builder:
  /// aCol for the line, text or point colour (A_Col(), A_Mjs(), A_PCol(); from the fixed
  /// table of zar::FixedColourRGB(), 0 for numbers it lacks), aSCol for the solid colour
  /// (A_SCol(), A_SColRGB()). 0 and 0 after creation. Nothing in the library reads them.
  int32_t aCol, aSCol;
  /// @}

  /// @addtogroup model
  /// @{

  /// Gives every field its value after creation and empties the lists, the entity index,
  /// `t_Mem` and `t_PLine`; `RGB` is left alone. A streamed answer (StreamTempFile()) is
  /// abandoned: its temporary file is removed and the exchange file left as it was. The working attributes take the values
  /// S_Init() gives them.
  void DataInit();
  /// Releases every list and buffer and sets their counts to 0; the destructor runs it. A
  /// streamed answer not yet saved is abandoned as by DataInit(), so an object destroyed
  /// without SaveTempFile() leaves the exchange file as it was and no temporary file.
  void DataFree();
  /// Throws the queued output away: `t_MemN` becomes 0 and `t_Mem` is released, lines sent
  /// before included. A following SaveTempFile() writes "hq" unless more lines are sent.
  /// A streamed answer (StreamTempFile()) is emptied the same way: what was streamed so
  /// far is dropped from the temporary file, and the lines sent after it are the answer.
  /// The re-emission and zar::RecolourAll() call it when Escape interrupts them.
  void StopZarGaibu();
  /// Copies all seven fields of `a2` into `a1`.
  void CopyEntAttr(TZarEntAttr& a1, TZarEntAttr a2);
  /// @}

  /// @addtogroup reading
  /// @{

  /// Reads the exchange file `fn` into the model.
  ///
  /// Sets `MojiCode` false, then, when the file exists, reads it whole: UTF-8 when it
  /// begins with EF BB BF (`MojiCode` becomes true), UTF-16 with FF FE or FE FF, otherwise
  /// the system's ANSI code page; lines end at CR LF, CR or LF, and U+0000 ends the text. A
  /// UTF-8 or ANSI file is read a piece at a time, once to count its lines and once to
  /// apply them, and is never held in memory whole; the pieces of an ANSI file end where a
  /// character ends, so it decodes as the whole text would (a line break after a lead byte
  /// is that character's second byte).
  /// Each line is one record. A line that matches no record changes nothing, and a value
  /// that is no number reads as 0. The header fields, the current settings (`Cur...`, from
  /// the first record of each kind), the layer tables, the indicated points and the entity
  /// lists are filled; entities are appended to what the model holds, so read into a fresh
  /// object. The working attributes are left as the records made them: call S_Init()
  /// before the first command.
  /// @param fn the file's path: the executable's folder followed by "ZAR_TEMP.TXT".
  /// @return true when the file was found and read. False when it does not exist or cannot
  ///   be opened or read (the model is then unchanged but for `MojiCode`), or when the read
  ///   failed part way, for want of memory or because a UTF-8 or ANSI file could no longer
  ///   be read after its lines were counted (the model keeps the records applied so far). Nothing is
  ///   shown or raised.
  bool OpenTempFile(const std::u16string& fn);
  /// What the last OpenTempFile() passed over: lines that are no record, whether the host's
  /// header records were there, whether the text ended at a zero character before the end
  /// of the file (zar::ReadReport). All zero before the first read, after DataInit() and
  /// when the file was missing; after a read that failed part way, what was read so far.
  /// zar::LooksLikeExchangeFile() tells from it whether the file is one the host wrote.
  const zar::ReadReport& LastRead() const noexcept { return r_Report; }
  /// @}

  /// @addtogroup reemission
  /// @{

  /// Sets what interrupts the sends of many entities (S_EntAll(), S_EntAllp(), S_EntIf(),
  /// S_EntIfp()): `check` is asked where they poll Escape, before entity 0, 100, 200, ...
  /// and in S_EntAllp() once before each polyline number; true interrupts the send as
  /// Escape does. A new model polls the Escape key (tz37::EscPressed()); an empty `check`
  /// means that nothing interrupts them, whatever the keyboard does. DataInit() leaves the
  /// check as it is. zar::RecolourAll() keeps its own progress callback, which may ask
  /// AbortRequested().
  /// @param check true to interrupt; empty for none.
  void SetAbortCheck(std::function<bool()> check);
  /// Asks the check that SetAbortCheck() set (by default whether Escape is held down);
  /// false when there is none.
  bool AbortRequested() const;
  /// @}

  /// @addtogroup stream
  /// @{

  /// Appends `s` as the next output line, unchanged: no separator, line break or trimming
  /// is added or removed. `s` must not hold a line break (the host reads one command per
  /// line). `t_Mem` grows in blocks of 1000 lines.
  void SendMem(const std::u16string& s);
  /// As SendMem(const std::u16string&), taking the line over without a copy.
  void SendMem(std::u16string&& s);
  /// Puts the writer into the state in which nothing has been sent yet, so that the first
  /// attribute command of each kind is sent whatever its value.
  ///
  /// Call it once after OpenTempFile() (or after building) and before the first command.
  /// Every flag is set, and the working attributes become: layer group and layer 0, line
  /// colour and line type 1, width 0, text kind 1 with the free size 2.0, 2.0, 0.0 and
  /// colour 1, cc value 0, font "<ＭＳ ゴシック>", point colour 1, solid colour 0. It
  /// leaves `t_Mem`, `t_PLine`, the model and the current settings alone; calling it twice
  /// leaves the same state.
  void S_Init();
  /// Sends the comment line "h#" followed directly by `s`, with every code unit below
  /// U+0020 dropped from `s` (an empty `s` sends "h#").
  void S_Comment(const std::u16string& s);
  /// Sends "hn" and the area `AreaX1`, `AreaY1`, `AreaX2`, `AreaY2` (as read from the "hn"
  /// record), for example "hn 0 0 420 297". Sends nothing when one of them is not finite.
  void S_Area();
  /// Writes the output buffer over the file `fn`, in one piece.
  ///
  /// The lines `t_Mem[0]` to `t_Mem[t_MemN - 1]`, or the single line "hq" when the buffer
  /// is empty, each followed by CR LF: in UTF-8 after a byte-order mark when `MojiCode` is
  /// true, otherwise in the system's ANSI code page, where a character the code page lacks
  /// becomes its best fit (é as "e") or, without one, "?". The lines go to a temporary file
  /// beside `fn` that replaces `fn` only once complete, so the host never reads a
  /// half-written stream. While another program has `fn` open (a virus scanner, the search
  /// indexer), the replacement is tried again for up to about 2 s; the Escape key is not read
  /// meanwhile. The buffer is not changed.
  ///
  /// After StreamTempFile() it commits the streamed answer instead: the same bytes, the
  /// same replacement, wait and outcomes, with a failure while streaming (a full disk, the
  /// folder gone) reported here as a failed write. The stream then ends: `t_MemN` becomes 0
  /// and later lines go to `t_Mem` again. A name other than the one streamed to fails: the
  /// streamed answer is dropped and `fn` deleted as on any failure.
  /// @param fn the exchange file, the same name that OpenTempFile() read.
  /// @return true when the whole stream reached the file. On any failure (a missing
  ///   folder, a file that may not be replaced, a full disk) a file named `fn` is deleted if
  ///   it exists and can be (so the host finds no stale records), and the result is false.
  ///   Nothing is shown or raised.
  bool SaveTempFile(const std::u16string& fn);
  /// Sends the answer straight to the exchange file `fn` instead of `t_Mem`, for a large
  /// drawing: no line is kept as a string, and SaveTempFile(`fn`) writes the same bytes.
  ///
  /// Call it before the first command, after OpenTempFile() or after setting `MojiCode`,
  /// which decides the encoding here once and for all. From then on every line is encoded
  /// as SaveTempFile() encodes it and written to the save's temporary file beside `fn` a
  /// piece at a time, between entities, so that "z" lines that an entity command takes back
  /// are never written. Lines already in `t_Mem` go first and `t_Mem` is released.
  /// `t_MemN` keeps counting the lines of the answer; `t_Mem` stays empty. StopZarGaibu()
  /// empties the stream, SaveTempFile(`fn`) commits it, DataInit(), DataFree() and the
  /// destructor abandon it: then the temporary file is removed and `fn` left as it was. A
  /// process killed meanwhile leaves only the temporary file, never a part of an answer
  /// under `fn`; the program removes such leftovers when it starts.
  /// @param fn the exchange file, the same name that OpenTempFile() read.
  /// @return true when the answer is streamed. False, with nothing changed, when a stream is
  ///   already open or when the temporary file cannot be made (a missing folder, no right to
  ///   write, `fn` a folder or a read-only file): the lines then go to `t_Mem` as without
  ///   the call, and SaveTempFile() writes them and reports its own outcome.
  bool StreamTempFile(const std::u16string& fn);
  /// @}

  /// @addtogroup attribute_commands
  /// @{

  /// Sends the layer group, "lg" and `lgrp` in upper-case hexadecimal ("lg0" to "lgF"),
  /// when it differs from the one last sent or the flag is set. No range check: a negative
  /// value goes out as the eight digits of its 32-bit two's complement. A sent "lg" makes
  /// the next S_Lay() send its layer even when unchanged.
  void S_LGrp(int32_t lgrp);
  /// Sends the layer, "ly" and `lay` in upper-case hexadecimal ("lyA"), when it differs
  /// from the one last sent, the flag is set or an "lg" went out since. No range check.
  void S_Lay(int32_t lay);
  /// Sends the line colour "lc" + number when it differs from the one last sent.
  /// @param col a host colour number (1..9 standard, 101..356 SXF), or with `mode` 1 a
  ///   selection index (0 and below `CurCol`, 1..9 unchanged, 10 and above + 91). Sent as
  ///   given, without a range check.
  /// @param mode zar::kSelectionIndex (1) or zar::kHostNumber (any other value).
  void S_Col(int32_t col, int32_t mode);
  /// Sends the line type "lt" + number when it differs from the one last sent.
  /// @param ltp a line type number, or with `mode` 1 a line-type selection index: 0 and
  ///   below `CurLtp`, 1..9 unchanged, 10..18 + 1, 19 and above + 12. No range check.
  /// @param mode zar::kSelectionIndex (1) or zar::kHostNumber (any other value).
  void S_Ltp(int32_t ltp, int32_t mode);
  /// Sends the line width "lw" + width when it differs from the one last sent, and only
  /// when `WidF` is set (the host's file carried widths); otherwise it does nothing at all.
  /// -1 stands for `CurWid`; a width outside 0..30000 is sent as 0.
  void S_Wid(int32_t wid);
  /// Sends the text kind, with the size and colour for the free size.
  ///
  /// Kinds 1..10 name one of the host's predefined sizes (`Mojisyu`): only "cn" + kind is
  /// sent, and the size and colour are neither sent nor remembered. Kind 0 sends "cn0 "
  /// with width, height, spacing and colour ("cn0 2.5 2.5 0 1"); nothing is sent when a
  /// size is not finite. A kind outside 0..10 stands for `CurMjs`, and when that is 0 the
  /// current free size and colour (`CurMjsW` ... `CurMjsC`) replace the arguments. Sent
  /// when the kind differs from the last one sent, or for kind 0 when a size (compared
  /// exactly) or the colour differs, or when the flag is set.
  /// @param mjs text kind, 0..10.
  /// @param mw width, used for kind 0.
  /// @param mh height, used for kind 0.
  /// @param md spacing, used for kind 0.
  /// @param col text colour for kind 0: a colour number, or with `mode` 1 a selection index.
  /// @param mode zar::kSelectionIndex (1) or zar::kHostNumber (any other value).
  void S_Mjs(int32_t mjs, double mw, double mh, double md, int32_t col, int32_t mode);
  /// Sends the text cc value "cc" + value, 0..8 (any other value is sent as 0), when it
  /// differs from the one last sent.
  void S_Mbs(int32_t mbs);
  /// Sends the font line: "cn", a double quote, "$" and the font name, when the name
  /// differs (exactly) from the one last sent. An empty name or "<>" stands for `CurFont`;
  /// code units below U+0020 are dropped from the name.
  void S_Font(const std::u16string& fnt);
  /// Sends the point colour "pn" + number (for points and marks) when it differs from the
  /// one last sent. `col` and `mode` as in S_Col(); no range check.
  void S_PCol(int32_t col, int32_t mode);
  /// Sends a solid's own colour, "lc10 " + packed RGB (r + g × 256 + b × 65536), and
  /// records line colour 10, so that a following S_Col() with any other colour sends
  /// again. A value outside 0..16777215 is sent as 0. Sent unless colour 10 with this value
  /// is already in force.
  void S_SCol(int32_t col);
  /// As S_SCol() with the colour r + g × 256 + b × 65536; a part outside 0..255 counts as 0.
  void S_SColRGB(int32_t r, int32_t g, int32_t b);
  /// Sends the attribute bits of the next entity as "z1" (bit 1), "z2" (2), "z3" (4),
  /// "z4" (8, only without 16) and "z5" (16), in that order, every time (no memory); higher
  /// bits are ignored and 0 sends nothing. The lines belong to the next entity command:
  /// when that sends nothing, it takes them back.
  void S_Attr(int32_t att);
  /// As S_Attr(int32_t) with the five bits given one by one.
  void S_Attr(bool at1, bool at2, bool at3, bool at4, bool at5);
  /// As S_Attr(int32_t); a nonzero value sets its bit.
  void S_Attr(int32_t at1, int32_t at2, int32_t at3, int32_t at4, int32_t at5);
  /// @}

  /// @addtogroup entity_commands
  /// @{

  /// Sends a line as its four numbers "x1 y1 x2 y2", with no keyword; nothing when the ends
  /// coincide (within 1e-10) or a value is not finite.
  void S_Line(double x1, double y1, double x2, double y2);
  /// Sends "pl": the lines that follow, up to S_PLineEnd(), are the segments of one polyline.
  void S_PLineStart();
  /// Sends "#", which ends a polyline opened with S_PLineStart().
  void S_PLineEnd();
  /// Sends the polyline buffer `t_PLine`: nothing when it is empty; a single plain line for
  /// one segment; otherwise "pl", every segment as by S_Line() (coinciding ends skipped),
  /// and "#". The buffer stays: call S_PLineReset() before collecting the next polyline.
  void S_PLine();
  /// Empties the polyline buffer; sends nothing.
  void S_PLineReset();
  /// Appends the segment from (px1, py1) to (px2, py2) to the polyline buffer; sends nothing.
  void S_PLineSet(double px1, double py1, double px2, double py2);
  /// Sends a point, "pt x y"; nothing when a value is not finite.
  void S_Ten(double x, double y);
  /// Sends a mark, "pt x y bai ang cod": a scale `bai` near zero (1e-10) is sent as 1 and a
  /// code `cod` outside -7..11 as -3. Nothing when a value is not finite.
  void S_Mark(double x, double y, double bai, double ang, int32_t cod);
  /// Sends a circle, "ci x y r"; nothing when `r` is at most 1e-10 (negative included) or
  /// a value is not finite.
  void S_Circle(double x, double y, double r);
  /// Sends an arc, "ci x y r sa ea h ka" (the fields of TZarEntArc); nothing when `r` is at
  /// most 1e-10, `h` is near zero (1e-10) or a value is not finite.
  void S_Arc(double x, double y, double r, double sa, double ea, double h, double ka);
  /// Sends a text: its keyword, "x1 y1 x2 y2", a space, a double quote and the text `m`.
  ///
  /// The keyword by `no`: 1 "cv", 2 "cs", 3 "cr", 4 "co", 5 "cp", 6 "ct", 7 "ck", 8 "cz",
  /// 9 "c2", any other "ch". (x2, y2) is the text's direction vector. The text runs to the
  /// end of the line without a closing quote; spaces and quotes are kept, code units below
  /// U+0020 dropped. Nothing is sent when both `x2` and `y2` are near zero (1e-10), when `m`
  /// holds nothing but spaces, ideographic spaces and control characters, or when a value
  /// is not finite.
  void S_Text(int32_t no, double x1, double y1, double x2, double y2, const std::u16string& m);
  /// Sends a dimension as three lines: "msg", the line "lx1 ly1 lx2 ly2", and the text line
  /// "cs tx1 ty1 tx2 ty2" with a space, a double quote and the text.
  ///
  /// An empty or blank `m` is replaced by the line's length, rounded to a multiple of 1e-10
  /// (a line from (0, 0) to (3, 4) gets "5"). Nothing is sent when the line's ends coincide,
  /// the text vector (tx2, ty2) is near zero, or a value is not finite.
  void S_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1, double tx2,
             double ty2, const std::u16string& m);
  /// Sends a two-point solid, "sl x1 y1 x2 y2"; nothing when the points coincide.
  void S_Solid2(double x1, double y1, double x2, double y2);
  /// Sends a three-point solid, "sl" and six numbers; nothing when any two corners coincide.
  void S_Solid3(double x1, double y1, double x2, double y2, double x3, double y3);
  /// Sends a four-point solid, "sl" and eight numbers, reduced when corners coincide; the
  /// first rule that holds decides: p1 = p2 sends the triangle p1 p3 p4; p3 = p1 nothing;
  /// p4 = p1 the triangle p1 p2 p3; p3 = p2 the triangle p1 p2 p4; p4 = p2 nothing; p4 = p3
  /// the triangle p1 p2 p3. A triangle is sent by S_Solid3() with its own test.
  void S_Solid4(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                double y4);
  /// Sends an arc solid of kind 12, "sc x y r h ka sa da cod" (the fields of TZarEntSldC);
  /// nothing when `r` is at most 1e-10, `h` is near zero or `cod` is none of 0, 5, 100, -1.
  void S_SolidC(double x, double y, double r, double h, double ka, double sa, double da,
                int32_t cod);
  /// Sends an arc solid of kind 13, "se x y r h ka sa da cod"; nothing when `r` is at most
  /// 1e-10, `h` is near zero or `cod` is neither 0 nor 100.
  void S_SolidD(double x, double y, double r, double h, double ka, double sa, double da,
                int32_t cod);
  /// Sends an arc solid with inner radius `ri`, kind 14, "so x y r h ka sa da ri" (the
  /// fields of TZarEntSldD); nothing when `r` or `ri` is at most 1e-10, `ri` is not below
  /// `r` - 1e-10, or `h` is near zero.
  void S_SolidO(double x, double y, double r, double h, double ka, double sa, double da,
                double ri);
  /// As S_SolidO() for kind 15, "sg".
  void S_SolidG(double x, double y, double r, double h, double ka, double sa, double da,
                double ri);
  /// @}

  /// @addtogroup builder
  /// @{

  /// Sets the working layer group that entities added afterwards take; no range check.
  void A_LGrp(int32_t lgrp);
  /// Sets the working layer; no range check.
  void A_Lay(int32_t lay);
  /// Sets the working colour number that lines, circles, arcs, dimension lines and solids
  /// added afterwards take (texts take theirs from A_Mjs(), points and marks from
  /// A_PCol()); `aCol` becomes its screen colour. `col` and `mode` as in S_Col(); no range
  /// check.
  void A_Col(int32_t col, int32_t mode);
  /// Sets the working line type. `ltp` and `mode` as in S_Ltp(); no range check.
  void A_Ltp(int32_t ltp, int32_t mode);
  /// Sets the working line width: -1 stands for `CurWid`, and a width outside 0..30000
  /// becomes 0.
  void A_Wid(int32_t wid);
  /// Sets the working text kind, free size and text colour for the texts and dimension
  /// texts added afterwards.
  ///
  /// A kind outside 0..10 stands for `CurMjs`, and when that is 0 the current free size
  /// and colour replace the arguments. The size and colour are kept for every kind, but a
  /// text of kind 1..10 takes its size and colour from `Mojisyu` when added. `aCol` becomes
  /// the colour's screen colour.
  /// @param mjs text kind, 0..10.
  /// @param mw free width.
  /// @param mh free height.
  /// @param md free spacing.
  /// @param col text colour: a colour number, or with `mode` 1 a selection index.
  /// @param mode zar::kSelectionIndex (1) or zar::kHostNumber (any other value).
  void A_Mjs(int32_t mjs, double mw, double mh, double md, int32_t col, int32_t mode);
  /// Sets the working text cc value; outside 0..8 it becomes 0.
  void A_Mbs(int32_t mbs);
  /// Sets the working font; an empty name or "<>" stands for `CurFont`.
  void A_Font(const std::u16string& fnt);
  /// Sets the working point colour of points and marks; `aCol` becomes its screen colour.
  /// `col` and `mode` as in S_Col(); no range check.
  void A_PCol(int32_t col, int32_t mode);
  /// Sets the working solid colour, packed RGB; a value outside 0..16777215 becomes 0.
  /// `aSCol` becomes the same value. Solids take it in their `Color`; they are drawn in it
  /// when their colour number is 10.
  void A_SCol(int32_t col);
  /// As A_SCol() with r + g × 256 + b × 65536; a part outside 0..255 counts as 0.
  void A_SColRGB(int32_t r, int32_t g, int32_t b);
  /// Sets the working attribute bits 1, 2, 4, 8 and 16 ("z1" to "z5"); 8 is dropped when
  /// 16 is set, and higher bits are dropped. They stay for every entity added until the
  /// next A_Attr().
  void A_Attr(int32_t att);

  /// Adds a line from (ax1, ay1) to (ax2, ay2) with the working attributes, and the number
  /// of the polyline A_PLineStart() opened, else polyline number 0; nothing when the ends
  /// coincide (both differences below 1e-10).
  void A_Line(double ax1, double ay1, double ax2, double ay2);
  /// As A_Line(double, double, double, double), with the attributes `at` instead of the
  /// working ones. The attribute-block overloads all work this way: `at` replaces all seven
  /// fields of the new record's `att`, and nothing changes when no record was added.
  void A_Line(const TZarEntAttr& at, double ax1, double ay1, double ax2, double ay2);
  /// Adds a point at (ax, ay) in the working point colour; never refused.
  void A_Ten(double ax, double ay);
  /// As A_Ten(double, double) with the attributes `at`, colour included.
  void A_Ten(const TZarEntAttr& at, double ax, double ay);
  /// Adds a mark at (ax, ay) in the working point colour: scale `abai` (near zero becomes
  /// 1.0), angle `aang`, code `acod` (outside -7..11 becomes -3).
  void A_Mark(double ax, double ay, double abai, double aang, int32_t acod);
  /// As A_Mark(double, double, double, double, int32_t) with the attributes `at`.
  void A_Mark(const TZarEntAttr& at, double ax, double ay, double abai, double aang, int32_t acod);
  /// Adds a circle with centre (ax, ay) and radius `ar`; nothing when `ar` is at most
  /// 1e-10 (negative included).
  void A_Circle(double ax, double ay, double ar);
  /// As A_Circle(double, double, double) with the attributes `at`.
  void A_Circle(const TZarEntAttr& at, double ax, double ay, double ar);
  /// Adds an arc: centre (ax, ay), radius `ar`, then `asa`, `aea`, `ah` and `aka` into
  /// `sa`, `ea`, `he` and `ka` of TZarEntArc. Nothing when `ar` is at most 1e-10; an `ah`
  /// near zero is stored as 1.0.
  void A_Arc(double ax, double ay, double ar, double asa, double aea, double ah, double aka);
  /// As A_Arc(double, double, double, double, double, double, double) with the attributes `at`.
  void A_Arc(const TZarEntAttr& at, double ax, double ay, double ar, double asa, double aea,
             double ah, double aka);
  /// Adds a text `am` with keyword number `ano` (outside 0..9 it becomes 0), start point
  /// (ax1, ay1) and direction vector (ax2, ay2).
  ///
  /// It takes the working cc value, text kind and font; a kind 1..10 takes size and colour
  /// from `Mojisyu`, kind 0 the working free size and colour. The text is stored as passed.
  /// Nothing is added when the vector is near zero in both parts (1e-10) or `am` holds
  /// nothing but spaces, ideographic spaces and control characters.
  void A_Text(int32_t ano, double ax1, double ay1, double ax2, double ay2, const std::u16string& am);
  /// As A_Text(int32_t, double, double, double, double, const std::u16string&) with the
  /// attributes `at`; the text then has `at.Col` whatever its kind.
  void A_Text(const TZarEntAttr& at, int32_t ano, double ax1, double ay1, double ax2, double ay2,
              const std::u16string& am);
  /// Adds a dimension: the line (lx1, ly1)-(lx2, ly2) and the text `m` at (tx1, ty1) with
  /// direction (tx2, ty2), keyword number 2, styled as A_Text() styles a text.
  ///
  /// An empty or blank `m` becomes the line's length rounded to a multiple of 1e-10
  /// (FloatStr, so (0, 0)-(3, 4) gives "5"). Nothing is added when the line's ends coincide
  /// or the text vector is near zero.
  void A_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1, double tx2,
             double ty2, const std::u16string& m);
  /// As A_Dim(double, double, double, double, double, double, double, double,
  /// const std::u16string&) with `at` for the dimension, its line and its text; a text of
  /// kind 1..10 keeps that kind's colour from `Mojisyu`.
  void A_Dim(const TZarEntAttr& at, double lx1, double ly1, double lx2, double ly2, double tx1,
             double ty1, double tx2, double ty2, const std::u16string& m);
  /// Adds a two-point solid in the working solid colour; nothing when the points coincide.
  void A_Solid2(double ax1, double ay1, double ax2, double ay2);
  /// As A_Solid2(double, double, double, double) with the attributes `at`.
  void A_Solid2(const TZarEntAttr& at, double ax1, double ay1, double ax2, double ay2);
  /// Adds a three-point solid; nothing when any two corners coincide.
  void A_Solid3(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3);
  /// As A_Solid3(double, double, double, double, double, double) with the attributes `at`.
  void A_Solid3(const TZarEntAttr& at, double ax1, double ay1, double ax2, double ay2, double ax3,
                double ay3);
  /// Adds a four-point solid (kind 11), or a three-point solid (kind 10) or nothing when
  /// corners coincide, by the rules of S_Solid4(). Only coinciding corners are tested;
  /// collinear or crossing corners are accepted.
  void A_Solid4(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3, double ax4,
                double ay4);
  /// As A_Solid4(double, double, double, double, double, double, double, double) with the
  /// attributes `at`, which also go to the triangle when the quadrilateral becomes one.
  void A_Solid4(const TZarEntAttr& at, double ax1, double ay1, double ax2, double ay2, double ax3,
                double ay3, double ax4, double ay4);
  /// Adds an arc solid of kind 12: centre (ax, ay), radius `ar`, then `ah`, `aka`, `asa`,
  /// `ada` into `he`, `ka`, `sa`, `da`, and the code `acod` into `fl`. Nothing when `ar` is
  /// at most 1e-10, `ah` is near zero or `acod` is none of 0, 5, 100, -1.
  void A_SolidC(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                int32_t acod);
  /// As A_SolidC(double, double, double, double, double, double, double, int32_t) with the
  /// attributes `at`.
  void A_SolidC(const TZarEntAttr& at, double ax, double ay, double ar, double ah, double aka,
                double asa, double ada, int32_t acod);
  /// Adds an arc solid of kind 13 (list `EntSldE`), as A_SolidC() but accepting only the
  /// codes 0 and 100.
  void A_SolidD(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                int32_t acod);
  /// As A_SolidD(double, double, double, double, double, double, double, int32_t) with the
  /// attributes `at`.
  void A_SolidD(const TZarEntAttr& at, double ax, double ay, double ar, double ah, double aka,
                double asa, double ada, int32_t acod);
  /// Adds an arc solid with inner radius `ari`, kind 14, fields as A_SolidC() with `ri`
  /// last. Nothing when `ar` or `ari` is at most 1e-10, `ari` is not below `ar` - 1e-10, or
  /// `ah` is near zero.
  void A_SolidO(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                double ari);
  /// As A_SolidO(double, double, double, double, double, double, double, double) with the
  /// attributes `at`.
  void A_SolidO(const TZarEntAttr& at, double ax, double ay, double ar, double ah, double aka,
                double asa, double ada, double ari);
  /// As A_SolidO() for kind 15.
  void A_SolidG(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                double ari);
  /// As A_SolidG(double, double, double, double, double, double, double, double) with the
  /// attributes `at`.
  void A_SolidG(const TZarEntAttr& at, double ax, double ay, double ar, double ah, double aka,
                double asa, double ada, double ari);
  /// Starts a polyline in the model: the lines that A_Line() adds from now on, up to
  /// A_PLineEnd(), get one new polyline number, so that S_EntAllp() sends them between "pl"
  /// and "#" as one polyline (and zar::RecolourAll() as long as no other entity comes
  /// between them). A polyline already started ends here.
  /// @return the new number: one above the highest polyline number of the model's lines and
  ///   of every polyline read or started before (that highest number itself when it is
  ///   already the largest `int32_t`, which only a number set by hand can be).
  int32_t A_PLineStart();
  /// Ends the polyline started by A_PLineStart(); lines added afterwards have polyline
  /// number 0 again. Does nothing when none is started.
  void A_PLineEnd();
  /// @}

  /// @addtogroup reemission
  /// @{

  /// Sends every stored entity but block insertions, in the order of the entity index,
  /// with its stored attributes unless overridden; polyline segments go as single lines.
  ///
  /// Sends "bz" first when `Zusun` is set, never "hd" (send it first with SendMem() when the
  /// stream is to replace the selection). Each entity gets its layer group and layer, the
  /// colour and style commands of its kind, S_Attr() and its entity command, from the
  /// record's fields as they stand; a degenerate entity sends no entity line and no "z"
  /// line (its layer and style lines go out as for any other), and index entries that
  /// name no record (a kind outside 1..15, or a position outside 0..count - 1 of its
  /// list, whatever the list's size) are passed over. Ends with S_LGrp(`CurLGrp`) and
  /// S_Lay(`CurLay`).
  ///
  /// Escape is polled before entity 0, 100, 200, ... (or the check that SetAbortCheck()
  /// set, which takes the key's place in every send that polls it); when held down the
  /// walk stops and StopZarGaibu() empties the whole output buffer (earlier lines included), after which
  /// the closing layer group and layer are still sent. Nothing reports the abort: S_EntIf()
  /// with a `keep` that keeps everything sends the same and returns false after it.
  /// @param a1 layer group 0..15; any other value keeps each entity's own.
  /// @param a2 layer 0..15; any other value keeps each entity's own.
  /// @param a3 colour number for lines, circles, arcs, dimension lines, points, marks and
  ///   solids (10 on a solid means colour `a8`); -1 keeps the stored colour.
  /// @param a4 line type of lines, circles, arcs and dimensions; -1 keeps the stored one.
  /// @param a5 line width (lines, circles, arcs, points, marks, dimensions, kinds 9 and 13);
  ///   -1 keeps the stored one.
  /// @param a6 text colour of texts and dimension texts, which are then sent as text kind 0
  ///   with their stored sizes; -1 keeps the stored kind and colour.
  /// @param a7 text cc value; -1 keeps the stored one.
  /// @param a8 solid colour, packed RGB, used only when `a3` is 10.
  void S_EntAll(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6,
                int32_t a7, int32_t a8);
  /// As S_EntAll(), but lines with a polyline number are sent last as polylines.
  ///
  /// First every entity except the lines with `CrvNo` above 0, in index order; then, for
  /// each polyline number from 1 to the highest, its lines in index order between
  /// "pl" and "#" (a polyline of a single line too). Escape is polled before entity 0,
  /// 100, 200, ... and once before each polyline number; an abort in the first pass skips
  /// the second. The parameters are those of S_EntAll(); S_EntIfp() sends the same and
  /// tells an abort.
  /// @param a1 layer group override.
  /// @param a2 layer override.
  /// @param a3 colour number override.
  /// @param a4 line type override.
  /// @param a5 width override.
  /// @param a6 text colour override.
  /// @param a7 cc value override.
  /// @param a8 solid colour for `a3` 10.
  void S_EntAllp(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6,
                 int32_t a7, int32_t a8);
  /// Sends index entry `i` exactly as S_EntAll() sends it among the others: its layer
  /// group and layer, the colour and style commands of its kind with the same overrides,
  /// S_Attr() and its entity command; a line of a polyline goes out as a single line.
  ///
  /// Nothing is sent when `i` lies outside 0..`EntN` - 1, the entry names no record (a kind
  /// outside 1..15, or a position outside 0..count - 1 of its list) or the entry is a block
  /// insertion. A degenerate entity sends what S_EntAll() sends for it: its attribute lines
  /// but no entity line and no "z" line. No "bz", no closing layer group and layer, and no
  /// Escape poll: a tool that sends entities one by one sends those itself. The parameters
  /// are those of S_EntAll().
  /// @param i the index entry, 0..`EntN` - 1.
  /// @param a1 layer group override.
  /// @param a2 layer override.
  /// @param a3 colour number override.
  /// @param a4 line type override.
  /// @param a5 width override.
  /// @param a6 text colour override.
  /// @param a7 cc value override.
  /// @param a8 solid colour for `a3` 10.
  void S_EntOne(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5,
                int32_t a6, int32_t a7, int32_t a8);
  /// As S_EntOne(), but a line with a polyline number above 0 sends its whole polyline as
  /// S_EntAllp() does: every line of that number in index order, wherever it stands,
  /// between "pl" and "#". Call it once per polyline.
  /// @param i the index entry, 0..`EntN` - 1.
  /// @param a1 layer group override.
  /// @param a2 layer override.
  /// @param a3 colour number override.
  /// @param a4 line type override.
  /// @param a5 width override.
  /// @param a6 text colour override.
  /// @param a7 cc value override.
  /// @param a8 solid colour for `a3` 10.
  void S_EntOnep(int32_t i, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5,
                 int32_t a6, int32_t a7, int32_t a8);
  /// As S_EntAll(), for the index entries that `keep` chooses.
  ///
  /// `keep(i)` is asked once for every entry i from 0 to `EntN` - 1, in order, before
  /// anything is sent; the output is exactly what S_EntAll() sends for an index that holds
  /// only the kept entries, in their order: "bz" when due, the entities, the closing layer
  /// group and layer. Escape is polled before kept entity 0, 100, 200, ...
  /// @param keep true for an entry to send.
  /// @param a1 layer group override.
  /// @param a2 layer override.
  /// @param a3 colour number override.
  /// @param a4 line type override.
  /// @param a5 width override.
  /// @param a6 text colour override.
  /// @param a7 cc value override.
  /// @param a8 solid colour for `a3` 10.
  /// @return false when Escape aborted the send: the output buffer was emptied
  ///   (StopZarGaibu()) and holds only the closing layer group and layer; true otherwise.
  bool S_EntIf(const std::function<bool(int32_t i)>& keep, int32_t a1, int32_t a2, int32_t a3,
               int32_t a4, int32_t a5, int32_t a6, int32_t a7, int32_t a8);
  /// As S_EntAllp(), for the index entries that `keep` chooses: exactly what S_EntAllp()
  /// sends for an index that holds only the kept entries, in their order. The kept lines of
  /// one polyline number go out as one polyline after the other entities; a line left out
  /// is missing from its polyline. `keep` is asked as in S_EntIf().
  /// @param keep true for an entry to send.
  /// @param a1 layer group override.
  /// @param a2 layer override.
  /// @param a3 colour number override.
  /// @param a4 line type override.
  /// @param a5 width override.
  /// @param a6 text colour override.
  /// @param a7 cc value override.
  /// @param a8 solid colour for `a3` 10.
  /// @return false when Escape aborted the send, as in S_EntIf(); true otherwise.
  bool S_EntIfp(const std::function<bool(int32_t i)>& keep, int32_t a1, int32_t a2, int32_t a3,
                int32_t a4, int32_t a5, int32_t a6, int32_t a7, int32_t a8);
  /// S_EntAll() with the overrides by name: `jg.S_EntAll({.col = 3})`; `jg.S_EntAll()`
  /// keeps every stored attribute.
  /// @param over what replaces the stored attributes (zar::Overrides).
  void S_EntAll(const zar::Overrides& over = {});
  /// S_EntAllp() with the overrides by name.
  /// @param over what replaces the stored attributes (zar::Overrides).
  void S_EntAllp(const zar::Overrides& over = {});
  /// S_EntOne() with the overrides by name.
  /// @param i the index entry, 0..`EntN` - 1.
  /// @param over what replaces the stored attributes (zar::Overrides).
  void S_EntOne(int32_t i, const zar::Overrides& over = {});
  /// S_EntOnep() with the overrides by name.
  /// @param i the index entry, 0..`EntN` - 1.
  /// @param over what replaces the stored attributes (zar::Overrides).
  void S_EntOnep(int32_t i, const zar::Overrides& over = {});
  /// S_EntIf() with the overrides by name.
  /// @param keep true for an entry to send.
  /// @param over what replaces the stored attributes (zar::Overrides).
  /// @return false when Escape aborted the send, as in S_EntIf(); true otherwise.
  bool S_EntIf(const std::function<bool(int32_t i)>& keep, const zar::Overrides& over = {});
  /// S_EntIfp() with the overrides by name.
  /// @param keep true for an entry to send.
  /// @param over what replaces the stored attributes (zar::Overrides).
  /// @return false when Escape aborted the send, as in S_EntIf(); true otherwise.
  bool S_EntIfp(const std::function<bool(int32_t i)>& keep, const zar::Overrides& over = {});
  /// @}

 private:
  friend class zar::RecordReader;
  friend struct zar::ModelAccess;

  // Model.
  void AddEntNo(int32_t yn, int32_t no);
  void SetEntAttr(TZarEntAttr& att);
  // Fills cc, cn, font and the size and colour of a text from the working attributes:
  // a text kind 1..10 takes size and colour from Mojisyu, any other the free size.
  void SetTextAttr(TZarEntText& t);

  // What the last read passed over; filled by the reader.
  zar::ReadReport r_Report;
  // What interrupts the sends of many entities; the Escape key unless set otherwise.
  std::function<bool()> t_AbortCheck;

  // Writer. The host gives "z" lines to the next entity it reads, so the "z" lines sent
  // just before an entity command that then sends nothing are taken back with it.
  int32_t t_AttrFrom = 0;
  bool t_AttrOpen = false;
  void DropAttrLines();
  // The streamed answer, when StreamTempFile() started one.
  std::unique_ptr<zar::AnswerStream> t_Stream;
  void StreamLine(std::u16string_view s);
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
  // A polyline started with A_PLineStart() is open: A_Line gives its lines w_CrvNo. Apart
  // from w_CrvFl, which a file that ends inside a polyline leaves set.
  bool a_CrvFl = false;

  // Appends an entity of kind K (the kind table).
  template <zar::EntKind K>
  auto& AppendEnt();
  // Appends an entity of kind K with these values when the kind's send rule holds them.
  template <zar::EntKind K, class... V>
  void AddEnt(V... v);
};
