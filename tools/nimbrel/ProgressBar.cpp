/*
 * Draws a one-line text progress bar with the estimated time left, redrawing it in place after a
 * carriage return on each update. It stays silent unless the stream is a terminal, so redirected
 * output gets no control characters.
 */
#include "ProgressBar.h"

#include <unistd.h>

namespace QVT::Cli
{
ProgressBar::ProgressBar (std::FILE* s) : stream (s), enabled (s != nullptr && isatty (fileno (s)) != 0) {}

ProgressBar::~ProgressBar()
{
    if (enabled && lastDrawMs > 0.0)
    {
        // Clears the bar's line so that later output starts on an empty line.
        std::fputs ("\r\033[K", stream);
        std::fflush (stream);
    }
}

void ProgressBar::update (double fractionDone)
{
    if (!enabled)
        return;

    auto now = juce::Time::getMillisecondCounterHiRes();
    if (firstMs < 0.0)
    {
        // Work before the first report (reading, preparing) does not count towards the pace.
        firstMs = now;
        firstFraction = fractionDone;
    }
    // Redraws at most every 100 ms, but always when the work is complete.
    if (now - lastDrawMs < 100.0 && fractionDone < 1.0)
        return;
    lastDrawMs = now;

    auto pace = (fractionDone - firstFraction) / juce::jmax (1.0e-9, now - firstMs); // fraction per ms
    // A negative time left means no pace is known yet, and format then leaves the time out.
    auto left = fractionDone > firstFraction ? (1.0 - fractionDone) / pace / 1000.0 : -1.0;
    std::fputs (("\r" + format (fractionDone, left)).toRawUTF8(), stream);
    std::fflush (stream);
}

juce::String ProgressBar::format (double fractionDone, double secondsLeft, int width)
{
    auto fraction = juce::jlimit (0.0, 1.0, fractionDone);
    auto filled = (int)std::round (fraction * width);
    auto text = "[" + juce::String::repeatedString ("#", filled) + juce::String::repeatedString ("-", width - filled) +
                "] " + juce::String (juce::roundToInt (fraction * 100.0)).paddedLeft (' ', 3) + "%";
    if (secondsLeft >= 0.0)
        text << "  " << juce::String (secondsLeft, 1) << " s left";
    return text;
}

} // namespace QVT::Cli
