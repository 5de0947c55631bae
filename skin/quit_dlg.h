// The cancel confirmation asked before the wizard closes: 继续安装 (continue) returns IDOK;
// 取消安装 (quit) sends the cancel report and returns IDCANCEL. Run modally.
#pragma once

#include "platform/dialog_impl.h"
#include "skin/dialog_background.h"
#include "skin/png_button.h"

class CQuitDlg : public CDialogImpl<CQuitDlg> {
public:
    enum { IDD = 100 };

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

private:
    void Initialise();

    DialogBackground background_;
    CPngButton button1_; // continue
    CPngButton button2_; // quit
};
