// The files a game played on this machine leaves in its game folder
// ("Games\00000001" of the working folder for a hot-seat game,
// "Tutorial\00000001" for a lesson), read back for comparison.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "app/data_stream.h"

namespace local_game {

constexpr const char* kGameFolder = "Games/00000001";
constexpr const char* kLessonFolder = "Tutorial/00000001";

// Every file under the game folder by its relative path, with its bytes.
using TFolderFiles = std::map<std::string, std::string>;

inline TFolderFiles ReadGameFolder(const std::string& folder = kGameFolder) {
  namespace fs = std::filesystem;
  TFolderFiles files;
  if (!fs::exists(folder)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files[fs::relative(entry.path(), folder).string()] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

// The bytes of a stored orders file as the program reads them (turn 1 is
// the deployment); empty when there is none.
inline std::string OrdersBody(int32_t player, int32_t turn, const std::string& folder = kGameFolder) {
  TDataStream stream;
  const std::string path = folder + "/Orders/orders" + std::to_string(player) +
                           "_G00000001_T" + std::to_string(turn) + ".dvx";
  if (!stream.LoadFromFile(path)) return std::string();
  return std::string(stream.Body().begin(), stream.Body().end());
}

}  // namespace local_game
