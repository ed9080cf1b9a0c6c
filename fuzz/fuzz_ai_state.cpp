// The computer opponent's state comes back from the mission data of a saved
// single-player battle: its sighting memory, patrol routes and unit records
// must survive any bytes. A part that loads must save and load again to the
// same thing; a part that is refused leaves nothing half read.
//
// Input: one byte choosing the stream version, one byte choosing the part
// (the memory, a route, a record, the list of records, the list of routes),
// then the body.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "ai/ai_unit_record.h"
#include "ai/patrol_route.h"
#include "ai/sighting_memory.h"
#include "app/data_stream.h"
#include "fuzz_target.h"

namespace fuzz_ai_state {

namespace {

// Versions on both sides of every threshold of these forms.
const char* const kVersionTags[] = {"Vorhelm-1-05", "Vorhelm-1-059", "Vorhelm-2-249", "Vorhelm-2-25"};

void CheckMemory(TDataStream& stream) {
  TSightingMemory memory;
  if (!memory.Read(stream)) {
    if (memory.Count() != 0) std::abort();
    return;
  }
  // Every record a plan can name is found again by that name.
  for (int32_t i = 0; i < memory.Count(); ++i) {
    const int32_t key = memory.At(i)->TargetKey();
    const TSightingRecord* found = memory.FindByTargetKey(key);
    if (key != -1 && (found == nullptr || found->TargetKey() != key)) std::abort();
  }
  TDataStream copy(stream.GetVersionTag());
  memory.Write(copy);
  copy.Rewind();
  TSightingMemory again;
  if (!again.Read(copy) || again.Count() != memory.Count()) std::abort();
}

void CheckRoute(TDataStream& stream) {
  const std::unique_ptr<TPatrolRoute> route = TPatrolRoute::Read(stream);
  if (route == nullptr) return;
  for (const int32_t member : route->Members()) {
    if (route->PointCount() > 0 && !route->GetCurrentPoint(member)) std::abort();
    route->Advance(member);
  }
  TDataStream copy(stream.GetVersionTag());
  route->Save(copy);
  copy.Rewind();
  const std::unique_ptr<TPatrolRoute> again = TPatrolRoute::Read(copy);
  if (again == nullptr || again->Members() != route->Members()) std::abort();
}

void CheckUnitRecord(TDataStream& stream) {
  const TAIUnitRecord record(stream);
  if (stream.HasFailed()) return;
  TDataStream copy(stream.GetVersionTag());
  record.Write(copy);
  copy.Rewind();
  const TAIUnitRecord again(copy);
  if (copy.HasFailed() || again.Name() != record.Name() || again.State() != record.State()) std::abort();
}

// A list that loads keeps every entry and saves to the same bytes; one
// that is refused is empty.
template <class TList, class TReader, class TWriter>
void CheckList(TDataStream& stream, TReader read, TWriter write) {
  TList list;
  if (!read(stream, list)) {
    if (!list.empty()) std::abort();
    return;
  }
  TDataStream copy(stream.GetVersionTag());
  write(copy, list);
  copy.Rewind();
  TList again;
  if (!read(copy, again) || again.size() != list.size()) std::abort();
  TDataStream second(stream.GetVersionTag());
  write(second, again);
  if (second.Body() != copy.Body()) std::abort();
}

}  // namespace

DVX_FUZZ_TARGET(ai_state, data, size) {
  if (size < 2) return 0;
  TDataStream stream(kVersionTags[data[0] % (sizeof kVersionTags / sizeof kVersionTags[0])]);
  stream.Body().assign(data + 2, data + size);
  switch (data[1] % 5) {
    case 0:
      CheckMemory(stream);
      break;
    case 1:
      CheckRoute(stream);
      break;
    case 2:
      CheckUnitRecord(stream);
      break;
    case 3:
      CheckList<TAIUnitRecordList>(stream, ReadAIUnitRecords, WriteAIUnitRecords);
      break;
    default:
      CheckList<TPatrolRouteList>(stream, ReadPatrolRoutes, WritePatrolRoutes);
      break;
  }
  return 0;
}

}  // namespace fuzz_ai_state
