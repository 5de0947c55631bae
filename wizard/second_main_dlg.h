// The custom-install page: the install folder with a folder browser, the shortcut and autorun
// boxes, the checks before the install, and the way back to the welcome page. It runs modally on
// a user-interface thread of its own.
#pragma once

#include "engine/install_state.h"
#include "platform/dialog_impl.h"
#include "platform/unique_owner.h"
#include "skin/alpha_image.h"
#include "skin/check_button.h"
#include "skin/png_button.h"
#include "wizard/page_background.h"
#include "wizard/page_frame.h"

inline constexpr int kPathEditId = 2006;
inline constexpr int kBrowseButtonId = 2007;
inline constexpr int kNextButtonId = 2008;
inline constexpr int kAutoRunBoxId = 2009;
inline constexpr int kShortcutBoxId = 2010;
inline constexpr int kBackButtonId = 2011;
inline constexpr COLORREF kPathTextColour = RGB(41, 57, 85);

class SecondMainDlg : public CDialogImpl<SecondMainDlg>, public CSecondBkgnd<SecondMainDlg> {
public:
    enum { IDD = 130 };
    explicit SecondMainDlg(HWND welcomePage) : welcomePage_(welcomePage) {}

    PageFrame& Frame() { return frame_; }
    HWND PathEdit() const { return pathEdit_; }
    int ShortcutState() const { return shortcut_.state; }
    int AutoRunState() const { return autoRun_.state; }

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

private:
    void SetUp();
    void OnClick(int id);
    // The edit box's text as a folder; false for a text too long to be one.
    bool ReadFolder(char (&folder)[kPathBufferSize]);
    void ValidateAndStartInstall();
    void ValidateOnEnter();
    void StartInstall(const char (&folder)[kPathBufferSize]);
    void BrowseForFolder();
    void GoBack();
    void OnFadeEnd(FadeEnd end, std::uint32_t timerId);

    HWND welcomePage_;
    PageFrame frame_{WizardPage::SecondMainDlg};
    CAlphaImage logo_;
    CPngButton next_;
    CPngButton browse_;
    CCheckButton shortcut_;
    CCheckButton autoRun_;
    HWND pathEdit_ = nullptr;
    CPngButton back_;
    UniqueFont editFont_;
    // Set while the checks run and for good once the page heads for the install or back: the
    // page's actions then do nothing, so one page starts at most one install.
    bool leaving_ = false;
};
