// The completion notice: a small topmost panel (image 225, 306 x 93, bevelled corners) that fades
// in to 60 % opacity, pauses, fades out, then starts the installed client, runs its icon
// animation and ends the setup with exit code 0. Nothing on it can be clicked, dragged or closed.
#pragma once

#include "platform/dialog_impl.h"
#include "platform/surface.h"
#include "wizard/page_frame.h"

class CFinishDlg : public CDialogImpl<CFinishDlg> {
public:
    enum { IDD = 224 };

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

private:
    void Initialise();
    void PreparePicture();
    void Close();

    PageFrame frame_{WizardPage::CFinishDlg};
    platform::Surface finishImage_; // finishImageDC with its bitmap
    int finishWidth_ = 0;
    int finishHeight_ = 0;
};
