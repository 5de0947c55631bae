/*
 * Drives the running-client functions against copies of a sample client started from the test
 * folder. The tests find it by executable name, ask through an injected yes/no callback, post
 * close requests to windows marked with a property, terminate it, and wait for a client that was
 * asked to close. The sample client's behaviour is set through MOVANI_STUB_* environment
 * variables. A stub log is read back as WM_CLOSE notes and as program starts. Each test needs the
 * client name free when it starts, and it clears the variables when it ends.
 */
#include "engine/edition.h"
#include "engine/running_client.h"
#include "tests/support/running_program.h"
#include "tests/support/setup_run.h"
#include "tests/support/stub_log.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr DWORD kEndWaitMs = 30000; // a bound against hanging, not a speed requirement
constexpr int kAnswerNo = 7;

// The yes/no dialog's stand-in: a fixed answer, and what it was asked.
struct Answer {
    explicit Answer(int answer) : value(answer) {}
    AskYesNo Ask()
    {
        // The lambda captures this, so the Answer must outlive every call of the returned
        // callback; each call counts itself and keeps the question text.
        return [this](const char* text) {
            ++calls;
            lastText = text;
            return value;
        };
    }
    int value;
    int calls = 0;
    std::string lastText;
};

class RunningClient : public ::testing::Test {
protected:
    RunningClient() : folder_("running client") {}
    void SetUp() override
    {
        // The client name must be free at the start, or the lookups and close requests would reach
        // a process this test did not start.
        ASSERT_EQ(FindProcessByExeName(kClientExePath), 0u) << "a client left running by someone else";
        // Points the stub log into this test's own folder, so each test reads only its own notes
        // and starts.
        SetStubLog(Log());
    }
    void TearDown() override
    {
        // Clears the log path and every variable a test may set, so the next test starts the
        // client with none of them.
        SetStubLog("");
        SetEnvironmentVariableA("MOVANI_STUB_MARK", nullptr);
        SetEnvironmentVariableA("MOVANI_STUB_STAY", nullptr);
        SetEnvironmentVariableA("MOVANI_STUB_CLOSE_MS", nullptr);
        SetEnvironmentVariableA("MOVANI_STUB_HOLD", nullptr);
    }

    std::string Log() const { return folder_ / "stub.log"; }

    // The sample client, copied under exeName and started, with its windows made; mark: MOVANI_STUB_MARK.
    std::unique_ptr<RunningProgram> StartClient(const std::string& exeName = "movani.exe", const char* mark = nullptr)
    {
        std::string exe = folder_ / exeName;
        // Copied rather than run in place, so the process runs under exeName; FALSE lets the copy
        // replace an earlier one.
        CopyFileA((BuildDir() + "\\sample_client.exe").c_str(), exe.c_str(), FALSE);
        // A null mark removes the variable, so no mark from an earlier start carries over.
        SetEnvironmentVariableA("MOVANI_STUB_MARK", mark);
        auto client = std::make_unique<RunningProgram>(exe);
        EXPECT_TRUE(client->Started()) << exe;
        // Wine: WaitForInputIdle may return before the program has made its windows.
        for (int i = 0; i < 3000 && !ClientWindow(*client); ++i) Sleep(10);
        EXPECT_NE(ClientWindow(*client), nullptr) << "the client shows no window";
        return client;
    }

    // The client's main window, found by its class and not by its marker.
    static HWND ClientWindow(const RunningProgram& client)
    {
        HWND main = nullptr;
        // Walks the top-level windows of the class one after another, starting each search after
        // the last window found, and keeps the first one owned by this client's process, since
        // other copies use the same class.
        while ((main = FindWindowExA(nullptr, main, "MovaniSampleClient", nullptr))) {
            DWORD owner = 0;
            GetWindowThreadProcessId(main, &owner);
            if (owner == client.Id()) return main;
        }
        return nullptr;
    }

    // Closes the client by hand with WM_CLOSE 7 and returns the WM_CLOSE lines it logged. A close
    // request posted before ours comes first, since a window's posted messages keep their order.
    std::vector<std::string> CloseByHand(const RunningProgram& client)
    {
        HWND main = ClientWindow(client);
        EXPECT_NE(main, nullptr) << "the client's window has gone";
        // wParam 7 tells this request apart from those of CloseClientWindows, which the tests
        // expect to log as "WM_CLOSE 1".
        if (main) PostMessageA(main, WM_CLOSE, 7, 0);
        EXPECT_TRUE(client.Ended(kEndWaitMs));
        return ReadStubNotes(Log());
    }

