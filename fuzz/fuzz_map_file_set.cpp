// The list a designer save leaves beside its map ("<map>.saving") may be
// found cut short or crafted: finishing the save from it touches no file
// but the map's own, and leaves neither the list nor a part behind.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_check.h"
#include "fuzz_scratch_folder.h"
#include "fuzz_target.h"
#include "session/map_file_set.h"

namespace fuzz_map_file_set {

namespace {

bool Exists(const char* path) {
  struct stat info {};
  return stat(path, &info) == 0;
}

void Write(const char* path, const uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(path, "wb");
  Check(file != nullptr);
  if (size > 0) Check(std::fwrite(data, 1, size, file) == size);
  std::fclose(file);
}

}  // namespace

DVX_FUZZ_INITIALIZE(map_file_set) {
  fuzz::EnterScratchFolder("map_file_set");
  Check(mkdir("Map", 0700) == 0);
  return 0;
}

// The input is the list; the map's files and a part of each stand beside it,
// and a file of another map that must stay.
DVX_FUZZ_TARGET(map_file_set, data, size) {
  Write("Map/x.saving", data, size);
  const uint8_t byte = 1;
  for (const char* name : {"Map/x.map", "Map/x.ara", "Map/x.nde", "Map/x.map.part", "Map/x.ara.part",
                           "Map/x.vsn.part.tmp1.1", "Map/y.map", "Map/y.map.part"}) {
    Write(name, &byte, 1);
  }
  TMapFileSet::Recover("Map\\x");
  Check(!Exists("Map/x.saving"));
  for (const char* part : {"Map/x.map.part", "Map/x.ara.part", "Map/x.vsn.part.tmp1.1"}) Check(!Exists(part));
  Check(Exists("Map/y.map") && Exists("Map/y.map.part"));
  for (const char* name : {"Map/x.map", "Map/x.ara", "Map/x.nde", "Map/y.map", "Map/y.map.part", "Map/x.pts",
                           "Map/x.vsn"}) {
    std::remove(name);
  }
  return 0;
}

}  // namespace fuzz_map_file_set
