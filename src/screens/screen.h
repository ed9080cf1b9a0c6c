// The base of every screen: a node that fills itself from the section of
// "Configs\Interface.cfg" that bears the screen's name, with commands bound
// to itself and to the session shown, and that polls the keyboard
// accelerators of that section after its widgets have had the keys.
// Screens are made and destroyed only by the screen manager.
#pragma once

#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/vector3.h"
#include "ui/interface_loader.h"
#include "ui/widget.h"

class TCommandInterpreter;
class TKeyboardAccelerator;

class TScreen : public TNode, public TAcceleratorOwner {
 public:
  static constexpr std::string_view kTypeName = "TScreen";

  // A plain screen of the section; an empty name gives a screen without
  // widgets.
  explicit TScreen(const std::string& screenName);
  ~TScreen() override;

  // The class of the screen: commands bound to one class of screen test it
  // before they bind, since a command line may stand in any section.
  virtual std::string_view GetTypeName() const { return kTypeName; }
  // Called once, right after the screen manager has put the screen on show.
  virtual void OnShown() {}
  // Whether the screen has anything to show yet: a frame is not drawn while
  // it has not, and the last one drawn stays up.
  virtual bool IsReadyToDraw() const { return true; }
  // The system clock's time (seconds) after `now` at which what the screen
  // shows next changes by the clock alone (an animated marker's next
  // picture); infinity when nothing of it does.
  virtual double NextStepTime(double /*now*/) const { return std::numeric_limits<double>::infinity(); }

  // Loads the section into this screen with the interpreter making the
  // commands, then lays the screen out.
  void Populate(const std::string& sectionName, TCommandInterpreter& interpreter);
  void AddAccelerator(std::unique_ptr<TKeyboardAccelerator> accelerator) override;
  void ClearAccelerators();
  // The key names of the accelerators, in the order of their lines.
  std::vector<std::string> GetAcceleratorKeys() const;

  // The widgets' key handling, then every accelerator in the order of its
  // line.
  void HandleKeys() override;
  // The names of every key the screen answers: its accelerators' keys, then
  // those its own code reads (OwnKeys), each once.
  std::vector<std::string> TakenKeys() const;

  // Unknown names change nothing and answer (0, 0, 0) and false.
  void SetElementActive(const std::string& elementName, bool active);
  TVector3 GetElementExtent(const std::string& elementName);
  // The label of a button as a sentence names it: the centred text whose
  // middle stands on the button's picture, its blanks single; empty for
  // none.
  std::string GetElementLabel(const std::string& elementName);
  bool IsElementOn(const std::string& elementName);
  // The key of the accelerator that presses the button of that name, as the
  // key map names it; empty for none.
  std::string GetElementKey(const std::string& elementName) const;

  // Both the clearing of each frame and the drawing of the battle's layers:
  // off for the plain screens, on for the screens that show the map.
  static void SetMapViewDrawing(bool enabled);

  const std::string& GetScreenName() const { return screenName_; }

 protected:
  // For screens of their own class: the commands bind to the screen as the
  // class it is, which it is only once its own constructor runs, so that
  // constructor ends with LoadOwnSection.
  enum TLoadLater { kLoadLater };
  TScreen(const std::string& screenName, TLoadLater);
  // Builds the section of the screen's name with the game's commands bound
  // to this screen and to the session shown.
  void LoadOwnSection();
  // The keys a screen reads itself, besides its accelerators.
  virtual std::vector<std::string> OwnKeys() const { return {}; }

 private:
  std::vector<std::unique_ptr<TKeyboardAccelerator>> accelerators_;
  std::string screenName_;
};
