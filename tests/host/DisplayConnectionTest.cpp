// The built plug-ins and the X display: a host that only loads, prepares, plays, saves and restores
// NIMBREL gets no display connection from it, with or without a display to connect to; with no
// DISPLAY there is no default server either; and a display that goes away while an editor is open
// closes the editor and leaves the host running. Every connection the process makes goes through
// connect() below, which notes those to an X server (what strace -e connect would show).

#include "HostTestSupport.h"
#include "MessagePump.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

extern char** environ;

using namespace nimbrel::test;

namespace
{
std::mutex connectionsLock;
std::vector<std::string> xConnections;

// An X server listens on /tmp/.X11-unix/X<n> (also as an abstract socket) and on TCP 6000 + n.
std::string xServerAddress (const sockaddr* address, socklen_t length)
{
    if (address == nullptr)
        return {};
    if (address->sa_family == AF_UNIX && length > offsetof (sockaddr_un, sun_path))
    {
        const auto* local = reinterpret_cast<const sockaddr_un*> (address);
        const auto size = std::min<std::size_t> (length - offsetof (sockaddr_un, sun_path), sizeof (local->sun_path));
        std::string path (local->sun_path, size);
        if (!path.empty() && path[0] == '\0')
            path[0] = '@';
        path = path.c_str();
        return path.find ("/.X11-unix/X") != std::string::npos ? path : std::string();
    }
    int port = -1;
    if (address->sa_family == AF_INET && length >= sizeof (sockaddr_in))
        port = ntohs (reinterpret_cast<const sockaddr_in*> (address)->sin_port);
    if (address->sa_family == AF_INET6 && length >= sizeof (sockaddr_in6))
        port = ntohs (reinterpret_cast<const sockaddr_in6*> (address)->sin6_port);
    return port >= 6000 && port < 6064 ? "tcp port " + std::to_string (port) : std::string();
}

std::vector<std::string> connectionsSoFar()
{
    std::lock_guard<std::mutex> lock (connectionsLock);
    return xConnections;
}
} // namespace

// Interposed for the whole process, the loaded plug-ins and Xlib's transport included (the
// executable exports it, see CMakeLists.txt); every attempt counts, whether a server answers or not.
extern "C" int connect (int socket, const sockaddr* address, socklen_t length)
{
    static auto* next = reinterpret_cast<int (*) (int, const sockaddr*, socklen_t)> (dlsym (RTLD_NEXT, "connect"));
    auto server = xServerAddress (address, length);
    if (!server.empty())
    {
        std::lock_guard<std::mutex> lock (connectionsLock);
        xConnections.push_back (std::move (server));
    }
    return next (socket, address, length);
}

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

/** A virtual X server of this test's own; it picks a free display number itself. */
class VirtualDisplay
{
public:
    VirtualDisplay()
    {
        int pipeEnds[2];
        if (::pipe (pipeEnds) != 0)
            return;
        const auto fd = std::to_string (pipeEnds[1]);
        std::vector<std::string> args{"Xvfb", "-displayfd", fd, "-screen", "0", "800x600x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back (a.data());
        argv.push_back (nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addclose (&actions, pipeEnds[0]);
        posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp (&server, "Xvfb", &actions, nullptr, argv.data(), environ) != 0)
            server = 0;
        posix_spawn_file_actions_destroy (&actions);
        ::close (pipeEnds[1]);

        // The server writes its number once it accepts connections; a loaded machine may take a
        // while to start it.
        std::string text;
        pollfd ready{pipeEnds[0], POLLIN, 0};
        char c;
        while (server != 0 && ::poll (&ready, 1, 120000) == 1 && ::read (pipeEnds[0], &c, 1) == 1 && c != '\n')
            text += c;
        ::close (pipeEnds[0]);
        if (!text.empty())
            name = ":" + text;
    }

    ~VirtualDisplay() { stop(); }

    bool started() const { return !name.empty(); }
    const std::string& getName() const { return name; }

    /** Ends the server and waits until it has gone. */
    void stop()
    {
        if (server == 0)
            return;
        ::kill (server, SIGTERM);
        ::waitpid (server, nullptr, 0);
        server = 0;
    }

private:
    pid_t server = 0;
    std::string name;
};

/** DISPLAY as the test needs it, restored afterwards. */
class DisplayVariable
{
public:
    explicit DisplayVariable (const std::string& value)
    {
        if (auto* old = std::getenv ("DISPLAY"))
            before = old;
        hadOne = std::getenv ("DISPLAY") != nullptr;
        if (value.empty())
            ::unsetenv ("DISPLAY");
        else
            ::setenv ("DISPLAY", value.c_str(), 1);
        ::unsetenv ("XAUTHORITY");
    }
    ~DisplayVariable()
    {
        if (hadOne)
            ::setenv ("DISPLAY", before.c_str(), 1);
        else
            ::unsetenv ("DISPLAY");
    }

private:
    std::string before;
    bool hadOne = false;
};

void play (juce::AudioPluginInstance& plugin, int blocks)
{
    juce::AudioBuffer<float> audio (2, blockSize);
    juce::MidiBuffer midi;
    for (int b = 0; b < blocks; ++b)
    {
        audio.clear();
        audio.setSample (0, 0, 1.0f);
        plugin.processBlock (audio, midi);
    }
}

/** Load, prepare, play, save, restore into a second instance and play that: what a render
    server or a batch tool does with a plug-in. */
void playSaveAndRestore (PluginFormat format)
{
    juce::String error;
    auto plugin = loadBuiltPlugin (format, rate, blockSize, error);
    ASSERT_NE (plugin, nullptr) << error;
    plugin->prepareToPlay (rate, blockSize);
    play (*plugin, 20);
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    EXPECT_GT (state.getSize(), 0u);

    auto restored = loadBuiltPlugin (format, rate, blockSize, error);
    ASSERT_NE (restored, nullptr) << error;
    restored->setStateInformation (state.getData(), (int)state.getSize());
    restored->prepareToPlay (rate, blockSize);
    play (*restored, 20);
    restored->releaseResources();
    plugin->releaseResources();
    // Whatever the instances posted to the message thread is delivered before they are judged.
    pumpMessages (50);
}

class DisplayConnection : public ::testing::TestWithParam<PluginFormat>
{
};

std::string listed (const std::vector<std::string>& connections)
{
    std::string text;
    for (auto& c : connections)
        text += " " + c;
    return text;
}
} // namespace

