// Tinting a game object's visual for the game screen's highlights (vision
// checking, the shot preview) and giving it back its own look.
#pragma once

class TColour;
class TGameObject;

// The object's visual in the colour, or, without one, in its own look
// again: units and ammo dumps in the colour of their race. Nothing for a
// null object or one without a visual.
void HighlightObject(TGameObject* object, const TColour* colour, float amount);
