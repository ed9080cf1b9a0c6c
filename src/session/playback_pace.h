// How far a turn's playback moves on in one frame: by the real time since
// the frame before, so that a turn takes the same seconds to watch on a
// display that draws 10 frames a second as on one that draws 60. A frame
// that comes late (a stall of the machine, a window being dragged) moves it
// on by no more than kLongestStep, so that the playback picks up where it
// stood instead of jumping over what happened meanwhile.
#pragma once

class TPlaybackPace {
 public:
  // Long enough for a display as slow as 4 frames a second to keep real
  // time; a longer gap is a stall.
  static constexpr double kLongestStep = 0.25;

  // The seconds since the last call, at most kLongestStep; the first call
  // has no frame before it and gives 0.
  float NextStep();
  // The next step is measured from now (the time spent setting up a turn
  // is not the playback's).
  void Restart();

 private:
  double last_ = 0.0;
  bool started_ = false;
};
