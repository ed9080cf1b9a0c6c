// The box over the screen as the screen holds it, for tests that check a
// box stands whole on the screen: its frame's corners, the text it was
// given to draw and where its button stands.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/vector3.h"
#include "screens/screen_manager.h"
#include "support/screen_harness.h"
#include "ui/box_text.h"
#include "ui/dialogue_panel.h"
#include "ui/widget.h"

namespace testing_screens {

struct TShownBox {
  bool shown = false;
  TVector3 topLeft;
  TVector3 bottomRight;
  std::string text;
  TVector3 button;
};

// The box of the screen's dialogue, with the button of that name.
inline TShownBox ShownBox(ScreenHarness& harness, const std::string& buttonName) {
  TShownBox box;
  const auto* dialogue = dynamic_cast<const TNode*>(harness.Screen().FindByName(TScreenManager::kDialogueName));
  if (dialogue == nullptr) return box;
  for (std::size_t i = 0; i < dialogue->ChildCount(); ++i) {
    TWidget* child = dialogue->ChildAt(i);
    if (const auto* frame = dynamic_cast<const TDialoguePanel*>(child)) {
      box.shown = true;
      box.topLeft = frame->ScreenPosition();
      box.bottomRight = frame->GetBottomRight();
    } else if (const auto* text = dynamic_cast<const TBoxText*>(child)) {
      box.text = text->GetText();
    } else if (child->GetName() == buttonName) {
      box.button = child->ScreenPosition();
    }
  }
  return box;
}

// Whether the box's text ends with the "..." of a text cut to fit.
inline bool EndsCut(const TShownBox& box) {
  return box.text.size() >= 3 && box.text.compare(box.text.size() - 3, 3, "...") == 0;
}

// The frame whole on a screen of the size, its button within it a button's
// height above its bottom.
inline void ExpectOnTheScreen(const TShownBox& box, int32_t width, int32_t height) {
  EXPECT_GE(box.topLeft.x, 0.0f);
  EXPECT_GE(box.topLeft.y, 0.0f);
  EXPECT_LE(box.bottomRight.x, static_cast<float>(width));
  EXPECT_LE(box.bottomRight.y, static_cast<float>(height));
  EXPECT_GE(box.button.y, box.topLeft.y);
  EXPECT_LE(box.button.y + 30.0f, box.bottomRight.y);
}

}  // namespace testing_screens
