#pragma once
// Code page 437 as Unicode, with the PC glyphs of the control bytes, so that every byte of the
// screen has a visible character.
#include <string>

// The UTF-8 form of the glyph of CP437 byte `byte`.
std::string cp437toutf8(unsigned char byte);
