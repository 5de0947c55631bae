// The progress page: starts the install worker, then entertains the user with a percentage and
// a bar whose runner moves at a fixed pace, waits at 94 % until the install is done, runs to its
// end, fades out and hands over to the completion notice. It has no buttons and cannot be closed.
#pragma once

#include "platform/dialog_impl.h"
#include "platform/surface.h"
#include "skin/alpha_image.h"
#include "skin/normal_image.h"
#include "skin/percent_static.h"
#include "wizard/page_background.h"
#include "wizard/page_frame.h"
#include "wizard/progress_display.h"

#include <optional>

inline constexpr char kInstallIncompleteText[] = "安装未完成\n部分文件正在使用或无法写入\n请关闭莫瓦后重新安装";

// How the page starts the install: start runs routine on a new thread and says whether it could.
struct InstallWorkerStart {
    bool (*start)(DWORD(WINAPI* routine)(void*));
    DWORD(WINAPI* routine)(void*);
};
// InstallWorker on a detached thread.
InstallWorkerStart DefaultInstallWorkerStart();

class ThirdMainDlg : public CDialogImpl<ThirdMainDlg>, public CThirdBkgnd<ThirdMainDlg> {
public:
    enum { IDD = 131 };

    explicit ThirdMainDlg(InstallWorkerStart worker = DefaultInstallWorkerStart());

    // The digits the percentage shows.
    const char* PercentShown() const { return percent_.Shown(); }
    std::int32_t FadeStep() const { return frame_.FadeStep(); }

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

private:
    void Initialise();
    void PrepareBar();
    void StartInstall();
    void ProgressTick();
    void PaintBar();
    void RunFinishWindow();

    InstallWorkerStart worker_;
    PageFrame frame_{WizardPage::ThirdMainDlg};
    ProgressDisplay display_;
    std::optional<WindowDc> windowDC_;
    platform::Surface frameDC_[3]; // the runner's frames, images 221 to 223
    platform::Surface fillDC_;     // the bar fill, image 219
    CAlphaImage logo_;
    CAlphaImage picture_;
    CNormalImage rightEnd_;
    CPercentStatic percent_;
};
