// Bounded text operations on the setup's 260-byte path buffers. A text that would not fit is
// refused as a whole: a path cut short can name another file or a parent folder.
#pragma once

#include "engine/install_state.h"

#include <cstddef>

// out := a + b. False (and out untouched) when the result needs more than 259 characters.
bool JoinPath(char (&out)[kPathBufferSize], const char* a, const char* b);
// out := a + b + c, with the same rule.
bool JoinPath(char (&out)[kPathBufferSize], const char* a, const char* b, const char* c);
// out := text, zero-filled behind it; false (out untouched) when it needs more than 259 characters.
bool CopyPath(char (&out)[kPathBufferSize], const char* text);
