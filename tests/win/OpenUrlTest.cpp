// Opening a web address: the decisions over a fake shell (connection, confirmation, failures,
// error text), and one request through the system's shell to Wine's stand-in browser.
#include "WinTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace
{
// Stands in for the system's shell. Each call is added as one line of text to a shared list, so a
// test can compare which steps ran and in which order, and the answers come from fields that a
// test sets beforehand.
class FakeShell : public IShellLayer
{
public:
    bool ConnectedToInternet() override
    {
        calls.push_back("connected?");
        return connected;
    }
    int32_t OpenInBrowser(void* ownerWindow, const char* url) override
    {
        calls.push_back(std::string("open ") + url);
        owner = ownerWindow;
        return openResult;
    }
    int32_t ShowMessage(void* ownerWindow, const char* text, const char* title, uint32_t flags) override
    {
        // The flags are compared as a whole: a message box with an additional flag, such as an
        // icon, would be logged with " ?" and fail the comparison. A null title is logged as
        // "(none)", because it cannot be appended to a string.
        calls.push_back(std::string("message ") + text + " | " + (title ? title : "(none)") +
                        (flags == MB_YESNO ? " yes/no"
                         : flags == MB_OK  ? " ok"
                                           : " ?"));
        owner = ownerWindow;
        return answer;
    }

    bool connected = true;
    // The shell's convention is that results above 32 mean success, so 42 stands for an accepted
    // request.
    int32_t openResult = 42;
    int32_t answer = IDYES;
    void* owner = nullptr;
    std::vector<std::string> calls;
};

class OpenUrlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = static_cast<HWND>(editor.graphics->OpenWindow(host.Handle()));
        ASSERT_NE(window, nullptr);
        editor.graphics->SetShellLayer(&shell);
    }
    // Members are destroyed in reverse order, the shell before the editor, so the editor has to
    // let go of the pointer first.
    void TearDown() override { editor.graphics->SetShellLayer(nullptr); }

    HostWindow host;
    TestEditor editor;
    FakeShell shell;
    HWND window = nullptr;
};

TEST_F(OpenUrlTest, OpensWhenConnectedAndTheShellAccepts)
{
    EXPECT_TRUE(editor.graphics->OpenUrl("https://example.org/", nullptr, nullptr, nullptr));
    const std::vector<std::string> expected = {"connected?", "open https://example.org/"};
    EXPECT_EQ(shell.calls, expected);
    // The owner passed to the shell is the editor's own window, not the host's.
    EXPECT_EQ(shell.owner, window);
}

TEST_F(OpenUrlTest, FailuresReturnFalseAndShowTheErrorTextOnlyWhenGiven)
{
    struct Case
    {
        const char* name;
        bool connected;
        int32_t openResult;
        const char* errorText;
        std::vector<std::string> expected;
    };
    // The offline rows keep the succeeding result 42, so only the missing connection can make them
    // fail. The value 32 is the highest that still counts as a failure.
    const Case cases[] = {
        {"offline", false, 42, nullptr, {"connected?"}},
        {"offline with text", false, 42, "No connection", {"connected?", "message No connection | Maker ok"}},
        {"shell refuses", true, 32, nullptr, {"connected?", "open https://example.org/"}},
        {"shell fails with text",
         true,
         2,
         "Cannot open",
         {"connected?", "open https://example.org/", "message Cannot open | Maker ok"}},
    };
    for (const Case& c : cases)
    {
        shell.calls.clear();
        shell.connected = c.connected;
        shell.openResult = c.openResult;
        EXPECT_FALSE(editor.graphics->OpenUrl("https://example.org/", "Maker", nullptr, c.errorText))
            << c.name;
        EXPECT_EQ(shell.calls, c.expected) << c.name;
    }
}

TEST_F(OpenUrlTest, AConfirmationOtherThanYesStopsEverything)
{
    shell.answer = IDNO;
    EXPECT_FALSE(editor.graphics->OpenUrl("https://example.org/", "Maker", "Open the page?", "Cannot open"));
    // The question comes before the connection check, and a "no" ends it there: no further call,
    // and no error text although one was given.
    std::vector<std::string> expected = {"message Open the page? | Maker yes/no"};
    EXPECT_EQ(shell.calls, expected);

    shell.calls.clear();
    shell.answer = IDYES;
    EXPECT_TRUE(editor.graphics->OpenUrl("https://example.org/", "Maker", "Open the page?", "Cannot open"));
    expected = {"message Open the page? | Maker yes/no", "connected?", "open https://example.org/"};
    EXPECT_EQ(shell.calls, expected);
}

TEST(OpenUrlSystem, TheSystemShellHandsTheAddressToTheBrowser)
{
    const char* logPath = std::getenv("GRAVLEN_BROWSER_LOG");
    if (!logPath || !*logPath)
        GTEST_SKIP() << "no stand-in browser log (run inside scripts/wine-session)";
    // The log is a path of the machine outside Wine; Wine maps it on drive Z:.
    const std::string path = std::string("Z:") + logPath;
    HostWindow host;
    TestEditor editor;
    ASSERT_NE(editor.graphics->OpenWindow(host.Handle()), nullptr);
    if (!DefaultShellLayer().ConnectedToInternet())
        GTEST_SKIP() << "the system reports no connection here";

    char url[128];
    // The tick count makes the address differ between runs, so a line left in the log by an
    // earlier run does not pass for this one.
    std::snprintf(url, sizeof url, "https://example.invalid/gravlen-window-test-%lu", GetTickCount());
    EXPECT_TRUE(editor.graphics->OpenUrl(url, nullptr, nullptr, nullptr));
    // The browser is started asynchronously.
    const bool logged = PumpUntil(
        [&]
        {
            // Opened afresh at each poll, because another process writes the file. While it does
            // not exist the text stays empty and polling goes on.
            std::ifstream log(path);
            std::stringstream text;
            text << log.rdbuf();
            return text.str().find(url) != std::string::npos;
        },
        10000);
    EXPECT_TRUE(logged) << url << " not in " << path;
}
} // namespace
