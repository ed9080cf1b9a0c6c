// The ways out of the screens before a battle begins and of the screens
// between two seats, each of which asks first: the race choice and the
// deployment lead back where the road to them started, and a game already
// written stays to be continued. The map designer's form asks before a name
// typed into it is lost.
#pragma once

#include <functional>
#include <string>

// The text of the "Interface" language section (made on first use).
std::string InterfaceQuestion(const char* reference);

// The reference of the question before leaving the battle: in a game by
// e-mail it tells which orders are kept (those written, mailed or not),
// elsewhere that the orders not sent are lost.
const char* BattleLeaveQuestion();

// The question over the race choice or the deployment screen: in a lesson
// the tutorial's own; in a hot-seat game back to the set-up (the game stays
// in its folder for Hot Seat to offer); in a mission back to the campaign
// menu; elsewhere as the battle's menu leaves. Nothing while a question is
// on show.
void AskToLeaveBeforeBattle();

// Escape on the map designer's form: back to the main menu at once while
// the form holds no name, else after asking. Nothing while a question is on
// show.
void AskToLeaveDesignerForm();

// The question over the screens that hand a hot-seat game from one seat to
// the other: the game is left (it stays in its folder, as its turns were
// sent, for Hot Seat to continue) or the players stay. Nothing while a
// question is on show.
void AskToLeaveHandOver();

// The player closes the window (its close button): where that would throw
// away what he gave, the question that leaving asks there is put, its
// leaving answers running `close` rather than going back to a menu, and
// true is returned; the same question already up stays, and true is
// returned too. Over another message or question the close waits for its
// answer, then asks (or closes, with nothing left to lose), and true is
// returned.
// So it asks on the deployment with units placed, on the battle screen and
// the orders' send screen with orders not sent, in a lesson, and in the
// map designer with unsaved changes. False where nothing would be lost.
bool AskBeforeClosing(const std::function<void()>& close);
