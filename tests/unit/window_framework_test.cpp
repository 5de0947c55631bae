// The program's window framework: the module's per-thread message loops, the loop itself,
// dialogs from templates, the superclassed static child windows and the centring rule.
#include "platform/app_module.h"
#include "platform/dialog_impl.h"
#include "platform/message_loop.h"
#include "platform/window_placement.h"
#include "skin/alpha_image.h"
#include "skin/png_button.h"
#include "tests/support/test_window.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

namespace {

// The module keys message loops by thread: AddMessageLoop refuses null and a second loop for the
// same thread, and GetMessageLoop with no argument looks up the calling thread.
TEST(AppModule, EachThreadHasItsOwnMessageLoop)
{
    CAppModule module;
    CMessageLoop mainLoop, otherLoop, extra;
    ASSERT_TRUE(module.AddMessageLoop(&mainLoop));
    EXPECT_FALSE(module.AddMessageLoop(&extra)) << "one loop per thread";
    EXPECT_FALSE(module.AddMessageLoop(nullptr));

    DWORD otherThread = 0;
    // Starts non-null, so a null result proves that the lookup on the new thread ran.
    CMessageLoop* seenThere = &extra;
    std::thread([&] {
        otherThread = GetCurrentThreadId();
        seenThere = module.GetMessageLoop();
        module.AddMessageLoop(&otherLoop);
    }).join();
    EXPECT_EQ(seenThere, nullptr) << "a new thread starts without a loop";
    EXPECT_EQ(module.GetMessageLoop(), &mainLoop);
    // The loop added on the other thread stays registered after that thread has ended.
    EXPECT_EQ(module.GetMessageLoop(otherThread), &otherLoop);

    EXPECT_TRUE(module.RemoveMessageLoop());
    // Only the calling thread's entry is removed; removing again finds nothing.
    EXPECT_FALSE(module.RemoveMessageLoop());
    EXPECT_EQ(module.GetMessageLoop(), nullptr);
    EXPECT_EQ(module.GetMessageLoop(otherThread), &otherLoop);

    EXPECT_TRUE(module.Init(reinterpret_cast<HINSTANCE>(0x400000)));
    EXPECT_EQ(module.Instance(), reinterpret_cast<HINSTANCE>(0x400000));
    // Term forgets the instance handle and every thread's loop, the other thread's included.
    module.Term();
    EXPECT_EQ(module.Instance(), GetModuleHandleA(nullptr)) << "uninitialised: the running program";
    EXPECT_EQ(module.GetMessageLoop(otherThread), nullptr);
}

// A window that records the private messages dispatched to it.
class Recorder {
public:
    Recorder()
    {
        WNDCLASSEXA info = {};
        info.cbSize = sizeof info;
        // A lambda without captures converts to the plain function pointer WNDPROC needs. Messages
        // below WM_APP are not recorded, nor are those arriving before the user data is set.
        info.lpfnWndProc = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
            auto* self = reinterpret_cast<Recorder*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
            if (self && message >= WM_APP) self->dispatched.push_back(message);
            return DefWindowProcA(hwnd, message, wParam, lParam);
        };
        info.hInstance = GetModuleHandleA(nullptr);
        info.lpszClassName = "movani.Recorder";
        // The result is not checked: a later Recorder's registration fails because the class
        // exists, and its window uses the class already registered.
        RegisterClassExA(&info);
        window = CreateWindowExA(0, "movani.Recorder", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~Recorder() { DestroyWindow(window); }
    HWND window;
    std::vector<UINT> dispatched;
};

class Filter : public CMessageFilter {
public:
    explicit Filter(UINT consumed) : consumed_(consumed) {}
    bool PreTranslateMessage(MSG* message) override
    {
        seen.push_back(message->message);
        // Returning true consumes the message, so later filters and dispatch never see it.
        return message->message == consumed_;
    }
    std::vector<UINT> seen;

private:
    UINT consumed_;
};

class Idle : public CIdleHandler {
public:
    explicit Idle(std::function<bool(int)> onIdle) : onIdle_(std::move(onIdle)) {}
    // calls is raised before the callback runs, so the first call sees 1.
    bool OnIdle() override { return onIdle_(++calls); }
    int calls = 0;

private:
    std::function<bool(int)> onIdle_;
};

TEST(MessageLoop, FiltersSeeMessagesFirstAndQuitEndsTheLoopWithItsCode)
{
    PumpMessages();
    Recorder recorder;
    Filter first(WM_APP + 1), second(WM_APP + 2);
    CMessageLoop loop;
    ASSERT_TRUE(loop.AddMessageFilter(&first));
    ASSERT_TRUE(loop.AddMessageFilter(&second));
    // The same filter cannot be added twice.
    EXPECT_FALSE(loop.AddMessageFilter(&first));
    for (UINT m : {WM_APP + 1, WM_APP + 2, WM_APP + 3}) PostMessageA(recorder.window, m, 0, 0);
    PostQuitMessage(37);

    // The three posted messages come out before the quit, and Run returns the code given to
    // PostQuitMessage. Filters run in the order added: WM_APP + 1 stops at first, WM_APP + 2 at
    // second, and only WM_APP + 3 is dispatched.
    EXPECT_EQ(loop.Run(), 37);
    EXPECT_EQ(recorder.dispatched, std::vector<UINT>{WM_APP + 3});
    EXPECT_EQ(first.seen, (std::vector<UINT>{WM_APP + 1, WM_APP + 2, WM_APP + 3}));
    EXPECT_EQ(second.seen, (std::vector<UINT>{WM_APP + 2, WM_APP + 3})) << "a consumed message goes no further";

    ASSERT_TRUE(loop.RemoveMessageFilter(&first));
    EXPECT_FALSE(loop.RemoveMessageFilter(&first));
    // With first removed, second does not consume WM_APP + 1, so it is dispatched this time.
    PostMessageA(recorder.window, WM_APP + 1, 0, 0);
    PostQuitMessage(0);
    EXPECT_EQ(loop.Run(), 0);
    EXPECT_EQ(recorder.dispatched, (std::vector<UINT>{WM_APP + 3, WM_APP + 1}));
}

TEST(MessageLoop, IdleHandlersRunWhileTheQueueIsEmpty)
{
    PumpMessages();
    Recorder recorder;
    CMessageLoop loop;
    std::vector<std::size_t> dispatchedAtIdle;
    // Asks for a second call, then posts work; once that is handled, ends the loop.
    Idle idle([&](int call) {
        dispatchedAtIdle.push_back(recorder.dispatched.size());
        if (call == 2) PostMessageA(recorder.window, WM_APP + 5, 0, 0);
        if (call == 3) PostQuitMessage(4);
        return call == 1;
    });
    ASSERT_TRUE(loop.AddIdleHandler(&idle));
    EXPECT_EQ(loop.Run(), 4);
    EXPECT_EQ(idle.calls, 3);
    // Call 1 returns true, so the still-empty queue brings call 2 with nothing dispatched. Call 2
    // posts WM_APP + 5 and returns false, so the loop waits and dispatches it. Call 3 then sees
    // one dispatched message and posts the quit.
    EXPECT_EQ(dispatchedAtIdle, (std::vector<std::size_t>{0, 0, 1}));
    EXPECT_TRUE(loop.RemoveIdleHandler(&idle));
}

// A dialog of the program's templates that records what its handler saw.
class ProbeDialog : public CDialogImpl<ProbeDialog> {
public:
    // Dialog template 132 from the program's resources.
    enum { IDD = 132 };
    explicit ProbeDialog(bool modal) : modal_(modal) {}
    LPARAM initParam = 0;
    bool finalMessage = false;

protected:
    // Setting handled to false leaves the message to the default dialog handling.
    LRESULT HandleMessage(UINT message, WPARAM, LPARAM lParam, bool& handled) override
    {
        if (message == WM_INITDIALOG) {
            initParam = lParam;
            // Posting from WM_INITDIALOG means the modal dialog can end only after its own loop
            // has started and fetched this message.
            PostMessageA(Handle(), WM_APP, 0, 0);
            return TRUE;
        }
        if (message == WM_APP && modal_) {
            EndDialog(42);
            return 0;
        }
        handled = false;
        return 0;
    }
    void OnFinalMessage(HWND) override { finalMessage = true; }

private:
    bool modal_;
};

TEST(DialogImpl, ModalAndModelessRunsFromATemplate)
{
    ProbeDialog modal(true);
    // DoModal returns the value given to EndDialog, 42, and the handle is cleared once the window
    // is gone.
    EXPECT_EQ(modal.DoModal(nullptr, 1234), 42);
    EXPECT_EQ(modal.initParam, 1234) << "the caller's parameter reaches WM_INITDIALOG";
    EXPECT_TRUE(modal.finalMessage);
    EXPECT_EQ(modal.Handle(), nullptr);

    ProbeDialog modeless(false);
    HWND window = modeless.Create(nullptr, 99);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(modeless.Handle(), window);
    EXPECT_EQ(modeless.initParam, 99);
    EXPECT_EQ(modeless.Create(nullptr), nullptr) << "one window per object";
    EXPECT_TRUE(modeless.DestroyWindow());
    EXPECT_TRUE(modeless.finalMessage);
    EXPECT_EQ(modeless.Handle(), nullptr);

    HWND left = nullptr;
    {
        ProbeDialog scoped(false); // an object that goes before its window takes the window with it
        left = scoped.Create(nullptr);
        ASSERT_TRUE(IsWindow(left));
    }
    EXPECT_FALSE(IsWindow(left));
}

// Unhandled messages reach the system static control: without SS_NOTIFY it lets the mouse
// through to the parent.
TEST(StaticWindow, ControlsAreStaticControlsUnderneath)
{
    TestHost host(40, 40, 200, 100);
    CAlphaImage logo;
    CPngButton button;
    ASSERT_NE(logo.Create(host.Handle(), {0, 0, 20, 10}, "LOGO", WS_CHILD | WS_VISIBLE, 0, 1000, 902), nullptr);
    ASSERT_NE(button.Create(host.Handle(), {30, 0, 36, 2}, "PngButton", WS_CHILD | WS_VISIBLE | SS_NOTIFY, 0, 7, 902),
              nullptr);
    // The logo was made without SS_NOTIFY, so the static control answers HTTRANSPARENT, while the
    // button, which has it, answers HTCLIENT.
    EXPECT_EQ(SendMessageA(logo.Handle(), WM_NCHITTEST, 0, 0), HTTRANSPARENT);
    EXPECT_EQ(SendMessageA(button.Handle(), WM_NCHITTEST, 0, 0), HTCLIENT);
    char name[32] = {};
    GetWindowTextA(button.Handle(), name, sizeof name);
    EXPECT_STREQ(name, "PngButton") << "the window name is the window text";
    EXPECT_EQ(GetDlgCtrlID(button.Handle()), 7);

    CPngButton defaults; // style 0: a visible child that clips its siblings and children
    ASSERT_NE(defaults.Create(host.Handle(), {40, 0, 46, 2}, "PngButton", 0, 0, 8, 902), nullptr);
    LONG style = GetWindowLongA(defaults.Handle(), GWL_STYLE);
    EXPECT_EQ(style & (WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN),
              WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);

    // Destroying the host destroys its child windows, and the button object drops its handle as
    // its window goes.
    DestroyWindow(host.Handle());
    EXPECT_EQ(button.Handle(), nullptr) << "the object lets go of its window when the parent takes it";
}

TEST(CenterWindow, CentredPositionStaysInsideTheWorkArea)
{
    // Each expected point is the area's centre less half the dialog (150, 75), then clamped so the
    // dialog fits the work area: at most 980 and 850 on the right and bottom, at least 0 on the
    // left and top.
    const RECT work = {0, 0, 1280, 1000};
    const RECT dialog = {0, 0, 300, 150};
    struct Case {
        RECT area;
        POINT expected;
    } cases[] = {
        {{200, 150, 600, 450}, {250, 225}},      // over an owner
        {{0, 0, 1280, 1000}, {490, 425}},        // over the work area
        {{1100, 900, 1500, 1200}, {980, 850}},   // an owner off the bottom right: pushed back in
        {{-300, -200, 100, 100}, {0, 0}},        // off the top left
        {{201, 150, 600, 451}, {250, 225}},      // odd sizes truncate
    };
    for (const Case& c : cases) {
        // Over the owner, the centre 400 less 150 gives 250 and 300 less 75 gives 225. The
        // off-screen owner gives 1150 and 975, pulled back to 980 and 850. With odd sizes the
        // centre of 201 to 600 truncates to 400, so the result is still 250.
        POINT p = platform::CenteredPosition(dialog, c.area, work);
        EXPECT_EQ(p.x, c.expected.x);
        EXPECT_EQ(p.y, c.expected.y);
    }
    // At 1400 wide the right clamp gives 1280 - 1400 = -120, and the left clamp then raises it to
    // 0, so the left clamp wins.
    POINT wide = platform::CenteredPosition({0, 0, 1400, 150}, work, work);
    EXPECT_EQ(wide.x, 0) << "wider than the work area: its left edge stays visible";
}

} // namespace
