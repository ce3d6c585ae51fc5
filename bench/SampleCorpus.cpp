// Real WAV and AIFF files through the sample load, as a user reaches it: each file loaded into
// WAVE A as a chosen file is loaded (its metadata read). Prints a line per file: whether the
// sample check takes it, the frames loaded, the number of metadata keys, the path. Two builds'
// outputs compared line by line show what a change to the check newly refuses or takes.
//
// Not run by scripts/bench.sh. Run alone: quarnel_sample_corpus <list of files> <output>.

#include "BenchSupport.h"

#include "engine/oscillators/sample/SampleOscillatorHelpers.h"

#include <fstream>
#include <iostream>
#include <string>

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: quarnel_sample_corpus <list of files> <output>\n";
        return 2;
    }

    benchsupport::initialise();
    auto processor = std::make_unique<QuarnelAudioProcessor>();
    auto& oscillator = *processor->getOscillator (0);

    std::ifstream list (argv[1]);
    std::ofstream out (argv[2]);
    std::string path;

    while (std::getline (list, path))
    {
        const juce::File file (juce::String::fromUTF8 (path.c_str()));
        const auto accepted = SampleOscillatorHelpers::metadataChunksFitFile (file);
        oscillator.loadSample (file, true);
        benchsupport::pump (1);
        out << (accepted ? 1 : 0) << ' ' << oscillator.getSampleLength() << ' ' << oscillator.getMetadata().size() << ' ' << path << '\n';
    }

    processor.reset();
    benchsupport::removeTemporaryHome();
    return 0;
}
