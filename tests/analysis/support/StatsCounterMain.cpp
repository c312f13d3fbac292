// thudlantern-stats-counter FOLDER COUNT HIT: records COUNT detections (hits when HIT is 1) into the
// statistics file under FOLDER, so that tests can run several writers in separate processes.
#include "Analysis/Statistics/DetectionStatistics.h"

#include <cstdio>

int main (int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf (stderr, "usage: thudlantern-stats-counter FOLDER COUNT HIT\n");
        return 2;
    }

    const Thudlantern::DetectionStatistics statistics (
        juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1])));
    const int count = juce::String (argv[2]).getIntValue();
    const bool hit = juce::String (argv[3]).getIntValue() != 0;
    int dropped = 0;

    for (int i = 0; i < count; ++i)
        if (!statistics.recordDetection (hit))
            ++dropped;

    if (dropped > 0)
    {
        std::fprintf (stderr, "thudlantern-stats-counter: %d of %d detections not recorded\n", dropped, count);
        return 1;
    }

    return 0;
}
