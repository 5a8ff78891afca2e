// Writes a drawing as the host writes it: hostgen ENTITIES FILE [ansi] [noblocks] (for
// example 1000000 and a ".zar" file in a scratch folder). UTF-8 with a byte-order mark, or
// with "ansi" the same drawing in code page 932 without one, as the host writes it unless
// told otherwise; with "noblocks" a line stands in place of every block insertion. The same
// arguments give the same bytes on every machine.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "HostDrawing.h"
#include "platform/Encoding.h"

int main(int argc, char** argv) {
  bool ansi = false, blocks = true, usage = argc < 3;
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "ansi") == 0)
      ansi = true;
    else if (std::strcmp(argv[i], "noblocks") == 0)
      blocks = false;
    else
      usage = true;
  }
  if (usage) {
    std::fprintf(stderr, "usage: hostgen ENTITIES FILE [ansi] [noblocks]\n");
    return 2;
  }
  const int entities = std::atoi(argv[1]);
  std::string bytes = tzbench::HostDrawing(0x7A3337, blocks).Make(entities);
  if (ansi) {
    std::u16string text;
    platform::DecodeUtf8(std::string_view(bytes).substr(3), text);
    bytes.clear();
    platform::EncodeCp932(text, bytes);
  }
  std::FILE* f = std::fopen(argv[2], "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
    std::perror(argv[2]);
    return 1;
  }
  std::printf("%d entities, %zu bytes, %.1f bytes per entity\n", entities, bytes.size(),
              static_cast<double>(bytes.size()) / entities);
  return 0;
}
