#pragma once

#include "CommandLine.h"

namespace QVT::Cli
{
/** Each command prints a one-line summary on success and a one-line error on failure, and
    returns the process exit code (0 on success). Nothing is written when an input is bad. */
int runRender (const Settings& settings);
int runDemo (const Settings& settings);
int runIr (const Settings& settings);

/** Usage text: the overview for an empty topic, otherwise the named command's. */
juce::String helpText (const juce::String& topic);

/** Prints "nimbrel: <message>" on the error stream and returns the exit code for it. */
int reportError (const juce::String& message);

/** A path from the command line, relative to the current folder. */
juce::File resolvePath (const juce::String& path);

/** "-3.1 dBFS", or "-inf dBFS" for silence. */
juce::String decibelText (double decibels);

} // namespace QVT::Cli
