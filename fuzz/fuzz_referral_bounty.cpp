// "referral.dat" and "bounty.dat" in the documents folder: one string each,
// written by one run and read by another (or planted by anyone).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/files.h"
#include "fuzz_scratch_folder.h"
#include "fuzz_target.h"
#include "platform/file_system.h"
#include "sim/game_record.h"

namespace fuzz_referral_bounty {

DVX_FUZZ_INITIALIZE(referral_bounty) {
  fuzz::EnterScratchFolder("referral");
  return 0;
}

DVX_FUZZ_TARGET(referral_bounty, data, size) {
  if (!platform::WriteWholeFile(GetReferralFilePath(), data, size)) std::abort();
  if (!platform::WriteWholeFile(GetBountyFilePath(), data, size)) std::abort();
  const std::string referral = ReadReferral();
  const std::string bounty = ReadBounty();
  // Both read the same bytes, so both find the same string (or neither does).
  if (!bounty.empty() && referral != bounty) std::abort();
  if (!bounty.empty() && bounty.size() + 4 > size) std::abort();
  return 0;
}

}  // namespace fuzz_referral_bounty
