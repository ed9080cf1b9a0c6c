// The command table's rows whose targets are the map-view screens: the
// camera's scroll and zoom on every screen that shows the map, and the race
// choice of the Choose Race screen.
#pragma once

#include "screens/commands/command_rows.h"

// "Scroll" (a direction word), "ZoomIn", "ZoomOut", "StandardZoom" and
// "ChooseRace" (a race code).
void AddMapViewScreenRows(TCommandRows& rows);
