// How the computer sides play: they press keys and click the mouse through
// the same key map and mouse that the window's messages feed, so that the
// screens cannot tell them from a person, and they draw their chances from
// the game's one random source, in a fixed order, so that a game replays.
#pragma once

#include <cstdint>

#include "app/vector3.h"

// Key down, then key up, of one virtual key code: the screens see one press.
void PressKey(int32_t virtualKey);
// 'l': the left button down, then up; any other value the right button.
void ClickMouse(char button);
// Uniform in [0, n].
int32_t RandomInt(int32_t n);
// Uniform in [0, f).
float RandomFloat(float f);

// The map view's camera centred on the point; nothing without a map view.
void CentreViewOn(const TVector3& point);
// Puts the mouse where the ground under the view's centre lies on the
// screen at the view's zoom.
void MoveMouseToViewCentre();
// One frame of the screen on show (its per-frame step), so that what it
// shows follows the keys and the mouse given since; nothing before the
// first screen.
void RunScreenFrame();
