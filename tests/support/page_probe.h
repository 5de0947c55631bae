// Reading back what a wizard page did: its opacity, and a message it posted to itself.
#pragma once

#include <windows.h>

#include <optional>

// The alpha of a layered window, or nothing when it has none yet.
std::optional<int> AlphaOf(HWND window);
// Removes the first queued message of that kind for window; nothing when none is waiting.
std::optional<MSG> TakePosted(HWND window, UINT message);
// Sends a tick of timer id to window, as the system's timer would.
void Tick(HWND window, UINT_PTR id);
