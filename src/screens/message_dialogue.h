// The modal message box any code can put over the current screen: a framed
// text with one "OK" button that closes it at the next frame; and the
// question, a framed text with a button per answer.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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

// Escape answers a dialogue as its Cancel (or last) button does, in every
// dialogue of the screens.
bool IsCancelKeyReleased();

// The element name of a question's answer button (from 0): "Choice1" ...
std::string ChoiceButtonName(std::size_t choice);

// A question's node, named like the message dialogue so that it blocks
// switches as the message does: the frame, the text and a button with its
// label per answer, top to bottom; a button tells answer its place.
std::unique_ptr<TNode> BuildChoiceDialogue(const std::string& text, const std::vector<std::string>& labels,
                                           const std::function<void(std::size_t)>& answer);
