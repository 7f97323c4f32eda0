/*
 * Tests the reverb's editor by driving real editor objects: where its parts sit and stack, how
 * knobs, lamp and needle follow their parameters, and how mouse input, menu commands and the about
 * panel behave. Most tests use EditorTest, which builds on EditorFixture's fresh processor and
 * editor and swaps the menu service for a counter. Input goes through the Mouse helper so that
 * hit-testing and click counting run as they do for a user. Anything updated asynchronously is
 * awaited with pumpMessages or pumpUntil before it is checked. Tests that change process-wide
 * state, such as the GUI size, restore it before they end.
 */
#include "GuiTestSupport.h"

#include "ImageMeter.h"

#include <NimbrelBuildInfo.h>

#include <gtest/gtest.h>

using namespace nimbrel::test;

namespace
{
// Fixture whose editor counts menu requests instead of showing them, so tests can check when a
// click or command opens the menu.
class EditorTest : public EditorFixture
{
protected:
    void prepareEditor() override
    {
        // Replaces only the menu service; the other desktop services stay as the fixture made
        // them.
        editor->commands.services.showMenu = [this] (const juce::PopupMenu&, QVT::DesktopServices::MenuResult)
        { ++menusShown; };
    }

    QVT::Toggle& lamp() { return *editor->toggles[0]; }
    // A reference dynamic_cast, so a first meter that is not an ImageMeter throws std::bad_cast
    // rather than yielding null.
    QVT::ImageMeter& needle() { return dynamic_cast<QVT::ImageMeter&> (*editor->meters[0]); }
    bool aboutInFront() const
    {
        // JUCE paints later children over earlier ones, so the about panel is in front exactly
        // when it is the last child.
        return editor->getIndexOfChildComponent (&editor->about) == editor->getNumChildComponents() - 1;
    }
    // The lamp's state is shown by which of the two background images is installed, so image
    // identity is the check.
    bool showsLitPanel() const { return editor->background.getImage() == editor->backgroundOn; }

    int menusShown = 0;
};
} // namespace

// Each child must match its artwork rectangle, and the editor must snap back to the artwork's size
// when a host asks for another.
TEST_F (EditorTest, layoutMatchesTheArtworkAndKeepsItsSize)
{
    namespace Layout = QVT::Artwork::Layout;
    const juce::Rectangle<int> whole (0, 0, Layout::panelWidth, Layout::panelHeight + Layout::footerHeight);
    const juce::Rectangle<int> panel (0, 0, Layout::panelWidth, Layout::panelHeight);
    EXPECT_EQ (editor->getBounds(), whole);
    EXPECT_TRUE (editor->isOpaque());

    struct Placement
    {
        const char* name;
        juce::Component* child;
        juce::Rectangle<int> bounds;
    };
    // The background and the about panel both cover only the panel area; the footer below them
    // belongs to the editor itself.
    const Placement placements[] = {
        {"background", &editor->background, panel},
        {"banner", &editor->bannerButton, Layout::bannerButton},
        {"settings", &editor->settingsButton, Layout::settingsButton},
        {"about", &editor->about, panel},
        {"about hot spot", &editor->aboutButton, Layout::productName},
        {"bass cut", editor->knobs[0], Layout::knobWells[0]},
        {"damper", editor->knobs[1], Layout::knobWells[1]},
        {"pre-delay", editor->knobs[2], Layout::knobWells[2]},
        {"dry/wet", editor->knobs[3], Layout::knobWells[3]},
        {"lamp", editor->toggles[0], Layout::lampSocket},
        {"needle", editor->meters[0], Layout::meterWindow},
    };
    auto check = [&]
    {
        for (const auto& p : placements)
        {
            // Names the child in any failure message, since every placement is checked by the same
            // line.
            SCOPED_TRACE (p.name);
            EXPECT_EQ (p.child->getBounds(), p.bounds);
        }
    };
    check();

    // A host-requested 1500 by 400 size must be refused: the editor keeps the artwork's size and
    // every child keeps its place.
    editor->setBounds (40, 30, 1500, 400);
    EXPECT_EQ (editor->getBounds(), whole);
    check();

    // Back to front: about, background, footer buttons, hot spot, then the product's controls.
    const juce::Component* order[] = {&editor->about,          &editor->background,  &editor->bannerButton,
                                      &editor->settingsButton, &editor->aboutButton, editor->knobs[0],
                                      editor->knobs[1],        editor->knobs[2],     editor->knobs[3],
                                      editor->toggles[0],      editor->meters[0]};
    // Checking the count first keeps the index loop below inside the editor's children.
    ASSERT_EQ (editor->getNumChildComponents(), (int)std::size (order));
    for (int i = 0; i < (int)std::size (order); ++i)
        EXPECT_EQ (editor->getChildComponent (i), order[i]) << "child " << i;
}

