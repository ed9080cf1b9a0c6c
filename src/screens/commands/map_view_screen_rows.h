// The command table's rows whose targets are the map-view screens: the
// camera's scroll and zoom on every screen that shows the map, the race
// choice of the Choose Race screen and the map designer's placement tile.
#pragma once

#include "screens/commands/command_rows.h"

// "Scroll" (a direction word), "ZoomIn", "ZoomOut", "StandardZoom" and
// "ChooseRace" (a race code).
void AddMapViewScreenRows(TCommandRows& rows);
// "GetPosition", "SelectedTile" (a palette place), "SetPlacementTile" (a
// palette place), "SetPlacementType" and "GetPlacementType" (a terrain type
// word).
void AddMapDesignerScreenRows(TCommandRows& rows);
