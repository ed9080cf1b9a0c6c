// The first mission cut short for a whole game in a test: a few force
// points for the player at every level and a turn limit of 6, so that the
// computer's force ends it within a few turns.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace short_mission {

constexpr const char* kShippedScenario = "SinglePlayer/Campaign1/Scenario1/scenario1.cfg";

// The shipped scenario text with the shorter game; a change of the shipped
// values fails the test that asks.
inline std::string Shortened(std::string text) {
  const std::size_t points = text.find("Force Points = 40,32,24");
  EXPECT_NE(points, std::string::npos);
  if (points != std::string::npos) text.replace(points, 23, "Force Points = 6,6,6");
  const std::size_t limit = text.find("Turn Limit = 20");
  EXPECT_NE(limit, std::string::npos);
  if (limit != std::string::npos) text.replace(limit, 15, "Turn Limit = 6");
  return text;
}

}  // namespace short_mission
