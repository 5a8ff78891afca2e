#pragma once
// The model behind a tz37_model handle, shared by the files of the C interface.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <tz37/exchange/ZarAnswer.h>
#include <tz37/exchange/ZarGaibu.h>

struct tz37_model {
  std::unique_ptr<TJGdata> jg = std::make_unique<TJGdata>();
  std::string error;  // the last failure's message
  std::string out;    // the last string handed out
  // The findings of the last tz37_check(), and the two strings of the last tz37_finding().
  std::vector<zar::Finding> findings;
  std::string findingText, findingMessage;
  std::string svg;  // the last tz37_to_svg()
};
