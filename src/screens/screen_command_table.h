// The table of built-in command names that the screens' interpreters know.
#pragma once

class TCommandTable;

const TCommandTable& ScreenCommandTable();
