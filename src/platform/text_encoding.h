// Conversion between the game's Windows-1252 byte strings and the UTF-8 that
// SDL and the desktop speak. Only the platform layer converts; game code keeps
// Windows-1252 throughout.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The code point of one Windows-1252 byte. The five bytes the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control of the same
// value, so that every byte survives a round trip.
char32_t Windows1252ToCodePoint(uint8_t byte);

// The Windows-1252 byte of a code point; false when the code page has none.
bool CodePointToWindows1252(char32_t codePoint, uint8_t& byte);

std::string Windows1252ToUtf8(std::string_view text);

// Characters without a Windows-1252 byte are dropped, and so are malformed
// UTF-8 sequences (stray continuation bytes, overlong forms, surrogates,
// truncated sequences), byte by byte.
std::string Utf8ToWindows1252(std::string_view text);

// The characters of a typed UTF-8 text as window messages carry them: the
// Windows-1252 byte of each, or for a character the code page lacks its code
// point, always above 0xFF (U+FFFD for a C1 control), so that the game can
// refuse it with a word instead of losing it unseen. Malformed bytes give
// nothing.
std::vector<uint32_t> TypedCharacters(std::string_view text);

// Whether the bytes are well-formed UTF-8 throughout.
bool IsUtf8(std::string_view text);

// The Windows-1252 form of a UTF-8 text when every character has a byte in
// the code page; false (out unchanged) for a malformed text or one with a
// character the code page lacks.
bool Utf8ToWindows1252Whole(std::string_view text, std::string& out);

// A text file's bytes as the game's Windows-1252: a file that is well-formed
// UTF-8 throughout is read as UTF-8 (a byte order mark at its start left
// out, each character the code page lacks made "?" and counted in
// `lacking`); any other file is taken as Windows-1252 already, byte for
// byte. A text of ASCII alone reads the same either way.
std::string TextFileToWindows1252(std::string_view bytes, std::size_t* lacking = nullptr);

// A name from outside (a path, a file name, a game id: bytes in any
// encoding) as a terminal or a log reader shows it: well-formed UTF-8 kept as
// it is; each control character (C0, DEL, U+0080 to U+009F, a raw byte or
// UTF-8) and each character that reorders or breaks a line (the bidi
// controls, U+2028, U+2029) a blank, so that the name cannot steer a
// terminal; each other byte that is no UTF-8 the mark U+FFFD, so that the
// text stays UTF-8. A name of more than `mostShown` characters is cut after
// that many, at a character's end, and told "... (N characters)", N counting
// its characters as shown.
std::string ShownName(std::string_view bytes, std::size_t mostShown = std::string_view::npos);

// A text of the game's own files (Windows-1252: a game id, a race, a
// player's name read from a game file) shown by the same rule as a name from
// outside, in UTF-8.
std::string ShownGameText(std::string_view windows1252, std::size_t mostShown = std::string_view::npos);

// Whether a code point is one that a shown text blanks: a control (C0, DEL,
// C1) or a character that reorders or breaks a line.
bool IsHiddenCharacter(char32_t codePoint);

// One line on its way out of the program (the log, standard output and
// error, the server's status file). The program's texts are Windows-1252
// and the names it quotes are UTF-8 already, so each well-formed UTF-8
// sequence is kept and each other byte is read as its Windows-1252
// character. Every hidden character (IsHiddenCharacter) but a tab becomes a
// blank, a line end inside the text among them: the result is valid UTF-8
// that starts no new line and cannot steer a terminal, whatever a caller
// forgot to quote.
std::string OutgoingLine(std::string_view text);

// Whether a name in the game's Windows-1252 (a player's name, a map's) is
// printable text: no character of it is hidden (IsHiddenCharacter) however it
// is read. Read byte for byte, as the game reads its files, that rules out C0,
// DEL and the five bytes the code page leaves undefined (their code points are
// the C1 controls of the same value). Read as a line on its way out and the
// window read it (OutgoingLine, WindowText), each well-formed UTF-8 sequence is
// its character: the bytes C2 9B (the two letters A-circumflex and a right
// angle quote in Windows-1252) reach a terminal as a CSI, and E2 80 AE as a
// right-to-left override, so a name holding such a sequence is no printable
// text either. The two readings cannot be told apart from the bytes, and a name
// loses little by it; a letter of the code page standing among others, such as
// e-acute (E9) in "Caf\xe9" or o-umlaut (F6) in "K\xf6ln", forms no such
// sequence and is printable.
bool IsPrintableText(std::string_view windows1252);
// Text as above (lines of the program's own text and UTF-8 names) for a
// box of the desktop, which draws UTF-8 and breaks its own lines: the same
// characters, but a tab and a line end kept.
std::string DesktopBoxText(std::string_view text);

// Text as above (lines of the program's own text and UTF-8 names) as the
// window draws it, in Windows-1252: each character the code page has as its
// byte, each other "?", each hidden character but a tab and a line end a
// blank.
std::string WindowText(std::string_view text);

// Appends the UTF-8 form of a code point (no checks beyond the range).
void AppendUtf8(char32_t codePoint, std::string& out);

}  // namespace platform
