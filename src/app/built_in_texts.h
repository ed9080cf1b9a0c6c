// The shipped English language files, built into the program: the last
// stand-in when a language file and every other language's copy of it are
// gone, so that the screens still read.
#pragma once

#include <string_view>

// The whole text of "<section>_ENG.cfg" as shipped; empty for a section the
// game does not ship.
std::string_view BuiltInEnglishText(std::string_view section);
