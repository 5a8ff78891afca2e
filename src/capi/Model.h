#pragma once
// The model behind a tz37_model handle, shared by the files of the C interface.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <tz37/exchange/ZarAnswer.h>
#include <tz37/exchange/ZarGaibu.h>
#include <tz37/exchange/ZarReadReport.h>
#include <tz37/tz37.h>

struct tz37_model {
  std::unique_ptr<TJGdata> jg = std::make_unique<TJGdata>();
  std::string error;  // the last failure's message
  std::string out;    // the last string handed out
  // The findings of the last tz37_check(), and the two strings of the last tz37_finding().
  std::vector<zar::Finding> findings;
  std::string findingText, findingMessage;
  std::string svg;  // the last tz37_to_svg()
  // The output holds a replacement ("hd" and the kept entities): a second one would send
  // every entity twice.
  bool replaced = false;
  // The caller's abort check; none on a new model.
  tz37_abort_fn abort = nullptr;
  void* abortUser = nullptr;
  // What the last read passed over, kept when a refused file empties the model.
  zar::ReadReport report;
};
