// The files of one designed map are saved as one set: a save cut short
// leaves the old set or the new one, never a mix of both.
//
// Each new file is written under its name + ".part"; once every part is
// complete, a list of the set ("<map>.saving": the files that take their
// names and the emptied files that go) is written, and is the set's commit
// mark. Then the parts take their names, the emptied files are removed and
// the list goes. Whoever next opens or saves the map finishes a set whose
// list stands, or clears the parts of a set that never reached it.
#pragma once

#include <string>
#include <vector>

class TMapFileSet {
 public:
  // The map's path without an extension ("Map\Name").
  explicit TMapFileSet(std::string mapBase);
  ~TMapFileSet();
  TMapFileSet(const TMapFileSet&) = delete;
  TMapFileSet& operator=(const TMapFileSet&) = delete;

  // The path to write the map's file of that extension (".ara") under.
  std::string Stage(const std::string& extension);
  // The map's file of that extension goes when the set is committed.
  void Remove(const std::string& extension);
  // Gives every part its name and removes the emptied files. False, with
  // the reasons in `problems`, when the list could not be written (the old
  // set stands) or a file of the set could not take its name or go.
  bool Commit(std::vector<std::string>& problems);
  // Removes the parts written so far: the old set stands.
  void Discard();

  // Sets right what a save cut short left beside the map (see above).
  static void Recover(const std::string& mapBase);

 private:
  std::string base_;
  std::vector<std::string> staged_;
  std::vector<std::string> removed_;
};
