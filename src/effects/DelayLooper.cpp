#include "effects/DelayLooper.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace
{
constexpr double twoPi = 2.0 * 3.14159265358979323846;

std::size_t pageSize() noexcept
{
    static const std::size_t size = (std::size_t) std::max (4096L, sysconf (_SC_PAGESIZE));
    return size;
}

std::size_t bytesFor (int numSamples) noexcept
{
    const auto bytes = (std::size_t) numSamples * sizeof (float);
    const auto page = pageSize();
    return (bytes + page - 1) / page * page;
}

// Maps or grows one line; untouched pages stay unbacked, new pages read as zero.
float* mapLine (float* old, int oldSamples, int newSamples) noexcept
{
    void* p = old == nullptr
                  ? mmap (nullptr, bytesFor (newSamples), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0)
                  : mremap (old, bytesFor (oldSamples), bytesFor (newSamples), MREMAP_MAYMOVE);

    return p == MAP_FAILED ? nullptr : static_cast<float*> (p);
}
} // namespace

DelayLooper::DelayLooper()
{
    if (! reserveLineLength (lineLength))
        lineLength = capacity;
}

DelayLooper::~DelayLooper()
{
    for (auto* line : { &left, &right })
        if (line->data != nullptr)
            munmap (line->data, bytesFor (line->mappedSamples));
}

int DelayLooper::lineLengthFor (double rate) noexcept
{
    const double half = std::floor (512.0 * rate);
    const double largest = (double) (std::numeric_limits<int>::max() / 2);
    return 2 * (int) std::min (std::max (half, 0.0), largest);
}

bool DelayLooper::reserveLineLength (int numSamples)
{
    if (numSamples <= capacity)
        return true;

    for (auto* line : { &left, &right })
    {
        if (line->mappedSamples >= numSamples)
            continue;

        float* grown = mapLine (line->data, line->mappedSamples, numSamples);
        if (grown == nullptr)
            return false; // a line that did grow keeps its larger mapping; capacity stays

        line->data = grown;
        line->mappedSamples = numSamples;
    }

    capacity = numSamples;
    return true;
}

void DelayLooper::setSampleRate (double rate)
{
    if (! (rate > 0.0) || ! std::isfinite (rate))
        return;

    sampleRate = rate;
    const int newLength = std::min (lineLengthFor (rate), capacity);

    if (newLength <= 0)
        return;

    lineLength = newLength;
    applyWorkingLength();
}

namespace
{
// The longest delay setting (512 64th notes times the right factor's 2) plus the modulation's
// 30 samples either way, at this many 64th notes per second; the line when the tempo gives
// no sensible figure.
int workingLengthAt (double rate, double sixtyFourthsPerSecond, int line) noexcept
{
    if (! (sixtyFourthsPerSecond > 0.0) || ! std::isfinite (sixtyFourthsPerSecond))
        return line;

    const double longest = std::ceil (rate * (512.0 * 2.0) / sixtyFourthsPerSecond) + 32.0;
    return longest < (double) line ? std::max (1, (int) longest) : line;
}

// The need plus a quarter, within the line.
int withHeadroom (int need, int line) noexcept
{
    return (int) std::min ((std::int64_t) line, (std::int64_t) need + need / 4);
}
} // namespace

int DelayLooper::workingLengthFor (double rate, double bpm) noexcept
{
    return workingLengthAt (rate, bpm * 16.0 / 60.0, lineLengthFor (rate));
}

// Audio thread (or processing stopped). The wanted length follows tempo and rate; growth stops
// at growLimit while trimMemory() is returning pages.
void DelayLooper::applyWorkingLength() noexcept
{
    takeReleases();

    // The length changes only when the need leaves the band from the length itself down to half
    // of it, and then to the need plus a quarter: small tempo changes (a host's tempo ramp) move
    // no position. A tempo that gives no sensible figure keeps the length.
    const int current = std::min (workingLength, lineLength);
    int wanted = current;

    if (tempoPerSecond > 0.0 && std::isfinite (tempoPerSecond))
    {
        const int need = workingLengthAt (sampleRate, tempoPerSecond, lineLength);
        if (need > current || need < current / 2 || workingLength > lineLength)
            wanted = withHeadroom (need, lineLength);
    }

    wantedWorkingLength = wanted;

    updatingWorkingLength.store (true);
    const int newLength = std::min (wanted, growLimit.load());
    const int oldLength = workingLength;

    if (newLength != oldLength)
    {
        // Positions the line grows into may still hold audio from an earlier, longer working
        // length that has not been returned yet; they must read as silence.
        if (newLength > oldLength && highestWritten > oldLength)
        {
            const int end = std::min (newLength, highestWritten);
            for (auto* line : { &left, &right })
                if (line->data != nullptr)
                    std::fill (line->data + oldLength, line->data + end, 0.0f);
        }

        resizeLine (left, oldLength, newLength);
        resizeLine (right, oldLength, newLength);
        workingLength = newLength;
    }

    publishedWorkingLength.store (workingLength);
    updatingWorkingLength.store (false);
}