// The XXL choice scales the window by 2: the peer is 2 × 1280 = 2560 by 2 × 264 = 528, while local
// bounds and child rectangles stay at their unscaled artwork values.
TEST_F (EditorTest, largestSizeDoublesTheWindowButNotTheLayout)
{
    editor->commands.setUiSize (QVT::MenuCommands::sizeXXL);
    // getPeer returns null until the component is on the desktop, so the window size can only be
    // read after this.
    editor->addToDesktop (0);
    auto* peer = editor->getPeer();
    ASSERT_NE (peer, nullptr);
    EXPECT_EQ (peer->getBounds().getWidth(), 2560);
    EXPECT_EQ (peer->getBounds().getHeight(), 528);
    EXPECT_EQ (editor->getLocalBounds(), juce::Rectangle<int> (0, 0, 1280, 264));
    EXPECT_EQ (editor->settingsButton.getBounds(), juce::Rectangle<int> (1234, 236, 23, 27));
    editor->removeFromDesktop();
    // The size is process-wide, so it goes back to M for the tests that follow.
    editor->commands.setUiSize (QVT::MenuCommands::sizeM);
}

TEST_F (EditorTest, controlsAreBoundToTheirParameters)
{
    using namespace QVT::Parameters;
    // Listed in the same order as editor->knobs, so indices[i] names the parameter of knobs[i].
    const Index indices[] = {bassCut, damper, delay, mix};
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (describe (indices[i]).id);
        EXPECT_EQ (editor->knobs[i]->getComponentID(), describe (indices[i]).id);
        EXPECT_EQ (editor->getControlParameterIndex (*editor->knobs[i]), indices[i]);
    }
    EXPECT_EQ (lamp().getComponentID(), describe (power).id);
    EXPECT_EQ (editor->getControlParameterIndex (lamp()), power);
    // Components that drive no parameter report -1.
    EXPECT_EQ (editor->getControlParameterIndex (editor->background), -1);
    EXPECT_EQ (editor->getControlParameterIndex (editor->settingsButton), -1);

    // The attachments give each knob its parameter's range and default.
    EXPECT_DOUBLE_EQ (editor->knobs[1]->getMaximum(), 9.0);
    // The damper's default of 4 on a 0 to 9 range is 4/9 ≈ 0.444 of the way round, which is strip
    // frame 44.
    EXPECT_DOUBLE_EQ (editor->knobs[1]->getValue(), 4.0);
    EXPECT_EQ (editor->knobs[1]->getFrameIndex(), 44);
    // 0.166 is the mix default, and a double-click returns the knob to the same value.
    EXPECT_NEAR (editor->knobs[3]->getValue(), 0.166, 1e-6);
    EXPECT_NEAR (editor->knobs[3]->getDoubleClickReturnValue(), 0.166, 1e-6);
}

// The Bass Cut knob points at the corner it plays on the printed scale, whose marks sit at octaves
// of the corner (100 Hz half-way round); the parameter keeps its own values.
TEST_F (EditorTest, bassCutKnobPointsAtItsCornerOnTheScale)
{
    auto& knob = *editor->knobs[0];
    auto* parameter = processor->getParameterTree().getParameter (processor->getParameterId (QVT::Parameters::bassCut));
    struct Case
    {
        const char* text;
        int frame;
    };
    for (const auto& c : {Case{"10 Hz", 0}, Case{"20 Hz", 15}, Case{"100 Hz", 50}, Case{"109 Hz", 51},
                          Case{"300 Hz", 73}, Case{"1000 Hz", 100}})
    {
        SCOPED_TRACE (c.text);
        // Sets the parameter from its display text so that each case reads as the scale does; the
        // knob catches up asynchronously, so messages are pumped before the frame is read.
        parameter->setValueNotifyingHost (parameter->getValueForText (c.text));
        pumpMessages (50);
        EXPECT_EQ (knob.getFrameIndex(), c.frame);
    }
    // Half-way round is 100 Hz, not half the value.
    EXPECT_NEAR (knob.proportionOfLengthToValue (0.5), 90.0 / 990.0, 1e-6);
    // 90/990 is where 100 Hz falls on a straight 10 to 1000 Hz range, (100 − 10)/(1000 − 10); the
    // knob skews it to half-way round.
    EXPECT_NEAR (knob.valueToProportionOfLength (90.0 / 990.0), 0.5, 1e-6);
}