TEST_P (DisplayConnection, noneWithoutDisplayVariable)
{
    DisplayVariable noDisplay ("");
    playSaveAndRestore (GetParam());
    EXPECT_EQ (connectionsSoFar().size(), 0u) << "X connections:" << listed (connectionsSoFar());
}

// A display is there, but nothing asks for it; when it goes away the host goes on.
TEST_P (DisplayConnection, noneWhileADisplayRunsAndStops)
{
    VirtualDisplay display;
    ASSERT_TRUE (display.started());
    DisplayVariable variable (display.getName());

    playSaveAndRestore (GetParam());
    display.stop();
    playSaveAndRestore (GetParam());
    EXPECT_EQ (connectionsSoFar().size(), 0u) << "X connections:" << listed (connectionsSoFar());
}

// With DISPLAY unset the framework (the same library the binaries are built from) finds no
// display, rather than trying whichever server listens as :0.
TEST (DisplayConnection, noDefaultServerWithoutDisplayVariable)
{
    DisplayVariable noDisplay ("");
    EXPECT_EQ (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr);
    EXPECT_EQ (connectionsSoFar().size(), 0u) << "X connections:" << listed (connectionsSoFar());
}

// The server of an open editor goes away: the editor's window closes, and the host plays on,
// saves, and closes the plug-in.
TEST_P (DisplayConnection, aLostDisplayClosesTheEditorAndTheHostGoesOn)
{
    VirtualDisplay display;
    ASSERT_TRUE (display.started());
    DisplayVariable variable (display.getName());

    juce::String error;
    auto plugin = loadBuiltPlugin (GetParam(), rate, blockSize, error);
    ASSERT_NE (plugin, nullptr) << error;
    plugin->prepareToPlay (rate, blockSize);
    play (*plugin, 4);

    keepXErrorsNonFatal();
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->addToDesktop (0);
    editor->setVisible (true);
    pumpMessages (200);
    ASSERT_TRUE (editor->isOnDesktop());
    EXPECT_GT (connectionsSoFar().size(), 0u) << "the editor opened without a display connection";

    display.stop();
    const auto limit = juce::Time::getMillisecondCounterHiRes() + 60000.0;
    while (editor->isOnDesktop() && juce::Time::getMillisecondCounterHiRes() < limit)
        pumpMessages (20);
    EXPECT_FALSE (editor->isOnDesktop()) << "the editor's window stayed open on a display that has gone";

    play (*plugin, 4);
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    EXPECT_GT (state.getSize(), 0u);
    editor.reset();
    pumpMessages (50);
    plugin->releaseResources();
    plugin.reset();
}

INSTANTIATE_TEST_SUITE_P (BuiltPlugins, DisplayConnection, allFormats, formatTestName);