// Audio thread: positions that trimMemory() returned are zero again.
void DelayLooper::takeReleases() noexcept
{
    const auto serial = releaseSerial.load (std::memory_order_acquire);
    if (serial == seenReleaseSerial)
        return;

    seenReleaseSerial = serial;
    highestWritten = std::min (highestWritten, releasedFrom.load (std::memory_order_relaxed));
    publishedHighestWritten.store (highestWritten, std::memory_order_relaxed);
    takenReleaseSerial.store (serial, std::memory_order_release);
}

// Keeps what a line of the new length holds at each position (existing samples up to the new
// length, silence beyond the old one) and recounts how far back from the write position the
// written part reaches. A write position past the new end goes back to 0.
void DelayLooper::resizeLine (Line& line, int oldLength, int newLength) noexcept
{
    const int w = line.writeIndex;
    const int n = line.written;

    if (newLength > oldLength)
    {
        // The new part lies between the oldest and the newest samples when the written part
        // wraps past position 0; it is silent, so it simply joins the written part.
        if (n > w)
            line.written = std::min (n + (newLength - oldLength), newLength);

        return;
    }

    if (w < newLength)
    {
        if (n > w)
            line.written = std::min (std::max (w, n - (oldLength - newLength)), newLength);
    }
    else
    {
        line.writeIndex = 0;
        line.written = std::clamp (newLength - std::max (0, w - n), 0, newLength);
    }
}

// Zeroes samples [from, to) and returns their whole pages to the system.
void DelayLooper::releaseTail (Line& line, int from, int to) noexcept
{
    if (line.data == nullptr || from >= to)
        return;

    const auto perPage = (int) (pageSize() / sizeof (float));
    const int firstWholePage = std::min (to, (from + perPage - 1) / perPage * perPage);

    std::fill (line.data + from, line.data + firstWholePage, 0.0f);

    if (firstWholePage < to)
    {
        // The last page may run past `to`; beyond it nothing has been written.
        const auto bytes = bytesFor (to) - (std::size_t) firstWholePage * sizeof (float);

        if (madvise (line.data + firstWholePage, bytes, MADV_DONTNEED) != 0)
            std::fill (line.data + firstWholePage, line.data + to, 0.0f);
    }
}

void DelayLooper::prepareWorkingRegion (double bpm) noexcept
{
    takeReleases();

    const int region = withHeadroom (std::min (workingLengthFor (sampleRate, bpm), lineLength), lineLength);
    const int keep = std::max (region, workingLength);

    if (highestWritten > keep)
    {
        for (auto* line : { &left, &right })
            releaseTail (*line, keep, highestWritten);

        highestWritten = keep;
        publishedHighestWritten.store (keep);
        takenReleaseSerial.store (releaseSerial.load());
    }

    // One write per page, of the value it holds: the page is backed, the audio unchanged.
    const auto perPage = (std::size_t) (pageSize() / sizeof (float));
    for (auto* line : { &left, &right })
    {
        if (line->data == nullptr)
            continue;

        for (std::size_t i = 0; i < (std::size_t) region; i += perPage)
        {
            volatile float* sample = line->data + i;
            *sample = *sample;
        }
    }
}

bool DelayLooper::trimMemory() noexcept
{
    // The audio thread has not yet taken the last return: its figures are older than that.
    if (takenReleaseSerial.load (std::memory_order_acquire) != releaseSerial.load (std::memory_order_relaxed))
        return false;

    const int limit = publishedWorkingLength.load();
    const int written = publishedHighestWritten.load();
    const auto perPage = (int) (pageSize() / sizeof (float));

    // Worth a system call only when at least a page lies beyond.
    if (written - limit < perPage)
        return false;

    // Fence: from here on the audio thread grows no further than the limit. An update running
    // now, or one that already went past the limit, makes this round give up.
    growLimit.store (limit);

    if (updatingWorkingLength.load() || publishedWorkingLength.load() > limit)
    {
        growLimit.store (std::numeric_limits<int>::max());
        return false;
    }

    for (auto* line : { &left, &right })
        releaseTail (*line, limit, written);

    releasedFrom.store (limit, std::memory_order_relaxed);
    releaseSerial.fetch_add (1, std::memory_order_release);
    growLimit.store (std::numeric_limits<int>::max());
    return true;
}

