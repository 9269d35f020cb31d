// The height of the text on the program's fixed-size forms and in the terminal, in pixels: the
// forms are laid out for it whatever the screen's resolution.
#pragma once

inline constexpr int kTextPixels = 13;
