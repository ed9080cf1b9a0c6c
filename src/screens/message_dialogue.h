// The modal message box any code can put over the current screen: a framed
// text with one "OK" button that closes it at the next frame.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "ui/screen_position.h"

class TNode;

// Box, box extent, text, text extent, button and label.
using TDialoguePositions = std::array<TScreenPosition, 6>;

// The dialogue's node, named "messageDialogueID": the frame, the text, the
// "Dialogue" button running the close command and the "OK" label.
std::unique_ptr<TNode> BuildMessageDialogue(const std::string& text, const TDialoguePositions& positions);

// Six (x, y) pairs, each centred on both axes.
TDialoguePositions CentredDialoguePositions(const std::array<float, 12>& coordinates);

// Shows the text of the "Interface" language section (created on first use
// of the language table) in the dialogue of the screen manager.
void ShowInterfaceMessage(const std::string& textReference, const TDialoguePositions& positions);