std::size_t DelayLooper::residentBytes() const noexcept
{
    std::size_t total = 0;
    const auto page = pageSize();

    for (const auto* line : { &left, &right })
    {
        if (line->data == nullptr)
            continue;

        const auto bytes = bytesFor (line->mappedSamples);
        std::vector<unsigned char> pages (bytes / page);
        if (mincore (line->data, bytes, pages.data()) != 0)
            continue;

        for (auto p : pages)
            total += (p & 1) != 0 ? page : 0;
    }

    return total;
}

void DelayLooper::setTempo (double bpm) noexcept
{
    tempoPerMinute = bpm * 16.0;
    tempoPerSecond = bpm * 16.0 / 60.0;
}

void DelayLooper::setMix (float wet) noexcept
{
    wetLevel = juce::jlimit (0.0f, 1.0f, wet);
    dryLevel = 1.0f - wetLevel;
}

void DelayLooper::updateDelayTimes() noexcept
{
    if (! (tempoPerSecond > 0.0) || ! std::isfinite (tempoPerSecond))
        return;

    leftSeconds = time / tempoPerSecond;
    rightSeconds = time * rightFactor / tempoPerSecond;

    if (comb)
    {
        leftSeconds *= 0.01;
        rightSeconds *= 0.01;
    }

    applyWorkingLength();

    // Never longer than the working length: its oldest sample is the longest delay there is.
    const auto toSamples = [this] (double seconds)
    {
        const double samples = sampleRate * seconds;
        return std::isfinite (samples) ? (int) std::clamp (samples, 0.0, (double) workingLength) : workingLength;
    };

    leftDelay = toSamples (leftSeconds);
    rightDelay = toSamples (rightSeconds);
}

void DelayLooper::clear() noexcept
{
    left.written = 0;
    right.written = 0;
}

void DelayLooper::process (juce::AudioBuffer<float>& buffer) noexcept
{
    if (wetLevel < 0.0001f || workingLength <= 0 || left.data == nullptr)
        return;

    // A growth held back while pages were being returned is taken up once that is done, with
    // the delays it may have shortened.
    if (workingLength < wantedWorkingLength)
    {
        applyWorkingLength();
        updateDelayTimes();
    }
    else if (releaseSerial.load (std::memory_order_relaxed) != seenReleaseSerial)
    {
        applyWorkingLength();
    }

    const int numSamples = buffer.getNumSamples();
    const int length = workingLength;

    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        Line& line = c == 0 ? left : right;
        const float delay = (float) (c == 0 ? leftDelay : rightDelay);
        float* samples = buffer.getWritePointer (c);

        for (int j = 0; j < numSamples; ++j)
        {
            const float x0 = samples[j];
            const float x = hold ? 0.0f : x0;

            float modulation = 0.0f;
            if (modulationDepth != 0.0)
                modulation = (float) (std::sin (twoPi * modulationRate * j / sampleRate + modulationPhase) * modulationDepth);

            // Delay in [1, length] back from the write position; 0 (or a whole line) reads
            // the sample about to be overwritten, a negative one reads ahead of it.
            int back = (int) (modulation + delay) % length;
            if (back <= 0)
                back += length;

            int readIndex = line.writeIndex - back;
            if (readIndex < 0)
                readIndex += length;

            const float d = back <= line.written ? line.data[readIndex] : 0.0f;

            line.data[line.writeIndex] = (float) ((double) d * feedback + (double) x);

            if (line.written < length)
                ++line.written;

            float y = x * dryLevel + d * wetLevel;
            if (hold)
                y += x0;

            if (++line.writeIndex >= length)
            {
                line.writeIndex = 0;
                highestWritten = std::max (highestWritten, length);
            }

            samples[j] = y;
        }

        highestWritten = std::max (highestWritten, line.writeIndex);
    }

    publishedHighestWritten.store (highestWritten, std::memory_order_relaxed);

    // Kept in [0, 2 pi) whatever the block length.
    double phase = std::fmod ((double) modulationPhase + twoPi * modulationRate * numSamples / sampleRate, twoPi);
    if (phase < 0.0)
        phase += twoPi;
    modulationPhase = (float) phase < (float) twoPi ? (float) phase : 0.0f;
}
