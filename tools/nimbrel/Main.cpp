#include "Commands.h"

#include <juce_events/juce_events.h>

#include <iostream>

// nimbrel: renders audio files through the NIMBREL processor. See helpText() for the commands.
int main (int argc, char* argv[])
{
    // The processor's parameter tree and the image code expect an initialised framework.
    juce::ScopedJuceInitialiser_GUI framework;

    return juce::ConsoleApplication::invokeCatchingFailures (
        [&]
        {
            juce::StringArray arguments;
            for (auto& argument : juce::ArgumentList (argc, argv).arguments)
                arguments.add (argument.text);

            auto parsed = QVT::Cli::parseCommandLine (arguments);
            if (!parsed.settings)
            {
                QVT::Cli::reportError (parsed.error);
                return 2;
            }

            const auto& settings = *parsed.settings;
            switch (settings.command)
            {
                case QVT::Cli::Command::render:
                    return QVT::Cli::runRender (settings);
                case QVT::Cli::Command::demo:
                    return QVT::Cli::runDemo (settings);
                case QVT::Cli::Command::ir:
                    return QVT::Cli::runIr (settings);
                case QVT::Cli::Command::help:
                    break;
            }
            std::cout << QVT::Cli::helpText (settings.helpTopic);
            return 0;
        });
}
