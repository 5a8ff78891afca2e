// Files: the existence test and deletion, on the platform layer.
#include <string>

#include <tz37/util/MyFunc.h>

#include "platform/Files.h"

namespace tz37 {

bool FileExist(const std::u16string& fn) {
  if (fn.empty()) return false;
  return platform::IsRegularFile(fn);
}

bool FileDelete(const std::u16string& fn) {
  if (fn.empty()) return false;
  return platform::RemoveFile(fn);
}

}  // namespace tz37
