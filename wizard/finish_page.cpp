/*
 * Builds the completion notice and ends the setup from it. On WM_INITDIALOG the page frame is
 * attached with an end callback, then sized, made layered and centred. The window is cut to a
 * bevelled polygon, and the PNG resource is blended into an off-screen surface, which
 * WM_ERASEBKGND then copies onto the window. When the frame reports the FinishClosing fade end,
 * Close hides the window, launches the client, runs the icon animation and exits with 0. Every
 * other message goes to the frame or is left unhandled.
 */
#include "wizard/finish_page.h"

#include "engine/client_launch.h"
#include "engine/payload.h"
#include "platform/gdi_text.h"
#include "platform/image.h"
#include "platform/window_placement.h"
#include "platform/window_region.h"
#include "skin/skin_image.h"

#include <iterator>

namespace {

constexpr int kFinishImageId = 225;
// A rectangle with every corner bevelled by 2 pixels.
constexpr POINT kBevelledCorners[] = {{0, 2}, {2, 0}, {304, 0}, {306, 2}, {306, 91}, {304, 93}, {2, 93}, {0, 91}};

} // namespace

void CFinishDlg::Initialise()
{
    frame_.Attach(Handle(), [this](FadeEnd end, std::uint32_t) {
        if (end == FadeEnd::FinishClosing) Close();
    });
    frame_.SetPageSize();
    frame_.MakeLayered();
    // No reference: the notice stands over its owner, the progress page.
    frame_.Centre();
    // The eight points cut 2 pixels from each corner of a 306 x 93 rectangle.
    platform::SetPolygonWindowRegion(Handle(), kBevelledCorners, static_cast<int>(std::size(kBevelledCorners)));
    PreparePicture();
    frame_.SetIcons();
}

void CFinishDlg::PreparePicture()
{
    CImage image;
    LoadPngResource(&image, kFinishImageId);
    // The surface takes the PNG's own size, so the blend below copies the whole image one to one.
    finishWidth_ = image.GetWidth();
    finishHeight_ = image.GetHeight();
    if (!finishImage_.Create(Handle(), finishWidth_, finishHeight_)) return;
    platform::SetTransparentTextBackground(finishImage_.Dc());
    image.AlphaBlend(finishImage_.Dc(), 0, 0, finishWidth_, finishHeight_, 0, 0, finishWidth_, finishHeight_);
}

// The client is started whatever the install left behind; neither result changes the exit code.
void CFinishDlg::Close()
{
    platform::ShowWindowAs(Handle(), SW_HIDE);
    LaunchClient(kClientProgram);
    RunIconAnimation();
    pageProcessExit(0);
}

LRESULT CFinishDlg::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
{
    switch (message) {
    case WM_INITDIALOG:
        Initialise();
        return TRUE;
    case WM_ERASEBKGND:
        finishImage_.CopyTo(reinterpret_cast<HDC>(wParam), 0, 0);
        return 1;
    default:
        break;
    }
    LRESULT result = 0;
    if (frame_.Handle(message, wParam, lParam, result)) return result;
    handled = false;
    return 0;
}
