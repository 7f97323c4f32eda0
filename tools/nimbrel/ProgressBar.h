#pragma once

#include <juce_core/juce_core.h>

#include <cstdio>

namespace QVT::Cli
{
/** A one-line progress bar with the time left, redrawn in place on a terminal. Draws nothing
    when the stream is not a terminal, so logs and pipes stay clean. */
class ProgressBar
{
public:
    /** Draws on the stream only if it is a terminal. */
    explicit ProgressBar (std::FILE* stream = stderr);
    /** Clears the line it drew. */
    ~ProgressBar();

    /** Redraws for the fraction done (0..1), at most a few times a second. */
    void update (double fractionDone);

    /** The bar as drawn for a fraction and the seconds left (negative: unknown). */
    static juce::String format (double fractionDone, double secondsLeft, int width = 30);

private:
    std::FILE* stream;
    bool enabled;
    double firstMs = -1.0, firstFraction = 0.0; // the first report: the estimate runs from here
    double lastDrawMs = 0.0;
};

} // namespace QVT::Cli
