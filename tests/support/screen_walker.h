// A seeded random walk over the real screens, to find the dead end a
// player would meet before a player does. From the intro screen it takes
// steps among what the screen on show offers (its buttons, the keys its
// accelerators and its buttons' tooltips name, Escape and Return, typing
// into its edit boxes, clicks on the battle's map and panel, frames left to
// pass), through the screen harness as window messages, and so between the
// modes the intro screen leads to. After each step it checks that
//  - no wait screen lasts more than a bound of frames without telling its
//    reason;
//  - from each state of a screen reached (the screen, its mode and the box
//    it shows), the intro screen can be reached again within a few steps of
//    Escape or a visible button (tried out in a child process, see
//    forked_probe.h, so that the walk goes on from where it was);
//  - when a mode has ended, the next mode's first screen answers its own
//    buttons: the walk's next step there is a click on one of them.
// A crash, or a fault the sanitizers find, ends the process: the steps
// walked so far are then printed to the standard error first.
//
// The walk is a function of its seed: the same seed walks the same steps,
// so a finding is replayed by its seed and its step count.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "support/screen_harness.h"

namespace screen_walk {

struct TWalkSettings {
  uint64_t seed = 1;
  int32_t steps = 100;
  // A wait screen may last this many frames before it tells its reason.
  int32_t waitFrames = 2400;
  // The intro screen must be reachable within this many steps.
  int32_t homeSteps = 4;
  // Frames after each step (a player's pace between two inputs).
  int32_t framesPerStep = 2;
  // Each step is printed as it is taken (for a replay).
  bool verbose = false;
  // Tries no way home and no hand-over: the walk alone (a faster soak).
  bool probes = true;
  // The program the walk starts; by default the shipped screens, whose
  // account and settings the seed chooses.
  std::function<testing_screens::HarnessSetup(uint64_t seed)> setup;
};

struct TWalkReport {
  uint64_t seed = 0;
  int32_t stepsTaken = 0;
  // Each step as "n. <input> on <screen>".
  std::vector<std::string> steps;
  // The first fault found; empty when none.
  std::string finding;
  // The step at which it was found (from 1).
  int32_t findingStep = 0;
  // Every screen shown, and every mode entered.
  std::set<std::string> screens;
  std::set<int> modes;
  // Times the program was started afresh after the player quit it.
  int32_t restarts = 0;
  // Ways home tried out, and first screens of a new mode tried.
  int32_t probes = 0;
  int32_t handOvers = 0;

  // The seed, the finding and the steps that led there, with the command
  // that replays them.
  std::string Describe() const;
};

// The harness set-up a seed chooses: the shipped screens and commands, a
// mail server on a loopback port where nobody listens, and by the seed a
// complete account or none, a first run (the language question) or a
// window of 1024 x 768, 800 x 600 or 640 x 480.
testing_screens::HarnessSetup ShippedSetup(uint64_t seed);

TWalkReport Walk(const TWalkSettings& settings);

}  // namespace screen_walk
