// Wizard mode: the main thread made ready for windows, the one-wizard-at-a-time guard, the start
// report, and the welcome page with the message loop it lives in.
#pragma once

#include <windows.h>

inline constexpr char kWizardMutexName[] = "OnlyOneQDV";
inline constexpr char kAlreadyRunningText[] = "莫瓦安装程序已经在运行\n只能运行一个";
inline constexpr char kDamagedCopyText[] = "安装包已损坏\n请重新下载安装包";

// kExitStatusDamagedCopy after the notice of a damaged copy, 0 after a second instance or a
// welcome page that could not be made, else the loop's result. The pages normally end the
// process themselves before this returns.
int RunWizard(HINSTANCE instance, int showCommand);
