/*
 * Implements the GUI tests' shared support: a private home folder and display set-up at static
 * initialisation, factories that build the processor and editor as a host does, message pumping,
 * image helpers and a synthetic mouse. Tests build a processor, then its editor, pump the queue
 * for timers and asynchronous updates, and feed input through Mouse, which needs its component on
 * the desktop so it has a peer. Settings live under the private home, so clearSettings resets
 * every test to the defaults.
 */
#include "GuiTestSupport.h"
#include "PrivateHome.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdlib>

// JUCE's message dispatch step for Linux. Modal loops are off in this build, so the public
// runDispatchLoopUntil is not available; tests pump the queue through this instead.
namespace juce
{
// Declared here because JUCE defines it but leaves it out of its public headers.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace nimbrel::test
{
namespace
{
/** A bare virtual display has never run a window manager, so the window-manager atoms that JUCE
    looks up without creating are missing and setting window properties with them fails fatally.
    Interning them once, on a connection kept open so the server keeps them, makes the display
    look like a desktop's. */
struct DesktopAtoms
{
    // Opens a separate connection to the display named by the environment and interns each atom,
    // which creates any the server lacks.
    DesktopAtoms()
    {
        display = XOpenDisplay (nullptr);
        // Without a display there is nothing to prepare; the GUI tests will then fail on their
        // own.
        if (display == nullptr)
            return;
        for (auto* name : {"WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
                           "_NET_WM_PING", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN",
                           "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO",
                           "_NET_WM_ALLOWED_ACTIONS", "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_MOTIF_WM_HINTS",
                           "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE", "KWM_WIN_DECORATION", "_WIN_HINTS"})
            XInternAtom (display, name, False);
        // Waits until the server has handled every intern request, so the atoms exist before JUCE
        // connects.
        XSync (display, False);
    }

    Display* display = nullptr;
};

// Both run at static initialisation, before main creates the JUCE environment.
const bool homeReady = !privateHome().empty();
// Constructed only for its constructor's effect; nothing reads it afterwards.
const DesktopAtoms desktopAtoms;
} // namespace

juce::File testHome()
{
    return juce::File (privateHome());
}

juce::File settingsFile()
{
    return testHome().getChildFile (".config/Quorvath/settings.json");
}

void clearSettings()
{
    // Deleting the folder, not just the file, also removes anything else the editor wrote beside
    // it.
    settingsFile().getParentDirectory().deleteRecursively();
    settingsFile().getParentDirectory().deleteFile();
}

std::unique_ptr<QVT::NimbrelProcessor> makeProcessor (std::unique_ptr<QVT::BaseDsp> engine)
{
    // Fails the calling test if the private home could not be set up, though the processor is
    // still built.
    EXPECT_TRUE (homeReady);
    // With an engine, the plugin is made around it; otherwise it is made through the host entry
    // point, as a host would.
    if (engine != nullptr)
        return QVT::createNimbrelPlugin (std::move (engine));
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    auto* nimbrel = dynamic_cast<QVT::NimbrelProcessor*> (processor.get());
    if (nimbrel == nullptr)
        return {};
    // Ownership moves out of the first pointer only after the cast succeeds; on failure that
    // pointer deletes the object.
    processor.release();
    return std::unique_ptr<QVT::NimbrelProcessor> (nimbrel);
}

std::unique_ptr<QVT::NimbrelEditor> makeEditor (QVT::NimbrelProcessor& processor)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto* nimbrel = dynamic_cast<QVT::NimbrelEditor*> (editor.get());
    if (nimbrel == nullptr)
        return {};
    editor.release();
    return std::unique_ptr<QVT::NimbrelEditor> (nimbrel);
}

void pumpMessages (int milliseconds)
{
    // Even with 0 ms, the loop below drains the queue once.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)milliseconds;
    do
    {
        // Dispatches until the queue is empty, then sleeps 1 ms so timers and other threads can
        // post more.
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
        juce::Thread::sleep (1);
    } while (juce::Time::getMillisecondCounter() < end);
}

bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMilliseconds;
    // The condition is checked before the first pump, so one that already holds returns true
    // immediately.
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        // Pumps in 5 ms slices so the condition is checked often and the timeout overshoots by
        // only a few milliseconds.
        pumpMessages (5);
    }
    return true;
}

juce::Image render (juce::Component& component, float scale)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, scale);
}

juce::Image expectedFrame (const juce::Image& strip, int frameIndex, int frameHeight, int w, int h)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    // Takes the frame's horizontal band of the strip: frame 2 of 40-pixel frames starts at y = 80,
    // scaled to w by h.
    g.drawImage (strip, 0, 0, w, h, 0, frameIndex * frameHeight, strip.getWidth(), frameHeight);
    return image;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    // Images of different sizes never match, and the pixel loop assumes equal sizes.
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

void setParameter (QVT::BaseProcessor& processor, int index, float normalisedValue)
{
    auto* parameter = processor.getParameterTree().getParameter (processor.getParameterId (index));
    ASSERT_NE (parameter, nullptr);
    // Wrapping the change in a gesture makes it look like a host's edit.
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (normalisedValue);
    parameter->endChangeGesture();
}

//==============================================================================
Mouse::Mouse (juce::Component& topLevel) : component (topLevel), time (juce::Time::currentTimeMillis())
{
    // Putting the component on the desktop gives it the peer that send needs.
    component.addToDesktop (0);
    component.setVisible (true);
}

Mouse::~Mouse()
{
    component.removeFromDesktop();
}

void Mouse::send (juce::Point<int> position, juce::ModifierKeys mods)
{
    auto* peer = component.getPeer();
    ASSERT_NE (peer, nullptr);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position.toFloat(), mods,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
}

void Mouse::press (juce::Point<int> position, juce::ModifierKeys::Flags button)
{
    time += 1000; // far enough apart that separate clicks never count as a double-click
    send (position, {});
    // A move without buttons comes first so the component sees the pointer arrive before the
    // press.
    send (position, juce::ModifierKeys (button));
}

void Mouse::release (juce::Point<int> position)
{
    // Releases 10 ms after the press, well inside a click.
    time += 10;
    send (position, {});
}

void Mouse::click (juce::Point<int> position, juce::ModifierKeys::Flags button)
{
    press (position, button);
    release (position);
}

void Mouse::doubleClick (juce::Point<int> position)
{
    click (position);
    time += 50;
    // The second press is 50 ms after the first click's release and skips press's 1000 ms jump, so
    // JUCE counts it as a double-click.
    send (position, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    release (position);
}

void Mouse::drag (juce::Point<int> from, std::initializer_list<juce::Point<int>> path)
{
    press (from);
    auto last = from;
    for (auto point : path)
    {
        time += 10;
        // Each step holds the left button, so the component sees a drag rather than a hover.
        send (point, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
        last = point;
    }
    release (last);
}

} // namespace nimbrel::test
