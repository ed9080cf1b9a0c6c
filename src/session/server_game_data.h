// Which game data a server game is computed from. A game made from the test
// game data ("testConfig") is computed from that data at every turn: its
// gamestate ends with a mark after everything an older gamestate holds, so
// that older gamestates read as the games of the installation's data they
// are, and a program that knows no mark refuses the gamestate (bytes after
// its end) rather than computing the turn from other data.
#pragma once

#include <cstddef>
#include <string>

class TDataStream;

// Writes the mark; the last thing a test data game's gamestate holds.
void WriteTestGameDataMark(TDataStream& stream);
// Whether the stream's body ends with the mark. The turn learns it before
// it reads the world, whose units take their types from the data.
bool EndsWithTestGameDataMark(const TDataStream& stream);
// How many bytes the mark takes at the body's end.
std::size_t TestGameDataMarkBytes();

// Holds "Configs/Test Drannoc Data.cfg" as the game data. Empty when it now
// stands in; else why it cannot make a game (missing, unreadable, empty, no
// unit type), naming the file, with the installation's data held again.
std::string HoldTestGameData();

// Why the test game data held now is not the data a game was made with
// (`made`, the data text its gamestate carries), naming the file and both
// versions; empty when it is the same text.
std::string ChangedTestGameDataText(const std::string& made);
