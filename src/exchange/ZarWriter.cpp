// The command stream: the output buffer, the writer's reset, the two stand-alone
// commands and the writing of the exchange file.
#include <new>
#include <string>
#include <utility>

#include "exchange/ZarCmdText.h"
#include "exchange/ZarGrowth.h"
#include "exchange/ZarStream.h"
#include <tz37/exchange/ZarGaibu.h>
#include "platform/Files.h"
#include "platform/TextFile.h"
#include <tz37/util/MyFunc.h>

using namespace tz37;

void TJGdata::SendMem(const std::u16string& s) {
  if (t_Stream)
    StreamLine(s);
  else
    SendMem(std::u16string(s));
}

void TJGdata::StreamLine(std::u16string_view s) {
  t_AttrOpen = false;
  ++t_MemN;
  t_Stream->Add(t_MemN - 1, s);
}

void TJGdata::SendMem(std::u16string&& s) {
  if (t_Stream) {
    StreamLine(s);
    return;
  }
  t_AttrOpen = false;
  ++t_MemN;
  // The visible length grows in whole blocks of lines. The capacity is set for the model
  // at the first line (a stream holds about one line and a quarter per entity), so that
  // a long stream is not copied as it grows; beyond that it grows geometrically.
  if (t_MemN % zar::kGrowthBlock == 1) {
    if (t_MemN == 1) ReserveMem();
    t_Mem.resize(static_cast<size_t>(t_MemN) + zar::kGrowthBlock - 1);
  }
  t_Mem[static_cast<size_t>(t_MemN) - 1] = std::move(s);
}

void TJGdata::ReserveMem() {
  const size_t entities = EntN > 0 ? static_cast<size_t>(EntN) : 0;
  const size_t want = zar::WholeBlocks(entities + entities / 2) + zar::kGrowthBlock;
  try {
    if (t_Mem.capacity() < want) t_Mem.reserve(want);
  } catch (const std::bad_alloc&) {
    // Only room ahead of need; the buffer can still grow block by block.
  }
}

void TJGdata::DropAttrLines() {
  if (t_AttrOpen) {
    if (t_Stream)
      t_Stream->TakeBackFrom(t_AttrFrom);
    else
      for (int32_t i = t_AttrFrom; i < t_MemN; ++i) t_Mem[static_cast<size_t>(i)].clear();
    t_MemN = t_AttrFrom;
  }
  t_AttrOpen = false;
}

void TJGdata::S_Init() {
  w_FlgLGrp = w_FlgLay = w_FlgCol = w_FlgLtp = w_FlgWid = true;
  w_FlgMjs = w_FlgMbs = w_FlgFont = w_FlgPCol = w_FlgSCol = true;
  w_LGrp = 0;
  w_Lay = 0;
  w_Col = 1;
  w_Ltp = 1;
  w_Wid = 0;
  w_Mjs = 1;
  w_MjsW = w_MjsH = 2.0;
  w_MjsD = 0.0;
  w_MjsC = 1;
  w_Mbs = 0;
  // "<", full-width M and S, a space, four katakana, ">".
  w_Font = u"<ＭＳ ゴシック>";
  w_PtCol = 1;
  w_SlCol = 0;
}

void TJGdata::S_Comment(const std::u16string& s) {
  std::u16string line;
  line.reserve(2 + s.size());
  line += u"h#";
  zar::AppendFreeText(line, s);
  SendMem(std::move(line));
}

void TJGdata::S_Area() {
  std::u16string& line = zar::NewLine(u"hn ");
  if (!zar::AppendFields(line, AreaX1, AreaY1, AreaX2, AreaY2)) return;
  SendMem(line);
}

// The host must never read a half-written stream: the lines are encoded into a file
// beside the exchange file, a piece at a time so that the encoded stream is never held
// beside t_Mem, and moved over the exchange file only once they are all on disk. Whatever
// goes wrong, a file of that name that the save could have replaced is then deleted, so the
// host finds no stale records; anything else there (a read-only file, a folder, a link, a
// device) is no file of ours to delete and stays.
bool TJGdata::SaveTempFile(const std::u16string& fn) {
  if (t_Stream) {
    const std::unique_ptr<zar::AnswerStream> stream = std::move(t_Stream);
    const bool empty = t_MemN <= 0;
    t_MemN = 0;
    t_AttrOpen = false;
    try {
      // "a", "./a" and "/dir/a" are one file: the stream goes where it was begun for.
      if (platform::SameSaveTarget(stream->Path(), fn) && stream->Commit(empty)) return true;
    } catch (...) {
      // The stream's destructor removes its temporary file when the commit did not.
    }
  } else {
    try {
      static const std::u16string kQuit = u"hq";
      const bool written =
          t_MemN <= 0
              ? platform::WriteLines(fn, &kQuit, 1, MojiCode)
              : platform::WriteLines(fn, t_Mem.data(), static_cast<size_t>(t_MemN), MojiCode);
      if (written) return true;
    } catch (...) {
      // bad_alloc while encoding included: treated as a failed write.
    }
  }
  platform::RemoveAfterFailedSave(fn);
  return false;
}

// The answer goes to the file as it is made: a large drawing's lines are never held.
bool TJGdata::StreamTempFile(const std::u16string& fn) {
  if (t_Stream) return false;
  try {
    auto stream = std::make_unique<zar::AnswerStream>();
    if (!stream->Begin(fn, MojiCode)) return false;
    for (int32_t i = 0; i < t_MemN; ++i)
      stream->Add(i, t_Mem[static_cast<size_t>(i)]);
    t_Stream = std::move(stream);
  } catch (...) {
    return false;
  }
  std::vector<std::u16string>().swap(t_Mem);
  return true;
}
