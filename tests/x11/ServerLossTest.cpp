// The X server holding an open editor goes away (a crash, an XWayland restart) while the host
// process itself has no X connection: the host must live on, close the editor and end normally.
// The host is a process of its own (ServerLossHost.cpp) on a server of its own, killed by its pid.
#include "X11TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
// What the child printed, until pattern appears or timeoutMs passed.
bool ReadUntil(int fd, std::string& out, const char* pattern, int timeoutMs)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (out.find(pattern) == std::string::npos)
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd readable = {fd, POLLIN, 0};
        if (poll(&readable, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char buffer[256];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return out.find(pattern) != std::string::npos;
        out.append(buffer, static_cast<size_t>(n));
    }
    return true;
}

TEST(ServerLoss, TheHostOutlivesTheXServerOfItsOpenEditor)
{
    PrivateXServer doomed(24, false);
    ASSERT_TRUE(doomed.Running()) << "Xvfb did not start";

    int toChild[2], fromChild[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(fromChild), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 2);
    posix_spawn_file_actions_addclose(&actions, toChild[1]);
    posix_spawn_file_actions_addclose(&actions, fromChild[0]);
    std::vector<std::string> environment = {"DISPLAY=" + doomed.Display()};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0)
            environment.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const char* argv[] = {SERVER_LOSS_HOST_PATH, GRAVLEN_MODULE_PATH, nullptr};
    pid_t child = 0;
    const int spawned =
        posix_spawn(&child, SERVER_LOSS_HOST_PATH, &actions, nullptr, const_cast<char**>(argv), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(toChild[0]);
    close(fromChild[1]);
    ASSERT_EQ(spawned, 0);

    std::string output;
    const bool opened = ReadUntil(fromChild[0], output, "open\n", 20000);
    if (opened)
    {
        doomed.Kill();
        EXPECT_EQ(write(toChild[1], "gone\n", 5), 5);
        ReadUntil(fromChild[0], output, "done\n", 20000);
    }
    close(toChild[1]);

    // The child ends by itself; one that hangs is reported and killed.
    int status = 0;
    pid_t ended = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((ended = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until)
        usleep(20000);
    if (ended == 0)
    {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        ADD_FAILURE() << "the host hung; it printed:\n" << output;
    }
    close(fromChild[0]);
    ASSERT_TRUE(opened) << output;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "ended with " << (WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)) << ":\n"
        << output;
    EXPECT_NE(output.find("close 1\n"), std::string::npos) << output;
    EXPECT_NE(output.find("second close 0\n"), std::string::npos) << output;
    EXPECT_NE(output.find("audio ok\n"), std::string::npos) << output;
    EXPECT_EQ(output.find("X connection"), std::string::npos) << "Xlib's message for a connection of ours";
}
} // namespace