TEST_F (EditorTest, linearDragCoversTheRangeInTheChosenDistance)
{
    auto& mix = *editor->knobs[3];
    const auto centre = mix.getBounds().getCentre();
    Mouse mouse (*editor);

    struct DragCase
    {
        QVT::MenuCommands::MenuChoice sensitivity;
        int pixels;
    };
    // Each sensitivity is the number of pixels a drag needs to cover the whole range.
    for (auto c :
         {DragCase{QVT::MenuCommands::sensitivityNormal, 215}, DragCase{QVT::MenuCommands::sensitivityMedium, 290},
          DragCase{QVT::MenuCommands::sensitivityLow, 370}})
    {
        SCOPED_TRACE (c.pixels);
        editor->commands.setKnobSensitivity (c.sensitivity);
        EXPECT_EQ (mix.getMouseDragSensitivity(), c.pixels);

        setParameter (*processor, QVT::Parameters::mix, 0.0f);
        // One pixel short of the full distance leaves the value short of the top, e.g. 214/215 ≈
        // 0.9953 at Normal.
        mouse.drag (centre, {centre.translated (0, -(c.pixels - 1))});
        EXPECT_LT (mix.getValue(), 1.0);
        EXPECT_NEAR (mix.getValue(), (c.pixels - 1) / (double)c.pixels, 1e-6);

        setParameter (*processor, QVT::Parameters::mix, 0.0f);
        // Dragging the full distance reaches exactly the maximum.
        mouse.drag (centre, {centre.translated (0, -c.pixels)});
        EXPECT_DOUBLE_EQ (mix.getValue(), 1.0);
    }

    // Right and up add up: 107 + 108 = 215 pixels.
    editor->commands.setKnobSensitivity (QVT::MenuCommands::sensitivityNormal);
    setParameter (*processor, QVT::Parameters::mix, 0.0f);
    // The host-side parameter must follow the drag as well as the knob.
    mouse.drag (centre, {centre.translated (107, -108)});
    EXPECT_DOUBLE_EQ (mix.getValue(), 1.0);
    EXPECT_FLOAT_EQ (
        processor->getParameterTree().getParameter (processor->getParameterId (QVT::Parameters::mix))->getValue(),
        1.0f);

    // Left and down lower it, stopping at the minimum.
    mouse.drag (centre, {centre.translated (-100, 200)});
    // A net movement of −100 − 200 = −300 pixels is more than the 215-pixel range, so the value
    // clamps at 0.
    EXPECT_DOUBLE_EQ (mix.getValue(), 0.0);
}

