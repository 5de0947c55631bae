/*
 * Builds a notice and a yes/no question from CCommonDlg, each run modally over the active window,
 * and plugs them into the engine's folder checks.
 */
#include "wizard/page_dialogs.h"

#include "platform/window_placement.h"
#include "skin/common_dlg.h"

void TellUser(const char* text)
{
    CCommonDlg dialog(text, 0);
    dialog.DoModal(platform::ActiveWindow());
}

int AskUser(const char* text)
{
    CCommonDlg dialog(text, CCommonDlg::kQuestion);
    return static_cast<int>(dialog.DoModal(platform::ActiveWindow()));
}

FolderCheckOps PageFolderOps()
{
    FolderCheckOps ops = EngineFolderOps();
    ops.tell = TellUser;
    ops.ask = AskUser;
    return ops;
}

AskYesNo PageAsk() { return AskUser; }
