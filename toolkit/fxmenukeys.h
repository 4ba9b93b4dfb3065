// Key symbols the popups, menu entries and menu buttons read beyond the containers' ones
// (FXComposite.h). Kept in their own namespace so that they never clash with another control's.
#pragma once

#include "toolkit/FXComposite.h"

namespace fxmenukeys {
constexpr FXuint Escape = 0xFF1B;
constexpr FXuint Cancel = 0xFF69;
constexpr FXuint Alt_L = 0xFFE9;
constexpr FXuint Alt_R = 0xFFEA;
constexpr FXuint space = 0x20;
constexpr FXuint KP_Space = 0xFF80;
// The bit of a key code that the accelerator lookup must not see.
constexpr FXuint codeHighBit = 0x80000000u;

inline FXbool isUp(FXint code) { return FXuint(code) == KEY_Up || FXuint(code) == KEY_KP_Up; }
inline FXbool isDown(FXint code) { return FXuint(code) == KEY_Down || FXuint(code) == KEY_KP_Down; }
inline FXbool isLeft(FXint code) { return FXuint(code) == KEY_Left || FXuint(code) == KEY_KP_Left; }
inline FXbool isRight(FXint code) { return FXuint(code) == KEY_Right || FXuint(code) == KEY_KP_Right; }
inline FXbool isReturn(FXint code) { return FXuint(code) == KEY_Return || FXuint(code) == KEY_KP_Enter; }
} // namespace fxmenukeys
