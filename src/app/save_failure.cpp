#include "app/save_failure.h"

#include <cerrno>

#include "platform/file_system.h"

bool LastSaveFoundNoRoom() { return platform::IsNoRoomError(platform::LastWriteError()); }

std::string LastSaveNoRoomReason() {
  const int error = platform::LastWriteError();
  if (!platform::IsNoRoomError(error)) return std::string();
  // The run's file size limit stops writes as a full disk does.
  if (error == EFBIG) return ": the disk is full (the file size limit of this run was reached)";
  if (error == EDQUOT) return ": the disk is full (the disk quota is used up)";
  return ": the disk is full";
}
