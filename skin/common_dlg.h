// The skinned message box: a notice with one OK button (确定), or for kind 4 a yes/no
// question (是 / 否). Run modally; the text is ANSI, its lines separated by '\n'.
#pragma once

#include "platform/dialog_impl.h"
#include "skin/dialog_background.h"
#include "skin/png_button.h"

#include <string>

class CCommonDlg : public CDialogImpl<CCommonDlg> {
public:
    enum { IDD = 132 };
    static constexpr int kQuestion = 4;

    // DoModal(owner) returns IDYES for the first button and IDNO for the second; a notice
    // returns IDYES however it ends.
    CCommonDlg(const char* text, int kind);

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

private:
    void Initialise();

    DialogBackground background_;
    UniqueFont textFont_;
    HWND textControl_ = nullptr;
    CPngButton button1_;
    CPngButton button2_; // questions only
    std::string text_;
    int kind_;
};
