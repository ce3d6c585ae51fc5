#include "effects/DelayLooper.h"
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <limits>
#include <random>
#include <thread>
#include <vector>

namespace
{
// A delay at this rate and tempo with the given time, right factor and mix; no modulation.
void setUp (DelayLooper& d, double rate, double bpm, double sixtyFourths, double rightFactor, float mix, double feedback)
{
    d.reserveLineLength (DelayLooper::lineLengthFor (rate));
    d.setSampleRate (rate);
    d.setTempo (bpm);
    d.setTime (sixtyFourths);
    d.setRightFactor (rightFactor);
    d.setMix (mix);
    d.setFeedback (feedback);
    d.setModulationDepth (0.0);
    d.updateDelayTimes();
}

std::vector<std::vector<float>> run (DelayLooper& d, std::vector<std::vector<float>> input, int blockSize)
{
    const int channels = (int) input.size();
    const int n = (int) input[0].size();
    for (int start = 0; start < n; start += blockSize)
    {
        const int len = std::min (blockSize, n - start);
        std::vector<float*> ptrs;
        for (auto& ch : input)
            ptrs.push_back (ch.data() + start);
        juce::AudioBuffer<float> buffer (ptrs.data(), channels, len);
        d.process (buffer);
    }
    return input;
}

// The delay as first written: plain vectors, a clear copies silence, a resize keeps the
// existing samples. Used to check the constant-time clear and the lazily backed lines.
struct PlainDelay
{
    std::vector<float> lines[2];
    int writeIndex[2] = { 0, 0 };
    int length = 0;

    void resize (int newLength)
    {
        for (int c = 0; c < 2; ++c)
        {
            lines[c].resize ((size_t) newLength, 0.0f);
            if (writeIndex[c] >= newLength)
                writeIndex[c] = 0;
        }
        length = newLength;
    }

    void clear()
    {
        for (auto& l : lines)
            std::fill (l.begin(), l.end(), 0.0f);
    }

