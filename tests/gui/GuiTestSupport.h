#pragma once

#include "BaseDsp.h"
#include "NimbrelEditor.h"
#include "NimbrelPlugin.h"
#include "NimbrelProcessor.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>

namespace nimbrel::test
{
/** The home folder of this test run: a fresh temporary folder, so the editor's settings file and
    the documents folder never touch the real user's. Set before the first test runs. */
juce::File testHome();

/** The settings file the editors of this run read and write. */
juce::File settingsFile();

/** Removes the settings folder, so the next editor opens with the defaults. */
void clearSettings();

/** A processor made the way a host makes it; with an engine, driving that one instead of the reverb. */
std::unique_ptr<QVT::NimbrelProcessor> makeProcessor (std::unique_ptr<QVT::BaseDsp> engine = nullptr);

/** The processor's editor, made the way a host makes it. */
std::unique_ptr<QVT::NimbrelEditor> makeEditor (QVT::NimbrelProcessor& processor);

/** The GUI tests' fixture: a processor made as a host makes it and its editor, with the settings
    file removed before and after and the process-wide GUI size reset. */
class EditorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearSettings();
        processor = makeProcessor();
        ASSERT_NE (processor, nullptr);
        editor = makeEditor (*processor);
        ASSERT_NE (editor, nullptr);
        prepareEditor();
    }

    /** A fixture's own set-up of the editor (its desktop services), after the editor is made. */
    virtual void prepareEditor() {}

    void TearDown() override
    {
        editor.reset();
        processor.reset();
        juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
        clearSettings();
    }

    std::unique_ptr<QVT::NimbrelProcessor> processor;
    std::unique_ptr<QVT::NimbrelEditor> editor;
};

/** Dispatches pending messages (timers, async updates) for about this long. */
void pumpMessages (int milliseconds);

/** Dispatches messages until the condition holds or the time is up; returns the condition. The
    default limit is generous: a loaded machine may take seconds, and only a fault takes a minute. */
bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 60000);

/** The component rendered into an image at its own size times scale. */
juce::Image render (juce::Component& component, float scale = 1.0f);

/** One frame of a film strip drawn into a w x h image, as a widget would draw it. */
juce::Image expectedFrame (const juce::Image& strip, int frameIndex, int frameHeight, int w, int h);

/** True when both images have the same size and identical pixels. */
bool samePixels (const juce::Image& a, const juce::Image& b);

/** Sets a parameter as a host does, as one gesture, with listeners told synchronously. */
void setParameter (QVT::BaseProcessor& processor, int index, float normalisedValue);

/** An engine stand-in whose meter values a test sets; everything else does nothing. */
struct FakeDsp : QVT::BaseDsp
{
    using QVT::BaseDsp::BaseDsp;
    void prepareToPlay (double, int, int, int) override {}
    void releaseResources() override {}
    void parameterChanged (int, float) override {}
    void processFloat (int, const float* const*, float* const*) override {}
    void processDouble (int, const double* const*, double* const*) override {}
    void processBypassedFloat (int, const float* const*, float* const*) override {}
    void processBypassedDouble (int, const double* const*, double* const*) override {}
    double getMeterValue (int index) override { return index == 0 ? meter.load() : 0.0; }

    std::atomic<double> meter{0.0};
};

/** Feeds real mouse events to a component placed on the (virtual) desktop, through its window,
    so hit-testing, listeners and click counting happen as they do for a user. */
class Mouse
{
public:
    explicit Mouse (juce::Component& topLevel);
    ~Mouse();

    void click (juce::Point<int> position, juce::ModifierKeys::Flags button = juce::ModifierKeys::leftButtonModifier);
    void doubleClick (juce::Point<int> position);
    /** Presses at from, moves through each step and releases at the last position. */
    void drag (juce::Point<int> from, std::initializer_list<juce::Point<int>> path);
    void press (juce::Point<int> position, juce::ModifierKeys::Flags button = juce::ModifierKeys::leftButtonModifier);
    void release (juce::Point<int> position);

private:
    void send (juce::Point<int> position, juce::ModifierKeys mods);

    juce::Component& component;
    juce::int64 time;
};

} // namespace nimbrel::test
