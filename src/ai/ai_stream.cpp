/*
 * Guards the reading of the AI's saved lists: the entry size depends on the stream's version, and
 * a count is checked against the bytes left before a loop trusts it.
 */
#include "ai/ai_stream.h"

#include "app/data_stream.h"
#include "app/log.h"

namespace {

// Streams below this put a component count before each point.
constexpr float kCountedPointsBelow = 1.059f;

}  // namespace

std::size_t AIPointBytes(const TDataStream& stream) {
  return stream.GetVersion() < kCountedPointsBelow ? 16 : 12;
}

bool ReadAICount(TDataStream& stream, std::size_t entryBytes, int32_t& count) {
  count = static_cast<int32_t>(stream.ReadInt());
  // Dividing cannot overflow as multiplying could; entryBytes must not be 0.
  if (stream.HasFailed() || count < 0 || static_cast<std::size_t>(count) > stream.Remaining() / entryBytes) {
    stream.SetFailed();
    return false;
  }
  return true;
}

void LogDamagedAIState(const std::string& what) { WriteLog("The AI's " + what + " are damaged; there are none.\n"); }