// Switching between drag styles must leave the parameter's value where it was.
TEST_F (EditorTest, switchingKnobModeKeepsTheValue)
{
    auto& delay = *editor->knobs[2];
    setParameter (*processor, QVT::Parameters::delay, 0.3f);
    editor->commands.setKnobMode (QVT::MenuCommands::knobCircular);
    for (auto* knob : editor->knobs)
        EXPECT_EQ (knob->getSliderStyle(), juce::Slider::Rotary);
    EXPECT_NEAR (delay.getValue(), 0.3, 1e-6);

    editor->commands.setKnobMode (QVT::MenuCommands::knobLinear);
    for (auto* knob : editor->knobs)
        EXPECT_EQ (knob->getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_NEAR (delay.getValue(), 0.3, 1e-6);
}

TEST_F (EditorTest, lampClickAndAutomationSwapLampAndPanelTogether)
{
    ASSERT_TRUE (lamp().getToggleState());
    EXPECT_EQ (lamp().getFrameIndex(), 1); // inverted strip: the lit lamp is the second frame
    EXPECT_TRUE (showsLitPanel());

    auto* power = processor->getParameterTree().getParameter (processor->getParameterId (QVT::Parameters::power));
    Mouse mouse (*editor);
    const auto lampCentre = lamp().getBounds().getCentre();

    // One click turns power off: parameter, lamp frame and panel image all change at once.
    mouse.click (lampCentre);
    EXPECT_EQ (power->getValue(), 0.0f);
    EXPECT_EQ (lamp().getFrameIndex(), 0);
    EXPECT_FALSE (showsLitPanel());
    EXPECT_EQ (editor->background.getImage(), editor->backgroundOff);

    mouse.click (lampCentre);
    EXPECT_EQ (power->getValue(), 1.0f);
    EXPECT_EQ (lamp().getFrameIndex(), 1);
    EXPECT_TRUE (showsLitPanel());

    // A double-click is two clicks: power goes off and on again.
    int changes = 0;
    // Counts every value change the power parameter reports while the double-click runs.
    struct Counter : juce::AudioProcessorParameter::Listener
    {
        int& n;
        explicit Counter (int& count) : n (count) {}
        void parameterValueChanged (int, float) override { ++n; }
        void parameterGestureChanged (int, bool) override {}
    } counter (changes);
    power->addListener (&counter);
    // A double-click is two presses, so power toggles twice and finishes where it started.
    mouse.doubleClick (lampCentre);
    power->removeListener (&counter);
    EXPECT_EQ (changes, 2);
    EXPECT_EQ (power->getValue(), 1.0f);
    EXPECT_TRUE (showsLitPanel());

    // Host automation from the audio thread arrives through the message queue.
    std::thread host ([&] { power->setValueNotifyingHost (0.0f); });
    // Joining only guarantees the change was made; the editor sees it only once the message queue
    // is pumped.
    host.join();
    pumpUntil ([&] { return !lamp().getToggleState(); });
    EXPECT_FALSE (lamp().getToggleState());
    EXPECT_EQ (lamp().getFrameIndex(), 0);
    EXPECT_FALSE (showsLitPanel());

    // setParameter notifies listeners synchronously, so no pumping is needed before the checks.
    setParameter (*processor, QVT::Parameters::power, 1.0f);
    EXPECT_EQ (lamp().getFrameIndex(), 1);
    EXPECT_TRUE (showsLitPanel());
}

// Power is turned off before the editor exists, so the first image shown must already be the unlit
// one.
TEST (EditorOpening, withPowerOffShowsTheUnlitPanelAtOnce)
{
    clearSettings();
    auto processor = makeProcessor();
    setParameter (*processor, QVT::Parameters::power, 0.0f);
    auto editor = makeEditor (*processor);
    EXPECT_FALSE (editor->toggles[0]->getToggleState());
    EXPECT_EQ (editor->toggles[0]->getFrameIndex(), 0);
    EXPECT_EQ (editor->background.getImage(), editor->backgroundOff);
    // Both images must be loaded and distinct, or the background comparisons above would prove
    // nothing.
    EXPECT_FALSE (editor->backgroundOn.isNull());
    EXPECT_NE (editor->backgroundOn, editor->backgroundOff);
}

// A right-button release on the panel or footer opens the menu; right-clicks on controls and plain
// left clicks must not.
TEST_F (EditorTest, rightButtonReleaseOnPanelOrFooterOpensTheMenu)
{
    Mouse mouse (*editor);
    // (60, 40) lands on the panel background and (640, 250) on the footer below it.
    mouse.click ({60, 40});   // left click on the panel
    mouse.click ({640, 250}); // left click on the footer
    EXPECT_EQ (menusShown, 0);

    mouse.click ({60, 40}, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (menusShown, 1);
    mouse.click ({640, 250}, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (menusShown, 2);

    // Knobs and the lamp take the right-click themselves, so the count stays at 2.
    mouse.click (editor->knobs[0]->getBounds().getCentre(), juce::ModifierKeys::rightButtonModifier);
    mouse.click (lamp().getBounds().getCentre(), juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (menusShown, 2);

    // A left click on the settings button opens the menu.
    mouse.click (editor->settingsButton.getBounds().getCentre());
    EXPECT_EQ (menusShown, 3);

    // The footer stays usable while the about panel is in front.
    mouse.click (editor->aboutButton.getBounds().getCentre());
    // The about panel is now frontmost, yet the settings button beneath must still get the click.
    ASSERT_TRUE (aboutInFront());
    mouse.click (editor->settingsButton.getBounds().getCentre());
    EXPECT_EQ (menusShown, 4);
}

TEST_F (EditorTest, aboutPanelComesForwardAndGoesBackOnAClick)
{
    // At rest the about panel sits behind everything as child 0.
    EXPECT_EQ (editor->getIndexOfChildComponent (&editor->about), 0);
    EXPECT_EQ (editor->about.getName(), "About");
    EXPECT_TRUE (editor->about.isOpaque());
    EXPECT_EQ (editor->about.versionLabel.getText(), "VERSION 3.0.0 BUILD 336");
    EXPECT_EQ (editor->about.versionLabel.getText(),
               juce::String ("VERSION ") + QVT::BuildInfo::version + " BUILD " + QVT::BuildInfo::buildNumber);
    // Top right of the panel, where the product editor puts it.
    EXPECT_EQ (editor->about.versionLabel.getPosition(), juce::Point<int> (1140, 15));
    EXPECT_EQ (editor->about.versionLabel.getHeight(), 14);

    Mouse mouse (*editor);
    // A click anywhere but the product name leaves the about panel at the back.
    mouse.click ({60, 40}); // elsewhere on the panel: stays hidden
    EXPECT_FALSE (aboutInFront());

    mouse.click ({640, 50}); // the product name
    EXPECT_TRUE (aboutInFront());
    // Hiding the panel consumes the click, so this right-click opens no menu.
    mouse.click ({640, 50}, juce::ModifierKeys::rightButtonModifier); // any button hides it
    EXPECT_FALSE (aboutInFront());
    EXPECT_EQ (editor->getIndexOfChildComponent (&editor->about), 0);
    EXPECT_EQ (menusShown, 0);

    editor->commands.perform (QVT::MenuCommands::showAbout);
    EXPECT_TRUE (aboutInFront());
    // Repeating the command keeps the panel in front rather than toggling it away.
    editor->commands.perform (QVT::MenuCommands::showAbout);
    EXPECT_TRUE (aboutInFront());
    // A click on the panel's own text hides it as well.
    mouse.click (editor->about.versionLabel.getBounds().getCentre()); // the printed version hides it too
    EXPECT_FALSE (aboutInFront());
}

TEST_F (EditorTest, timerMovesTheNeedleToTheEnginesMeter)
{
    // The editor refers to its processor, so it is destroyed before the processor is replaced.
    editor.reset();
    auto fake = std::make_unique<FakeDsp>();
    auto* engine = fake.get();
    processor = makeProcessor (std::move (fake));
    editor = makeEditor (*processor);

    EXPECT_TRUE (editor->isTimerRunning());
    // The needle is refreshed every 41 ms, about 24 times a second.
    EXPECT_EQ (editor->getTimerInterval(), 41);

    engine->meter = 0.5;
    // The needle updates on the timer, so the test waits for the value to change from 0 before
    // comparing it.
    ASSERT_TRUE (pumpUntil ([&] { return needle().getValue() != 0.0; }));
    EXPECT_EQ (needle().getValue(), 0.5);
    EXPECT_EQ (needle().getFrameIndex(), 50);

    // A meter value above the needle's range is shown at its maximum of 1.0.
    engine->meter = 3.0;
    pumpUntil ([&] { return needle().getValue() != 0.5; });
    EXPECT_EQ (needle().getValue(), 1.0);
}

// Each editor must show its own engine's meter and power state, and closing editors and processors
// in mixed order must not disturb the editors still open.
TEST (SeveralEditors, eachFollowsItsOwnInstanceAndClosesCleanly)
{
    clearSettings();
    constexpr int count = 3;
    std::vector<std::unique_ptr<QVT::NimbrelProcessor>> processors;
    std::vector<FakeDsp*> engines;
    std::vector<std::unique_ptr<QVT::NimbrelEditor>> editors;
    for (int i = 0; i < count; ++i)
    {
        auto fake = std::make_unique<FakeDsp>();
        engines.push_back (fake.get());
        processors.push_back (makeProcessor (std::move (fake)));
        editors.push_back (makeEditor (*processors.back()));
        editors.back()->addToDesktop (0);
        editors.back()->setVisible (true);
        // Distinct meter values of 0.2, 0.4 and 0.6 show which engine each editor follows.
        engines.back()->meter = 0.2 * (i + 1);
    }

    setParameter (*processors[1], QVT::Parameters::power, 0.0f);
    // Waits until every needle has left 0, which means each editor's timer has run at least once.
    pumpUntil (
        [&]
        {
            for (auto& e : editors)
                if (e->meters[0]->getValue() == 0.0)
                    return false;
            return true;
        });
    for (int i = 0; i < count; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_DOUBLE_EQ (editors[(size_t)i]->meters[0]->getValue(), 0.2 * (i + 1));
        // Only processor 1 was switched off, so only its lamp is out.
        EXPECT_EQ (editors[(size_t)i]->toggles[0]->getToggleState(), i != 1);
    }

    // Close the middle one first, then a processor's editor after another processor is gone.
    editors[1].reset();
    // Gives any messages still queued for the closed editor time to run.
    pumpMessages (100);
    editors[0].reset();
    // Processor 0 goes after its editor, leaving editor 2 running beside a destroyed instance.
    processors[0].reset();
    engines[2]->meter = 0.9;
    // Editor 2 must still follow its engine after the other two instances are gone.
    pumpUntil ([&] { return editors[2]->meters[0]->getValue() == 0.9; });
    EXPECT_DOUBLE_EQ (editors[2]->meters[0]->getValue(), 0.9);
    editors[2].reset();
    // Editor 2 is already gone, so every processor is destroyed with no editor attached.
    processors.clear();
}