    // Collector starts, that is every start logged but the client's own.
    std::vector<StubStart> Reports()
    {
        std::vector<StubStart> reports;
        for (const StubStart& start : ReadStubLog(Log()))
            if (start.module.rfind(folder_.Path() + "\\", 0) != 0) reports.push_back(start);
        return reports;
    }

    TestFolder folder_;
};

TEST_F(RunningClient, NoClientRunningMeansNoQuestion)
{
    Answer no(kAnswerNo);
    // Both forms return false when nothing is running, as they do after a yes; true comes only
    // after a refusal.
    EXPECT_FALSE(CloseClientWindows(no.Ask()));
    EXPECT_FALSE(TerminateClient(no.Ask()));
    EXPECT_EQ(no.calls, 0);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(RunningClient, FindsTheProcessByTheNameAfterTheLastBackslash)
{
    auto client = StartClient();
    struct Case {
        const char* argument;
        bool found;
    };
    // The part after the last backslash, or the whole argument if it has none, must match the
    // executable's name exactly, letter case included; a trailing backslash or space matches
    // nothing.
    const Case cases[] = {
        {"\\movani.exe", true},
        {"C:\\some folder\\movani.exe", true},
        {"movani.exe", true},
        {"\\MOVANI.EXE", false},
        {"\\movani", false},
        {"\\movani.exe\\", false},
        {"\\movani.exe ", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindProcessByExeName(c.argument), c.found ? client->Id() : 0u) << c.argument;
}

TEST_F(RunningClient, CloseWithYesAsksTheMarkedWindowsToClose)
{
    auto client = StartClient();
    Answer yes(kAnswerYes);
    EXPECT_FALSE(CloseClientWindows(yes.Ask()));
    EXPECT_EQ(yes.calls, 1);
    // The question is the system's own GBK text.
    EXPECT_EQ(yes.lastText, "\xb0\xb2\xd7\xb0\xb3\xcc\xd0\xf2\xbc\xec\xb2\xe2\xb5\xbd\xc4\xaa\xcd\xdf\xd5\xfd\xd4\xda"
                            "\xd4\xcb\xd0\xd0\x0a\xca\xc7\xb7\xf1\xb9\xd8\xb1\xd5\xb3\xcc\xd0\xf2\xbc\xcc\xd0\xf8"
                            "\xb0\xb2\xd7\xb0\xa3\xbf");

    DWORD status = 1;
    // status starts at 1, so reading 0 shows that the exit code was really filled in.
    ASSERT_TRUE(client->Ended(kEndWaitMs, &status)) << "the client closes on the request";
    EXPECT_EQ(status, 0u);
    std::vector<std::string> notes = ReadStubNotes(Log());
    ASSERT_FALSE(notes.empty());
    for (const std::string& note : notes) EXPECT_EQ(note, "WM_CLOSE 1"); // main window, perhaps the child too
    EXPECT_TRUE(Reports().empty());
}

TEST_F(RunningClient, CloseWithYesAsksTheMainWindowThenTheMarkedChild)
{
    // MOVANI_STUB_STAY keeps the client running after its windows get WM_CLOSE, so the order of
    // all three notes can be read.
    SetEnvironmentVariableA("MOVANI_STUB_STAY", "1");
    auto client = StartClient();
    Answer yes(kAnswerYes);
    EXPECT_FALSE(CloseClientWindows(yes.Ask()));

    // The client's windows share one thread, so a request of ours posted now is logged last.
    HWND child = FindMarkedChildWindow(ClientWindow(*client), kClientChildWindowMark);
    ASSERT_NE(child, nullptr);
    // wParam 7 marks this request, so it can be told apart from the two that CloseClientWindows
    // posted.
    PostMessageA(child, WM_CLOSE, 7, 0);
    std::vector<std::string> notes;
    // Polls the log until it holds three notes, for up to about 30 seconds.
    for (int i = 0; i < 3000 && notes.size() < 3; ++i, Sleep(10)) notes = ReadStubNotes(Log());
    // The main window's request comes first, then the marked child's, then this test's own.
    EXPECT_EQ(notes, (std::vector<std::string>{"WM_CLOSE 1", "WM_CLOSE 1", "WM_CLOSE 7"}));
    EXPECT_FALSE(client->Ended());
}

// Two copies of the client (a second one, another user's): one question, then each is asked
// through its own windows and waited for.
TEST_F(RunningClient, CloseWithYesAsksEachRunningCopyThroughItsOwnWindows)
{
    // Each copy takes a second to close, so WaitForClosingClient has to wait for both of them.
    SetEnvironmentVariableA("MOVANI_STUB_CLOSE_MS", "1000");
    auto first = StartClient();
    const std::string secondLog = folder_ / "second.log";
    // The second copy logs to its own file; the first log is set again before the question, so any
    // reports go there.
    SetStubLog(secondLog);
    ASSERT_TRUE(CreateDirectoryA((folder_ / "second").c_str(), nullptr));
    auto second = StartClient("second\\movani.exe");
    SetStubLog(Log());
    Answer yes(kAnswerYes);
    EXPECT_FALSE(CloseClientWindows(yes.Ask()));
    EXPECT_EQ(yes.calls, 1) << "one question for both";
    EXPECT_TRUE(WaitForClosingClient());
    // Ended(0) does not wait: the copies must already be gone when WaitForClosingClient returns.
    EXPECT_TRUE(first->Ended(0)) << "the wait returned before the first copy ended";
    EXPECT_TRUE(second->Ended(0)) << "the wait returned before the second copy ended";
    for (const std::string& log : {Log(), secondLog}) {
        std::vector<std::string> notes = ReadStubNotes(log);
        EXPECT_FALSE(notes.empty()) << log << ": not asked to close";
        for (const std::string& note : notes) EXPECT_EQ(note, "WM_CLOSE 1") << log;
    }
}

TEST_F(RunningClient, CloseWithNoSendsOneCancelReportAndStops)
{
    auto client = StartClient();
    Answer no(kAnswerNo);
    EXPECT_TRUE(CloseClientWindows(no.Ask()));
    EXPECT_EQ(no.calls, 1);

    std::vector<StubStart> reports = Reports();
    ASSERT_EQ(reports.size(), 1u);
    const std::string& line = reports[0].commandLine;
    std::string arguments = EditionConstants::cancelReportArgs;
    // Only the end of the command line must be the cancel-report arguments; what comes before them
    // is not checked.
    EXPECT_EQ(line.substr(line.size() - arguments.size()), arguments);
    // Only this test's own request is logged, which shows the No path posted nothing to the
    // client.
    EXPECT_EQ(CloseByHand(*client), std::vector<std::string>{"WM_CLOSE 7"}) << "nothing was posted to the client";
}

TEST_F(RunningClient, AnEmptyAskCountsAsNo)
{
    auto client = StartClient();
    // A default-constructed AskYesNo is empty; both forms treat it as No, and only
    // CloseClientWindows sends a report.
    EXPECT_TRUE(CloseClientWindows(AskYesNo()));
    EXPECT_TRUE(TerminateClient(AskYesNo()));
    EXPECT_EQ(Reports().size(), 1u) << "the cancel report of CloseClientWindows only";
    EXPECT_FALSE(client->Ended());
}

TEST_F(RunningClient, CloseWithYesPostsNothingWithoutAProperlyMarkedWindow)
{
    // "none" and "wrong" make the client leave its windows unmarked or mark them wrongly; either
    // way no close request may reach it.
    for (const char* mark : {"none", "wrong"}) {
        SCOPED_TRACE(mark);
        auto client = StartClient("movani.exe", mark);
        Answer yes(kAnswerYes);
        EXPECT_FALSE(CloseClientWindows(yes.Ask()));
        EXPECT_EQ(yes.calls, 1);
        EXPECT_EQ(CloseByHand(*client), std::vector<std::string>{"WM_CLOSE 7"});
        // Deleting the log leaves the second round only its own notes to read.
        DeleteFileA(Log().c_str());
    }
}

TEST_F(RunningClient, TerminateWithYesEndsTheProcess)
{
    auto client = StartClient();
    Answer yes(kAnswerYes);
    EXPECT_FALSE(TerminateClient(yes.Ask()));
    EXPECT_EQ(yes.calls, 1);
    EXPECT_EQ(yes.lastText, kRunningClientQuestion);
    DWORD status = 1;
    ASSERT_TRUE(client->Ended(kEndWaitMs, &status));
    EXPECT_EQ(status, 0u) << "ended with exit code 0";
    EXPECT_TRUE(ReadStubNotes(Log()).empty()) << "no close request, the process is ended";
    EXPECT_TRUE(Reports().empty());
}

TEST_F(RunningClient, TerminateWithNoStopsWithoutAReport)
{
    auto client = StartClient();
    Answer no(kAnswerNo);
    EXPECT_TRUE(TerminateClient(no.Ask()));
    EXPECT_EQ(no.calls, 1);
    EXPECT_TRUE(Reports().empty());
    EXPECT_FALSE(client->Ended());
}

TEST_F(RunningClient, AClientNamedInAnotherLetterCaseIsNotFound)
{
    auto client = StartClient("Movani.exe");
    // The copy is found under its own spelling, so the failed lookup below fails only because of
    // letter case.
    ASSERT_EQ(FindProcessByExeName("\\Movani.exe"), client->Id()) << "the copy runs under its own name";
    EXPECT_EQ(FindProcessByExeName(kClientExePath), 0u);
    Answer yes(kAnswerYes);
    EXPECT_FALSE(CloseClientWindows(yes.Ask()));
    EXPECT_FALSE(TerminateClient(yes.Ask()));
    EXPECT_EQ(yes.calls, 0);
    EXPECT_EQ(CloseByHand(*client), std::vector<std::string>{"WM_CLOSE 7"});
}

// True when the file can be opened for writing, as an install replacing it would.
bool Writable(const std::string& path)
{
    // Share mode 0 asks for sole access, so the open fails while another process still holds the
    // file.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

TEST_F(RunningClient, WaitWithNoClientAskedToCloseReturnsAtOnce)
{
    auto client = StartClient();
    EXPECT_TRUE(WaitForClosingClient()) << "a client nobody asked to close is not waited for";
    EXPECT_FALSE(client->Ended());
}

// The client holds a library and takes its time to close: the wait returns once it has ended,
// when the library can be replaced.
TEST_F(RunningClient, WaitEndsWhenTheClosingClientHasEnded)
{
    ASSERT_TRUE(WriteWholeFile(folder_ / "mvcore.dll", "old library"));
    // The client is made to hold the library placed in its own folder for as long as it runs.
    SetEnvironmentVariableA("MOVANI_STUB_HOLD", "mvcore.dll");
    SetEnvironmentVariableA("MOVANI_STUB_CLOSE_MS", "3000");
    auto client = StartClient();
    EXPECT_FALSE(Writable(folder_ / "mvcore.dll")) << "the client holds its library";
    Answer yes(kAnswerYes);
    EXPECT_FALSE(CloseClientWindows(yes.Ask()));
    EXPECT_FALSE(client->Ended()) << "the client is still closing";
    EXPECT_TRUE(WaitForClosingClient());
    DWORD status = 1;
    EXPECT_TRUE(client->Ended(0, &status)) << "the wait returned before the client ended";
    EXPECT_EQ(status, 0u);
    EXPECT_TRUE(Writable(folder_ / "mvcore.dll"));
    // An ended client is no longer tracked, so a second wait returns true at once.
    EXPECT_TRUE(WaitForClosingClient()) << "an ended client is not waited for again";
}

TEST_F(RunningClient, WaitForATerminatedClientEndsWithIt)
{
    auto client = StartClient();
    Answer yes(kAnswerYes);
    EXPECT_FALSE(TerminateClient(yes.Ask()));
    EXPECT_TRUE(WaitForClosingClient());
    EXPECT_TRUE(client->Ended(0));
}

// A client slower than the wait: the wait says so and leaves it running; it is still the one
// asked, and a later wait sees it end.
TEST_F(RunningClient, WaitGivesUpOnAClientThatDoesNotCloseInTime)
{
    // The client takes 5 seconds longer to close than the wait allows, so the first wait has to
    // give up.
    const std::string closeMs = std::to_string(kClosingClientWaitMs + 5000);
    SetEnvironmentVariableA("MOVANI_STUB_CLOSE_MS", closeMs.c_str());
    auto client = StartClient();
    Answer yes(kAnswerYes);
    EXPECT_FALSE(CloseClientWindows(yes.Ask()));
    EXPECT_FALSE(WaitForClosingClient());
    EXPECT_FALSE(client->Ended()) << "the wait ends nothing";
    // The copy still counts as closing, so it is neither asked about again nor sent another
    // request.
    EXPECT_FALSE(CloseClientWindows(yes.Ask()));
    EXPECT_EQ(yes.calls, 1) << "still closing: not asked again";
    EXPECT_TRUE(WaitForClosingClient());
    EXPECT_TRUE(client->Ended(0));
}

// Neither form asks again about a client already asked that is still closing; another client
// that starts meanwhile is asked about.
TEST_F(RunningClient, AClientStillClosingIsNotAskedAboutAgain)
{
    // Taking 60 seconds to close keeps the first copy closing for the rest of the test.
    SetEnvironmentVariableA("MOVANI_STUB_CLOSE_MS", "60000");
    auto closing = StartClient();
    Answer yes(kAnswerYes);
    EXPECT_FALSE(CloseClientWindows(yes.Ask()));
    EXPECT_EQ(yes.calls, 1);
    Answer no(kAnswerNo);
    // Neither form asks about the closing copy, so its answer is never used and both forms return
    // false.
    EXPECT_FALSE(CloseClientWindows(no.Ask())) << "not asked, so not declined";
    EXPECT_FALSE(TerminateClient(no.Ask()));
    EXPECT_FALSE(TerminateClient(yes.Ask()));
    EXPECT_EQ(no.calls, 0);
    EXPECT_EQ(yes.calls, 1);
    EXPECT_FALSE(closing->Ended()) << "not ended by the second form either";
    EXPECT_TRUE(Reports().empty());

    ASSERT_TRUE(CreateDirectoryA((folder_ / "other").c_str(), nullptr));
    auto other = StartClient("other\\movani.exe");
    // The new copy is asked about: No stops with true and leaves both copies running; Yes then
    // ends only the new copy.
    EXPECT_TRUE(TerminateClient(no.Ask()));
    EXPECT_EQ(no.calls, 1);
    EXPECT_FALSE(TerminateClient(yes.Ask()));
    EXPECT_EQ(yes.calls, 2);
    EXPECT_TRUE(other->Ended(kEndWaitMs));
    EXPECT_FALSE(closing->Ended());
}

// Windows of the test's own, marked by hand; destroyed at the end of the test.
class Windows {
public:
    ~Windows()
    {
        // Destroyed newest first, so children go before their parents.
        for (auto it = made_.rbegin(); it != made_.rend(); ++it) DestroyWindow(*it);
    }
    HWND Make(HWND parent)
    {
        // STATIC windows: a child when a parent is given, otherwise a popup and so a top-level
        // window.
        HWND window = CreateWindowExA(0, "STATIC", "", parent ? WS_CHILD : WS_POPUP, 0, 0, 10, 10, parent, nullptr,
                                      nullptr, nullptr);
        EXPECT_NE(window, nullptr);
        made_.push_back(window);
        return window;
    }

private:
    std::vector<HWND> made_;
};

// A property name used only by these tests, so no other window should carry it.
constexpr wchar_t kTestMark[] = L"{movani-running-client-test}";

TEST(MarkedWindows, OnlyAMarkerHoldingTheWindowsOwnHandleCounts)
{
    Windows windows;
    HWND wrong = windows.Make(nullptr);
    HWND right = windows.Make(nullptr);
    EXPECT_EQ(FindMarkedTopWindow(kTestMark), nullptr);
    // A marker must hold the handle of the window it sits on; a marker holding another window's
    // handle does not count.
    SetPropW(wrong, kTestMark, right);
    EXPECT_EQ(FindMarkedTopWindow(kTestMark), nullptr);
    SetPropW(right, kTestMark, right);
    EXPECT_EQ(FindMarkedTopWindow(kTestMark), right);
}

TEST(MarkedWindows, ChildSearchLooksAtEveryDepthBelowTheParentOnly)
{
    Windows windows;
    HWND parent = windows.Make(nullptr);
    HWND child = windows.Make(parent);
    HWND wrong = windows.Make(parent);
    HWND grandchild = windows.Make(child);
    // A child of a second top-level window, outside the parent being searched.
    HWND elsewhere = windows.Make(windows.Make(nullptr));
    // wrong holds its parent's handle instead of its own, so it must not match.
    SetPropW(wrong, kTestMark, parent);
    SetPropW(elsewhere, kTestMark, elsewhere);
    EXPECT_EQ(FindMarkedChildWindow(parent, kTestMark), nullptr);
    SetPropW(grandchild, kTestMark, grandchild);
    EXPECT_EQ(FindMarkedChildWindow(parent, kTestMark), grandchild);
    EXPECT_EQ(FindMarkedTopWindow(kTestMark), nullptr) << "child windows are not top-level windows";
}

} // namespace