    void process (std::vector<std::vector<float>>& io, int delays[2], double feedback, float dry, float wet, bool hold, double rate, double modRate, double modDepth, float phase)
    {
        for (size_t c = 0; c < io.size(); ++c)
        {
            const int l = c == 0 ? 0 : 1;
            for (size_t j = 0; j < io[c].size(); ++j)
            {
                const float x0 = io[c][j];
                const float x = hold ? 0.0f : x0;
                const float mod = (float) (std::sin (2.0 * 3.14159265358979323846 * modRate * (double) j / rate + phase) * modDepth);
                const int offset = (int) (mod + (float) delays[l]);
                const int r = (int) ((((long long) writeIndex[l] - offset) % length + length) % length);
                const float d = lines[l][(size_t) r];
                lines[l][(size_t) writeIndex[l]] = (float) ((double) d * feedback + (double) x);
                float y = x * dry + d * wet;
                if (hold)
                    y += x0;
                writeIndex[l] = (writeIndex[l] + 1) % length;
                io[c][j] = y;
            }
        }
    }
};

long residentBytes()
{
    std::ifstream statm ("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * sysconf (_SC_PAGESIZE);
}
} // namespace

TEST (DelayLooper, delayTimesFollowTempoAndSettings)
{
    struct Case
    {
        double rate, bpm, time, factor;
        bool comb;
        int left, right;
    };
    const Case cases[] = {
        { 44100.0, 120.0, 16.0, 1.5, false, 22050, 33075 },
        { 44100.0, 120.0, 16.0, 1.5, true, 220, 330 },
        { 44100.0, 120.0, 1.0, 1.0, true, 13, 13 },
        { 48000.0, 90.0, 512.0, 2.0, false, 1024000, 2048000 },
        { 48000.0, 3.75, 512.0, 2.0, false, 24576000, 49152000 }, // exactly one line
    };

    for (const auto& c : cases)
    {
        DelayLooper d;
        setUp (d, c.rate, c.bpm, c.time, c.factor, 0.5f, 0.5);
        d.setComb (c.comb);
        d.updateDelayTimes();
        EXPECT_EQ (d.getLeftDelay(), c.left) << c.bpm << " " << c.time;
        EXPECT_EQ (d.getRightDelay(), c.right) << c.bpm << " " << c.time;
    }

    DelayLooper fresh; // placeholder tempo: times come out near zero
    fresh.updateDelayTimes();
    EXPECT_EQ (fresh.getLeftDelay(), 0);
    EXPECT_EQ (fresh.getLineLength(), 44100);
}

TEST (DelayLooper, tempoThatIsNotPositiveKeepsTheDelaysAndSlowTemposStopAtTheLine)
{
    DelayLooper d;
    setUp (d, 1000.0, 120.0, 16.0, 1.5, 0.5f, 0.5);
    for (double bpm : { 0.0, -120.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        d.setTempo (bpm);
        d.updateDelayTimes();
        EXPECT_EQ (d.getLeftDelay(), 500) << bpm;
        EXPECT_EQ (d.getRightDelay(), 750) << bpm;
    }

    d.setTempo (1.0e-9);
    d.updateDelayTimes();
    EXPECT_EQ (d.getLeftDelay(), d.getLineLength());

    // Whatever the delay, processing stays inside the lines.
    std::vector<std::vector<float>> io (3, std::vector<float> (3000, 0.25f));
    d.setModulationDepth (30.0);
    run (d, io, 512);
    d.setTempo (0.0);
    run (d, io, 512);
}

TEST (DelayLooper, echoesAt120BpmComeAtTheirTimesAndFallByTheFeedback)
{
    DelayLooper d;
    setUp (d, 44100.0, 120.0, 16.0, 1.5, 0.5f, 0.5);

    std::vector<std::vector<float>> io (2, std::vector<float> (70000, 0.0f));
    io[0][0] = io[1][0] = 1.0f;
    const auto out = run (d, io, 512);

    for (int c = 0; c < 2; ++c)
    {
        const int delay = c == 0 ? 22050 : 33075;
        for (size_t i = 0; i < out[(size_t) c].size(); ++i)
        {
            // Dry half at 0, then echo k at k x delay: wet 0.5 x feedback^(k - 1).
            float expected = 0.0f;
            if (i == 0)
                expected = 0.5f;
            else if (i % (size_t) delay == 0)
                expected = 0.5f * std::pow (0.5f, (float) (i / (size_t) delay - 1));
            ASSERT_EQ (out[(size_t) c][i], expected) << c << " " << i;
        }
    }
}

TEST (DelayLooper, combModeAndFullMix)
{
    DelayLooper d;
    setUp (d, 44100.0, 120.0, 1.0, 1.0, 1.0f, 0.5);
    d.setComb (true);
    d.updateDelayTimes();

    std::vector<std::vector<float>> io (1, std::vector<float> (100, 0.0f));
    io[0][0] = 1.0f;
    const auto out = run (d, io, 64);
    EXPECT_EQ (out[0][0], 0.0f); // no dry signal at full mix
    EXPECT_EQ (out[0][13], 1.0f);
    EXPECT_EQ (out[0][26], 0.5f);
    EXPECT_EQ (out[0][39], 0.25f);
    EXPECT_EQ (d.getWriteIndex (1), 0); // one channel: the right line is untouched
}

TEST (DelayLooper, holdWithFullFeedbackLoopsThePassageUnderTheLiveInput)
{
    DelayLooper d;
    setUp (d, 44100.0, 120.0, 1.0, 1.0, 0.5f, 1.0); // 1,378 samples
    const int loop = d.getLeftDelay();
    ASSERT_EQ (loop, 1378);

    std::mt19937 rng (7);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> passage (100);
    for (auto& s : passage)
        s = dist (rng);

    std::vector<std::vector<float>> record (1, std::vector<float> (100));
    record[0] = passage;
    run (d, record, 100);

    d.setHold (true);
    const int n = loop * 20;
    std::vector<std::vector<float>> live (1, std::vector<float> ((size_t) n - 100, 0.25f));
    const auto out = run (d, live, 256);

    for (int k = 1; k < 20; ++k)
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ (out[0][(size_t) (k * loop + i - 100)], 0.25f + passage[(size_t) i] * 0.5f) << k << " " << i;
    EXPECT_EQ (out[0][(size_t) (loop + 200 - 100)], 0.25f); // between repeats only the live input
}

TEST (DelayLooper, zeroMixLeavesBufferAndLinesAlone)
{
    DelayLooper d;
    setUp (d, 44100.0, 120.0, 16.0, 1.5, 0.0f, 0.5);
    d.setModulationDepth (5.0);
    std::vector<std::vector<float>> io (2, std::vector<float> (512, 0.3f));
    const auto out = run (d, io, 512);
    EXPECT_EQ (out, io);
    EXPECT_EQ (d.getWriteIndex (0), 0);
    EXPECT_EQ (d.getModulationPhase(), 0.0f);
}

TEST (DelayLooper, clearSilencesAtOnceAndRefillsFromTheWritePosition)
{
    DelayLooper d;
    setUp (d, 44100.0, 120.0, 1.0, 1.0, 0.5f, 1.0);
    std::vector<std::vector<float>> io (2, std::vector<float> (1000, 0.0f));
    io[0][0] = io[1][0] = 1.0f;
    run (d, io, 1000);
    const int writeBefore = d.getWriteIndex (0);

    d.clear();
    EXPECT_EQ (d.getWriteIndex (0), writeBefore);

    std::vector<std::vector<float>> after (2, std::vector<float> (5000, 0.0f));
    after[0][10] = 1.0f;
    const auto out = run (d, after, 500);
    for (size_t i = 0; i < out[0].size(); ++i)
    {
        const bool echo = i >= 10 && (i - 10) % 1378 == 0 && i > 10;
        ASSERT_EQ (out[0][i], i == 10 ? 0.5f : (echo ? 0.5f : 0.0f)) << i;
        ASSERT_EQ (out[1][i], 0.0f) << i;
    }
}

TEST (DelayLooper, modulationPhaseWrapsEveryBlock)
{
    DelayLooper d;
    setUp (d, 44100.0, 120.0, 16.0, 1.5, 0.5f, 0.5);
    d.setModulationRate (20.0);
    d.setModulationDepth (30.0);
    for (int blockSize : { 64, 512, 2205, 8192, 30000 })
    {
        std::vector<std::vector<float>> io (2, std::vector<float> ((size_t) blockSize, 0.1f));
        run (d, io, blockSize);
        EXPECT_GE (d.getModulationPhase(), 0.0f);
        EXPECT_LT (d.getModulationPhase(), 2.0f * juce::MathConstants<float>::pi);
    }
}

TEST (DelayLooper, constantTimeClearAndResizeMatchPlainLines)
{
    // Random blocks, clears, holds and rate changes (long and short lines, write positions past
    // the new end) against the plain-vector delay: outputs must agree sample for sample.
    std::mt19937 rng (1234);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    const double rates[] = { 10.0, 12.0, 7.0, 15.0, 10.5 };

    DelayLooper d;
    PlainDelay plain;
    d.reserveLineLength (DelayLooper::lineLengthFor (15.0));
    d.setSampleRate (10.0);
    plain.resize (d.getLineLength());
    d.setTempo (0.12); // slow enough for the positions to use the whole line
    d.updateDelayTimes();
    d.setMix (0.6f);
    d.setFeedback (0.9);
    d.setModulationRate (3.0);
    d.setModulationDepth (0.0);

    bool hold = false;
    double depth = 0.0;
    int compared = 0, echoes = 0;

    for (int step = 0; step < 400; ++step)
    {
        const int what = (int) (rng() % 20);
        if (what == 0)
        {
            d.clear();
            plain.clear();
        }
        else if (what == 1)
        {
            const double rate = rates[rng() % 5];
            d.setSampleRate (rate);
            plain.resize (d.getLineLength());
            ASSERT_EQ (d.getLineLength(), DelayLooper::lineLengthFor (rate));
            ASSERT_EQ (d.getWriteIndex (0), plain.writeIndex[0]);
            ASSERT_EQ (d.getWriteIndex (1), plain.writeIndex[1]);
        }
        else if (what == 2)
        {
            hold = rng() % 2 == 0;
            d.setHold (hold);
        }
        else if (what == 3)
        {
            d.setTime ((double) (1 + rng() % 20));
            d.setComb (rng() % 3 == 0);
            depth = rng() % 2 == 0 ? 0.0 : 30.0;
            d.setModulationDepth (depth);
            d.updateDelayTimes();
            ASSERT_LT (d.getRightDelay(), 7168);
        }

        const int n = 1 + (int) (rng() % 700);
        std::vector<std::vector<float>> io ((size_t) (1 + rng() % 3), std::vector<float> ((size_t) n));
        for (auto& ch : io)
            for (auto& s : ch)
                s = noise (rng);

        auto expected = io;
        int delays[2] = { d.getLeftDelay(), d.getRightDelay() };
        plain.process (expected, delays, 0.9, d.getDryLevel(), d.getWetLevel(), hold, d.getSampleRate(), 3.0, depth, d.getModulationPhase());
        const auto out = run (d, io, n);

        for (size_t c = 0; c < out.size(); ++c)
            for (size_t i = 0; i < out[c].size(); ++i)
            {
                ASSERT_EQ (out[c][i], expected[c][i]) << "step " << step << " channel " << c << " sample " << i;
                ++compared;
                echoes += out[c][i] != io[c][i] * d.getDryLevel() + (hold ? io[c][i] : 0.0f) ? 1 : 0;
            }
    }

    EXPECT_GT (compared, 100000);
    EXPECT_GT (echoes, compared / 2); // the comparison saw the lines' content, not only silence
}

TEST (DelayLooper, untouchedLinesStayOutOfResidentMemory)
{
    const long before = residentBytes();
    {
        DelayLooper d;
        setUp (d, 48000.0, 120.0, 16.0, 1.5, 0.5f, 0.5);
        ASSERT_EQ (d.getLineLength(), 49152000);

        std::vector<std::vector<float>> io (2, std::vector<float> (48000 * 5, 0.1f));
        run (d, io, 512);
        d.clear();
        run (d, io, 512);

        // Two lines of 1,024 s are 393 MB; five seconds of each touch under 2 MB.
        EXPECT_LT (residentBytes() - before, 40L * 1024 * 1024);

        // Going down to a lower rate shortens the line; the trim hands the tail back.
        d.setSampleRate (8000.0);
        d.trimMemory();
        d.reserveLineLength (DelayLooper::lineLengthFor (96000.0));
        d.setSampleRate (96000.0);
        run (d, io, 512);
        EXPECT_LT (residentBytes() - before, 40L * 1024 * 1024);
    }
}

// Positions wrap at what the longest setting can reach at the tempo, so a long run keeps the
// lines' resident memory at that size; a faster tempo's shorter working length gives the rest
// back at the next trim, and a slower one grows into silence, never into older audio.
TEST (DelayLooper, workingLengthBoundsResidentMemoryAndFollowsTheTempo)
{
    DelayLooper d;
    setUp (d, 48000.0, 120.0, 4.0, 1.5, 0.5f, 0.5);

    // 512 x 2 64th notes at 32 per second is 32 s, plus the modulation's reach; the working
    // length adds a quarter.
    const int need = 48000 * 32 + 32;
    const int working = need + need / 4;
    EXPECT_EQ (DelayLooper::workingLengthFor (48000.0, 120.0), need);
    EXPECT_EQ (d.getWorkingLength(), working);
    EXPECT_EQ (DelayLooper::workingLengthFor (48000.0, 3.0), d.getLineLength()); // never past the line
    EXPECT_EQ (DelayLooper::workingLengthFor (48000.0, 0.0), d.getLineLength());

    d.prepareWorkingRegion (120.0);
    const auto prepared = d.residentBytes();
    EXPECT_GE (prepared, 2u * (std::size_t) working * sizeof (float));

    // 100 s of audio: the write positions stay inside, nothing more becomes resident.
    std::vector<std::vector<float>> io (2, std::vector<float> (48000 * 10, 0.1f));
    for (int i = 0; i < 10; ++i)
        run (d, io, 512);

    EXPECT_LT (d.getWriteIndex (0), working);
    EXPECT_EQ (d.residentBytes(), prepared);

    // 240 bpm halves the need; the working length follows and the trim returns the rest.
    d.setTempo (240.0);
    d.updateDelayTimes();
    const int faster = (48000 * 16 + 32) + (48000 * 16 + 32) / 4;
    EXPECT_EQ (d.getWorkingLength(), faster);
    EXPECT_TRUE (d.trimMemory());
    EXPECT_LT (d.residentBytes(), prepared * 6 / 10);
    EXPECT_FALSE (d.trimMemory()); // nothing left to return

    // Back at 120 bpm with full wet, the longest right delay (32 s) and no feedback: the reads
    // first cross the grown part, which holds silence (the old audio there was returned), then
    // reach the part kept from before, which still holds its audio.
    d.setTempo (120.0);
    d.setTime (512.0);
    d.setRightFactor (2.0);
    d.setMix (1.0f);
    d.setFeedback (0.0);
    d.updateDelayTimes();
    EXPECT_EQ (d.getWorkingLength(), working);
    const int delay = d.getRightDelay();
    EXPECT_EQ (delay, 48000 * 32);

    const int w = d.getWriteIndex (1);
    ASSERT_LT (w, delay);
    ASSERT_GT (w + (working - faster), delay) << "the reads must reach the kept part";
    std::vector<std::vector<float>> silence (2, std::vector<float> ((size_t) delay, 0.0f));
    const auto out = run (d, silence, 512);

    float loudestGrown = 0.0f;
    for (int i = 0; i < delay - w; ++i)
        loudestGrown = std::max (loudestGrown, std::abs (out[1][(size_t) i]));
    EXPECT_EQ (loudestGrown, 0.0f) << "audio from before the trim came back";
    EXPECT_NEAR (out[1][(size_t) (delay - w + 10)], 0.2f, 1.0e-5f);
}

// A tempo change within the band leaves the positions alone; one that shrinks the working
// length keeps what the lines hold inside it: an echo recorded before either still arrives.
TEST (DelayLooper, aTempoChangeKeepsTheContentWithinTheWorkingLength)
{
    DelayLooper d;
    setUp (d, 1000.0, 120.0, 16.0, 1.0, 1.0f, 0.0); // delay 500 samples, working 40,040
    ASSERT_EQ (d.getWorkingLength(), 40040);

    std::vector<std::vector<float>> impulse (1, std::vector<float> (100, 0.0f));
    impulse[0][0] = 1.0f;
    run (d, impulse, 100);

    d.setTempo (125.0); // needs 30,752: inside the band, nothing moves
    d.updateDelayTimes();
    EXPECT_EQ (d.getWorkingLength(), 40040);

    d.setTempo (250.0); // needs 15,392: the working length becomes 19,240, the position (100) stays
    d.updateDelayTimes();
    ASSERT_EQ (d.getWorkingLength(), 19240);
    ASSERT_EQ (d.getWriteIndex (0), 100);
    ASSERT_EQ (d.getLeftDelay(), 240);

    std::vector<std::vector<float>> silence (1, std::vector<float> (500, 0.0f));
    const auto out = run (d, silence, 500);
    EXPECT_EQ (out[0][140], 1.0f); // 240 samples after the impulse
}

// The message thread trims while the audio thread keeps changing the tempo (each change keeps
// the lines' content by position, so reads right after it may come from other times): once
// the faster tempo has settled for longer than the working length (and the trims have given
// back the rest), every read returns exactly what was written one delay earlier, so no trim
// returned a page the delay still used.
TEST (DelayLooper, trimmingBesideTheAudioThreadNeverReturnsStaleOrLiveAudio)
{
    DelayLooper d;
    setUp (d, 1000.0, 120.0, 512.0, 1.0, 1.0f, 0.0); // dry 0, wet 1, no feedback

    std::atomic<bool> done { false };
    std::atomic<int> trims { 0 }, attempts { 0 };
    std::thread trimmer ([&]
                         {
                             while (! done.load())
                             {
                                 if (d.trimMemory())
                                     ++trims;
                                 ++attempts;
                             } });

    long n = 0; // samples so far; the input at n is n + 1
    long missing = 0;
    const int blockSize = 1000;
    std::vector<std::vector<float>> io (1, std::vector<float> ((size_t) blockSize));

    for (int round = 0; round < 300; ++round)
    {
        // The trimmer gets its turns within every round, whatever the scheduler does.
        for (const int seen = attempts.load(); attempts.load() < seen + 3;)
            std::this_thread::yield();

        const bool settled = round >= 280;
        d.setTempo (! settled && round % 2 == 0 ? 120.0 : 240.0);
        d.updateDelayTimes();

        for (int block = 0; block < 20; ++block)
        {
            const long delay = d.getLeftDelay();
            for (int i = 0; i < blockSize; ++i)
                io[0][(size_t) i] = (float) (n + i + 1);

            const auto out = run (d, io, blockSize);

            for (int i = 0; i < blockSize; ++i)
            {
                const float written = (float) (n + i - delay + 1);
                missing += round > 282 && out[0][(size_t) i] != written ? 1 : 0;
            }

            n += blockSize;
        }
    }

    done = true;
    trimmer.join();

    EXPECT_EQ (missing, 0);
    EXPECT_GT (trims.load(), 10);
}
