// The welcome page: the wizard's modeless main window, with quick install, the way to the
// custom-install page, the agreement box and its link.
#pragma once

#include "platform/dialog_impl.h"
#include "platform/message_loop.h"
#include "platform/update_ui.h"
#include "skin/alpha_image.h"
#include "skin/check_button.h"
#include "skin/png_button.h"
#include "skin/text_button.h"
#include "wizard/page_background.h"
#include "wizard/page_frame.h"

inline constexpr int kQuickInstallButtonId = 2000;
inline constexpr int kCustomInstallButtonId = 2003;
inline constexpr int kAgreementBoxId = 2004;
inline constexpr int kAgreementLinkId = 2005;

class FirstMainDlg : public CDialogImpl<FirstMainDlg>,
                     public CUpdateUI<FirstMainDlg>,
                     public CFirstBkgnd<FirstMainDlg>,
                     public CMessageFilter,
                     public CIdleHandler {
public:
    enum { IDD = 129 };
    // Starts the custom-install page's thread; replaceable so that a failed start can be tried.
    using ThreadStarter = bool (*)(DWORD(WINAPI* routine)(void*), void* parameter);
    static ThreadStarter startPageThread;

    bool PreTranslateMessage(MSG* message) override;
    bool OnIdle() override { return false; }

    // The agreement box's state: 1 ticked.
    int AgreementState() const { return agreement_.state; }
    PageFrame& Frame() { return frame_; }

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

private:
    void SetUp();
    void OnClick(int id);
    void QuickInstall();
    void CustomInstall();

    PageFrame frame_{WizardPage::FirstMainDlg};
    // From a quick or custom install click until the page is the user's again: a second click
    // meanwhile (the page fading, a message of the checks up, an install started) does nothing.
    bool leaving_ = false;
    CAlphaImage logo_;
    CAlphaImage notice_;
    CPngButton quickInstall_;
    CCheckButton agreement_;
    CTextButton agreementLink_;
    CPngButton customInstall_;
    bool registered_ = false;
};

// The custom-install page's thread: runs the page modally, with COM initialised for the folder
// browser; parameter is the welcome page.
DWORD WINAPI pageRunner(void* welcomePage);
// True from the click that starts that thread until the thread ends: at most one
// custom-install page exists, and no quick install starts beside it.
bool CustomPageOpen();
// The thread's last act.
void CustomPageClosed();
