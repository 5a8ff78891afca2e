// Writes the benchmark drawing: hostgen ENTITIES FILE (for example 1000000 and a ".zar"
// file in a scratch folder). The same arguments give the same bytes on every machine.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "HostDrawing.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: hostgen ENTITIES FILE\n");
    return 2;
  }
  const int entities = std::atoi(argv[1]);
  const std::string bytes = tzbench::HostDrawing().Make(entities);
  std::FILE* f = std::fopen(argv[2], "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
    std::perror(argv[2]);
    return 1;
  }
  std::printf("%d entities, %zu bytes, %.1f bytes per entity\n", entities, bytes.size(),
              static_cast<double>(bytes.size()) / entities);
  return 0;
}
