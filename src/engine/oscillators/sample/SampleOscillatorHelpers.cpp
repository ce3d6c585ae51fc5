#include "engine/oscillators/sample/SampleOscillatorHelpers.h"

#include "processor/SafeXml.h"
#include "wrappers/OutsideFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace SampleOscillatorHelpers
{
int parseLeadingInt (const juce::String& text) noexcept
{
    auto p = text.getCharPointer();

    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r')
        ++p;

    bool negative = false;

    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }

    std::int64_t value = 0;
    constexpr std::int64_t limit = std::int64_t (std::numeric_limits<int>::max()) + 1;

    while (*p >= '0' && *p <= '9')
    {
        value = std::min (limit, value * 10 + (std::int64_t) (*p - '0'));
        ++p;
    }

    if (negative)
        return (int) -value;

    return (int) std::min (value, (std::int64_t) std::numeric_limits<int>::max());
}

int toIntSaturated (double value) noexcept
{
    if (std::isnan (value))
        return 0;

    if (value >= (double) std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();

    if (value <= (double) std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();

    return (int) value;
}

int saneSampleRate (double rate) noexcept
{
    constexpr double maxRate = 1000000.0;

    if (! std::isfinite (rate) || rate < 1.0 || rate > maxRate)
        return 0;

    return (int) rate;
}

int boundedFrameCount (const juce::AudioFormatReader& reader, std::int64_t fileSize, std::int64_t maxTotalSamples) noexcept
{
    std::int64_t frames = reader.lengthInSamples;

    if (frames <= 0)
        return 0;

    // Every frame takes at least a byte, also where a header's sample size comes to less;
    // samples under a byte still fill a frame of many channels.
    const auto bytes = (std::uint64_t) std::max<std::int64_t> (0, fileSize);
    const auto bytesPerFrame = std::max<std::uint64_t> (1, (std::uint64_t) reader.numChannels * (std::uint64_t) reader.bitsPerSample / 8);
    frames = std::min (frames, (std::int64_t) (bytes / bytesPerFrame));

    const auto channels = std::max<std::int64_t> (1, (std::int64_t) reader.numChannels);
    frames = std::min ({ frames, maxTotalSamples / channels, (std::int64_t) std::numeric_limits<int>::max() });
    return (int) std::max<std::int64_t> (0, frames);
}

std::optional<double> fineTuneFromPitchFraction (const juce::String& text)
{
    const auto stored = (std::uint32_t) text.getLargeIntValue();

    if (stored == 0 || stored >= 0xffffff00u)
        return {};

    if (stored <= 256)
        return (double) stored / 256.0;

    return (double) stored / 4294967296.0;
}

MetadataLoop readMetadataLoop (const juce::StringPairArray& metadata, double length)
{
    MetadataLoop loop;
    loop.end = parseLeadingInt (metadata.getValue ("Loop0End", "0"));
    loop.start = parseLeadingInt (metadata.getValue ("Loop0Start", "0"));
    loop.named = length > 0.0 && loop.end > 0.0;
    loop.usable = loop.named && loop.start < loop.end;

    if (loop.usable)
    {
        // Loop points past the end of the file end at the parameters' range limits.
        loop.startShare = juce::jlimit (0.0, 1.0, loop.start / length);
        loop.lengthShare = length - loop.start > 0.0 ? juce::jlimit (0.0, 1.0, (loop.end - loop.start) / (length - loop.start)) : 1.0;
    }

    return loop;
}

namespace
{
    constexpr std::uint32_t fourCC (const char (&text)[5]) noexcept
    {
        // As the framework's readers compare them: the four bytes read as a little-endian int.
        return (std::uint32_t) (std::uint8_t) text[0] | ((std::uint32_t) (std::uint8_t) text[1] << 8)
               | ((std::uint32_t) (std::uint8_t) text[2] << 16) | ((std::uint32_t) (std::uint8_t) text[3] << 24);
    }

    constexpr int maxWavChannels = 128;

    // The framework's uncompressed readers read whole frames through a buffer of this many bytes.
    constexpr int readBufferBytes = 480 * 3 * 4;

    // Where a read of `count` bytes from `position` leaves a file stream of `size` bytes: at most
    // at the end of the file, and at its end for a negative count (the framework's
    // InputStream::readIntoMemoryBlock reads all that is left then). A stream already past the
    // end reads nothing.
    std::int64_t endOfRead (std::int64_t position, std::int64_t size, std::int64_t count) noexcept
    {
        if (position >= size)
            return position;

        return count < 0 || count > size - position ? size : position + count;
    }

    // Moves the stream as the framework's reader moves it when it reads `count` bytes of text.
    void readPast (juce::InputStream& in, std::int64_t size, std::int64_t count)
    {
        in.setPosition (endOfRead (in.getPosition(), size, count));
    }

    // The bytes the framework's readers read twice. A text whose length runs past its record
    // (a label's length the reader takes as negative reads on to the end of the file) is read
    // up to where its length ends, and the walk then goes back to the record's end and reads
    // the same bytes again. One such text costs at most the file's size; many cost its size
    // many times over (a file of short labels, each reading the rest of the file, takes time
    // and memory in the square of its size). Such reads may come to the file's size in all, so
    // that the reader reads no more than about twice the file.
    class ReadAgainAllowance
    {
    public:
        explicit ReadAgainAllowance (std::int64_t fileSize) noexcept : left (fileSize) {}

        // A read that ended at readEnd where the walk goes on at resumeAt: false once the bytes
        // read again come to more than the file holds.
        bool take (std::int64_t readEnd, std::int64_t resumeAt) noexcept
        {
            if (readEnd > resumeAt)
                left -= readEnd - resumeAt;

            return left >= 0;
        }

    private:
        std::int64_t left;
    };

    // A "fmt " chunk, read field by field as the reader reads it whatever the chunk's length:
    // false for one the program does not let through.
    bool formatChunkFits (juce::InputStream& in)
    {
        const auto format = (std::uint16_t) in.readShort();
        const auto channels = (unsigned int) in.readShort();
        const auto sampleRate = in.readInt();
        const auto bytesPerSecond = in.readInt();
        in.skipNextBytes (2);
        const auto bitsPerSample = (unsigned int) (int) in.readShort();

        // Over 64 bits per sample, the reader divides the bytes per second by the sample rate:
        // the lowest int over -1 traps.
        if (bitsPerSample > 64 && sampleRate == -1 && bytesPerSecond == std::numeric_limits<int>::min())
            return false;

        // The reader's frame, as it works it out: over 64 bits per sample (and a rate other than
        // 0), the bytes per second over the rate; else the channels times the bits over 8, in 32
        // unsigned bits. A frame larger than its read buffer makes it read no frame at a time, so
        // that it never advances.
        const auto bytesPerFrame = bitsPerSample > 64 && sampleRate != 0 ? bytesPerSecond / sampleRate
                                                                       : (int) (channels * bitsPerSample / 8);

        if (bytesPerFrame > readBufferBytes)
            return false;

        // An Ogg Vorbis tag: the reader hands the whole file to the Ogg Vorbis reader. Its stream
        // decodes to far more audio than the file's size suggests: a packet of one byte is a
        // whole block of silence, so 64 kB hold about 2^27 frames, and no bound on the length
        // tells such a file from a real one; WAV files of this kind are not taken.
        for (const std::uint16_t oggVorbis : { 0x674f, 0x6750, 0x6751, 0x676f, 0x6770, 0x6771 })
            if (format == oggVorbis)
                return false;

        // The framework names each channel of a file's layout; past 128 channels its names run
        // out of their type's range.
        return channels <= (unsigned int) maxWavChannels;
    }

    // The records of 24 bytes (cue points, sample loops) the reader makes metadata of, from a chunk
    // of `length` bytes whose count stands `countOffset` bytes into it and whose records follow
    // its first `headerBytes`: the stated count as an int (a negative one gives none), up to the
    // records the chunk holds.
    std::int64_t recordsRead (juce::InputStream& in, std::uint32_t length, int countOffset, std::uint32_t headerBytes)
    {
        if (length < headerBytes)
            return 0;

        in.skipNextBytes (countOffset);
        const auto stated = in.readInt();
        return std::max<std::int64_t> (0, std::min<std::int64_t> (stated, (length - headerBytes) / 24));
    }

    // The cue labels, notes and regions of a "LIST" chunk of type "adtl", stepped through as the
    // reader steps: it goes on while it is before the list's end, to each record's end. At the
    // end of the file every read gives nothing and the position stays: a list that reaches past
    // the file never ends. The records of all the file's lists are counted in cueTexts: the
    // reader numbers them on from list to list and keeps two to eight metadata texts of each.
    bool cueTextsFit (juce::InputStream& in, std::int64_t size, std::int64_t listEnd, ReadAgainAllowance& allowance, int& cueTexts, int& steps)
    {
        while (in.getPosition() < listEnd)
        {
            if (++steps > maxSteps)
                return false;

            const auto start = in.getPosition();
            const auto type = (std::uint32_t) in.readInt();
            const auto length = (std::uint32_t) in.readInt();
            const auto recordEnd = in.getPosition() + (std::uint32_t) (length + (length & 1));
            std::optional<std::int64_t> textLength;

            if (type == fourCC ("labl") || type == fourCC ("note"))
            {
                in.readInt();

                // The reader takes the length as an int less 4, which overflows just above 2^31.
                if ((std::int32_t) length < std::numeric_limits<int>::min() + 4)
                    return false;

                textLength = (std::int32_t) length - 4;
            }
            else if (type == fourCC ("ltxt"))
            {
                for (int i = 0; i < 3; ++i)
                    in.readInt();

                for (int i = 0; i < 4; ++i)
                    in.readShort();

                textLength = (std::int32_t) (length - 20);
            }

            if (textLength.has_value())
            {
                if (++cueTexts > maxCueTexts)
                    return false;

                readPast (in, size, *textLength);

                if (! allowance.take (in.getPosition(), std::min<std::int64_t> (recordEnd, listEnd)))
                    return false;
            }

            in.setPosition (recordEnd);

            if (in.getPosition() == start)
                return false;
        }

        return true;
    }

    // An information list's item types the reader keeps a text of (the names of
    // juce::WavAudioFormat's riffInfo keys), four characters each.
    constexpr char infoTypes[] = "IARL IART IBSU ICNM CMNT ICMT COMM ICMS ICOP ICDS ICNT ICRP ICRD IDIT ICAS IDIM DIRC "
                                 "IDST IDPI IEDT IAS8 CODE TCDO IENG IAS5 IAS1 IAS4 GENR IKEY LANG TLEN ILGT LOCA ILIU "
                                 "ILGU IMED IMBI IMBU IMIT IMIU IMUS IAS9 PRT2 TORG PRT1 IPRO IPRD IPDS ISDT RATE AGES "
                                 "IRTD IRIP ISGN IAS2 IAS7 ISHP IAS6 ISFT DISP ISRC ISRF ISTR STAR TCOD STAT ISBJ TAPE "
                                 "ITCH IAS3 ISMP INAM IPRT TRCK TURL VMAJ VMIN TVER IWMU IWRI YEAR";

    // As the reader compares an item's type with those: each byte taken in upper case.
    bool isInfoType (std::uint32_t type) noexcept
    {
        char name[4];

        for (int i = 0; i < 4; ++i)
        {
            const auto c = (char) ((type >> (8 * i)) & 0xff);
            name[i] = c >= 'a' && c <= 'z' ? (char) (c - 'a' + 'A') : c;
        }

        for (size_t i = 0; i + 4 <= sizeof (infoTypes); i += 5)
            if (std::memcmp (infoTypes + i, name, 4) == 0)
                return true;

        return false;
    }

    // The items of a "LIST" chunk of type "INFO", stepped through as the reader steps: a type and
    // a length (up to the list's end; one of no length or less ends it), and the text of a type it
    // keeps; past an item of another type it goes on just after its length.
    bool infoItemsFit (juce::InputStream& in, std::int64_t size, std::int64_t listEnd, int& steps)
    {
        while (in.getPosition() < listEnd)
        {
            if (++steps > maxSteps)
                return false;

            const auto type = (std::uint32_t) in.readInt();
            auto length = listEnd - in.getPosition();

            if (length > 0)
            {
                length = std::min<std::int64_t> (length, in.readInt());

                if (length <= 0)
                    return true;

                if (isInfoType (type))
                    readPast (in, size, length);
            }
        }

        return true;
    }

    // The chunks of a WAV (or RF64) file, walked as the framework's WavAudioFormatReader walks
    // them, with the same stream calls: the same stops (an unknown chunk of length 0, the end of
    // the RIFF length or of the file) and the same steps (to each chunk's end, whatever its kind
    // and length).
    bool wavChunksFit (juce::InputStream& in)
    {
        const auto size = in.getTotalLength();
        ReadAgainAllowance allowance (size);
        std::uint64_t end = 0;
        std::int64_t rf64DataLength = 0;
        const auto firstChunkType = (std::uint32_t) in.readInt();
        const bool rf64 = firstChunkType == fourCC ("RF64");
        int cueTexts = 0, xmlChunkTypes = 0, steps = 0;
        std::int64_t cuePoints = 0, sampleLoops = 0, xmlBytes = 0;
        SafeXml::Allowance xmlAllowance;

        if (rf64)
            in.skipNextBytes (4);
        else if (firstChunkType == fourCC ("RIFF"))
            end = (std::uint64_t) (std::uint32_t) in.readInt() + (std::uint64_t) in.getPosition();
        else
            return true;

        const auto riffStart = in.getPosition();

        if ((std::uint32_t) in.readInt() != fourCC ("WAVE"))
            return true;

        if (rf64 && (std::uint32_t) in.readInt() == fourCC ("ds64"))
        {
            const auto length = (std::uint32_t) in.readInt();

            if (length < 28)
                return true;

            const auto chunkEnd = in.getPosition() + length + (length & 1);
            end = (std::uint64_t) in.readInt64() + (std::uint64_t) riffStart;
            rf64DataLength = in.readInt64();
            in.setPosition (chunkEnd);
        }

        while ((std::uint64_t) in.getPosition() < end && ! in.isExhausted())
        {
            if (++steps > maxSteps)
                return false;

            const auto type = (std::uint32_t) in.readInt();
            const auto length = (std::uint32_t) in.readInt();
            const auto bodyStart = in.getPosition();
            auto chunkEnd = bodyStart + length + (length & 1);

            if (type == fourCC ("fmt "))
            {
                if (! formatChunkFits (in))
                    return false;
            }
            else if (type == fourCC ("data"))
            {
                if (rf64 && rf64DataLength > 0)
                {
                    // The reader adds the length to the position in 64 signed bits.
                    if (rf64DataLength > std::numeric_limits<std::int64_t>::max() - bodyStart - (rf64DataLength & 1))
                        return false;

                    chunkEnd = bodyStart + rf64DataLength + (rf64DataLength & 1);
                }
            }
            else if (type == fourCC ("bext") || type == fourCC ("smpl") || type == fourCC ("inst")
                     || type == fourCC ("INST") || type == fourCC ("cue "))
            {
                // Allocated at the claimed length before the body is read.
                if ((std::int64_t) length > size - bodyStart)
                    return false;

                // The reader keeps six metadata texts of each cue point and sample loop, and reads
                // every chunk of these kinds: they are counted over the whole file.
                if (type == fourCC ("cue ") && (cuePoints += recordsRead (in, length, 0, 4)) > maxCuePoints)
                    return false;

                if (type == fourCC ("smpl") && (sampleLoops += recordsRead (in, length, 28, 36)) > maxSampleLoops)
                    return false;
            }
            else if (type == fourCC ("axml") || type == fourCC ("iXML"))
            {
                // Read up to the end of the file and parsed as XML: a text the parser cannot
                // get through (see SafeXml) is refused as a document would be. The reader parses
                // every such chunk and takes its few texts from each, a later one over an earlier
                // one; writers put one of each kind in a file. Every document adds its names to
                // the framework's global name pool, so a second of a kind is not taken. The
                // texts' bytes, what the parser spends on attribute values and what the reader
                // spends taking sub-texts are counted over both texts.
                const auto kind = type == fourCC ("iXML") ? 1 : 2;

                if ((xmlChunkTypes & kind) != 0)
                    return false;

                xmlChunkTypes |= kind;
                xmlBytes += endOfRead (bodyStart, size, length) - bodyStart;

                if (xmlBytes > maxXmlTextBytes)
                    return false;

                juce::MemoryBlock text;
                in.readIntoMemoryBlock (text, (ssize_t) length);

                if (! SafeXml::mayBeParsed (text.toString(), xmlAllowance))
                    return false;
            }
            else if (type == fourCC ("LIST"))
            {
                const auto listType = (std::uint32_t) in.readInt();

                if (listType == fourCC ("adtl") && ! cueTextsFit (in, size, chunkEnd, allowance, cueTexts, steps))
                    return false;

                if ((listType == fourCC ("INFO") || listType == fourCC ("info")) && ! infoItemsFit (in, size, chunkEnd, steps))
                    return false;
            }
            else if (type == fourCC ("acid") || type == fourCC ("Trkn"))
            {
                // A fixed size, and a text read up to the end of the file.
            }
            else if (chunkEnd <= in.getPosition())
            {
                break;
            }

            in.setPosition (chunkEnd);
        }

        return true;
    }

    // An Apple loop's categories ("cate"): the framework's reader steps through the chunk's body
    // 50 bytes at a time (118 after a genre name, or further on over zero bytes) and looks at up
    // to three bytes at each step for a tag: an upper-case letter and two lower-case ones. It
    // reads past the body when a step one or two bytes short of its end starts such a tag. The
    // steps are taken here as the reader takes them.
    bool categoryStepsStayInside (juce::InputStream& in, std::uint32_t chunkLength)
    {
        // As the reader reads it: four bytes skipped, then the length less four (the rest of the
        // file when the length is under four).
        in.skipNextBytes (4);
        juce::MemoryBlock body;
        in.readIntoMemoryBlock (body, (ssize_t) chunkLength - 4);

        const auto* bytes = static_cast<const unsigned char*> (body.getData());
        const size_t size = body.getSize();

        const auto upper = [] (unsigned char c) { return c >= 'A' && c <= 'Z'; };
        const auto lower = [] (unsigned char c) { return c >= 'a' && c <= 'z'; };
        const auto tagAt = [&] (size_t i) { return upper (bytes[i]) && lower (bytes[i + 1]) && lower (bytes[i + 2]); };

        const auto genreAt = [&] (size_t i)
        {
            size_t length = 0;

            while (i + length < size && bytes[i + length] != 0)
                ++length;

            for (const char* genre : { "Rock/Blues", "Electronic/Dance", "Jazz", "Urban", "World/Ethnic", "Cinematic/New Age",
                                       "Orchestral", "Country/Folk", "Experimental", "Other Genre" })
                if (std::strlen (genre) == length && std::memcmp (genre, bytes + i, length) == 0)
                    return true;

            return false;
        };

        for (size_t i = 0; i < size;)
        {
            const size_t left = size - i;

            if (left < 3)
                return ! (upper (bytes[i]) && (left == 1 || lower (bytes[i + 1])));

            i += tagAt (i) && genreAt (i) ? 118 : 50;

            if (i < size && bytes[i] == 0)
            {
                if (i + 52 < size && tagAt (i + 50))
                    i += 50;
                else if (i + 120 < size && tagAt (i + 118))
                    i += 118;
                else if (i + 170 < size && tagAt (i + 168))
                    i += 168;
            }
        }

        return true;
    }

    // Markers ("MARK") and comments ("COMT"): the framework reads as many records as the count
    // claims, past the chunk and the file (an empty record still takes 8 bytes), so a count that
    // does not fit the chunk makes a small file cost up to 65,535 records. Within the count, the
    // records are read as the reader reads them, each text as long as it says. The reader reads
    // every chunk of these kinds, so `records` counts them over the whole file, up to maxRecords.
    bool markersOrCommentsFit (juce::InputStream& in, std::int64_t size, bool markers, std::uint32_t chunkLength,
                               std::int64_t resumeAt, ReadAgainAllowance& allowance, int& records, int maxRecords)
    {
        if ((std::int64_t) chunkLength > size - in.getPosition() || chunkLength < 2)
            return false;

        const auto count = (std::uint16_t) in.readShortBigEndian();

        if (2 + 8 * (std::int64_t) count > (std::int64_t) chunkLength)
            return false;

        records += (int) count;

        if (records > maxRecords)
            return false;

        for (int i = 0; i < (int) count; ++i)
        {
            if (markers)
            {
                in.readShortBigEndian();
                in.readIntBigEndian();
                const auto textLength = (std::uint8_t) in.readByte();
                readPast (in, size, textLength);

                if ((textLength & 1) == 0)
                    in.readByte();
            }
            else
            {
                in.readIntBigEndian();
                in.readShortBigEndian();
                const auto textLength = (std::uint16_t) in.readShortBigEndian();
                readPast (in, size, textLength + (textLength & 1));
            }
        }

        return allowance.take (in.getPosition(), resumeAt);
    }

    // The common chunk ("COMM"), read as the reader reads it: false where the reader stops (a
    // sample rate it does not take, or a compression it does not know).
    bool commonChunkLetsTheReaderGoOn (juce::InputStream& in, std::uint32_t chunkLength)
    {
        in.readShortBigEndian();
        in.readIntBigEndian();
        in.readShortBigEndian();

        std::uint8_t rate[10] = {};
        in.read (rate, 10);

        if ((rate[0] & 0x80) != 0 || rate[0] <= 0x3f || rate[0] > 0x40 || (rate[0] == 0x40 && rate[1] > 0x1c))
            return false;

        if (chunkLength <= 18)
            return true;

        const auto compression = (std::uint32_t) in.readInt();

        return compression == fourCC ("NONE") || compression == fourCC ("twos") || compression == fourCC ("sowt")
               || compression == fourCC ("fl32") || compression == fourCC ("FL32");
    }

    // The chunks of an AIFF (or AIFC) file, walked as the framework's AiffAudioFormatReader walks
    // them, with the same stream calls: the same stops (the end of the form, a version, rate or
    // compression it does not take, an unknown chunk at the end of the file or once it has the
    // version, the common and the sound chunk) and the same steps (to each chunk's even end).
    bool aiffChunksFit (juce::InputStream& in)
    {
        const auto size = in.getTotalLength();
        ReadAgainAllowance allowance (size);

        if ((std::uint32_t) in.readInt() != fourCC ("FORM"))
            return true;

        const auto length = in.readIntBigEndian();
        const auto end = in.getPosition() + length;
        const auto formType = (std::uint32_t) in.readInt();

        if (formType != fourCC ("AIFF") && formType != fourCC ("AIFC"))
            return true;

        bool hasVersion = false, hasSound = false, hasCommon = false;
        int markers = 0, comments = 0, steps = 0;

        while (in.getPosition() < end)
        {
            if (++steps > maxSteps)
                return false;

            const auto type = (std::uint32_t) in.readInt();
            const auto chunkLength = (std::uint32_t) in.readIntBigEndian();
            const auto bodyStart = in.getPosition();
            const auto chunkEnd = bodyStart + chunkLength;
            const auto resumeAt = chunkEnd + (chunkEnd & 1);

            if (type == fourCC ("FVER"))
            {
                hasVersion = true;
                const auto version = in.readIntBigEndian();

                if (version != 0 && version != (int) 0xa2805140)
                    break;
            }
            else if (type == fourCC ("COMM"))
            {
                hasCommon = true;

                if (! commonChunkLetsTheReaderGoOn (in, chunkLength))
                    break;
            }
            else if (type == fourCC ("SSND"))
            {
                hasSound = true;
            }
            else if (type == fourCC ("MARK") || type == fourCC ("COMT"))
            {
                const bool isMarkers = type == fourCC ("MARK");

                if (! markersOrCommentsFit (in, size, isMarkers, chunkLength, resumeAt, allowance, isMarkers ? markers : comments,
                                            isMarkers ? maxCuePoints : maxAiffComments))
                    return false;
            }
            else if (type == fourCC ("INST"))
            {
                // Allocated at the claimed length before the body is read.
                if ((std::int64_t) chunkLength > size - bodyStart)
                    return false;
            }
            else if (type == fourCC ("basc"))
            {
                // A fixed size.
            }
            else if (type == fourCC ("cate"))
            {
                const auto bodyEnd = endOfRead (endOfRead (bodyStart, size, 4), size, (std::int64_t) chunkLength - 4);

                if (! allowance.take (bodyEnd, resumeAt) || ! categoryStepsStayInside (in, chunkLength))
                    return false;
            }
            else if ((hasVersion && hasSound && hasCommon) || chunkEnd < in.getPosition() || in.isExhausted())
            {
                break;
            }

            in.setPosition (resumeAt);
        }

        return true;
    }
} // namespace

bool metadataChunksFitFile (const juce::File& file)
{
    // A pipe would block the open, a device never ends, a proc file says it is empty: only a
    // regular file that holds something reaches a reader.
    if (file.exists() && ! OutsideFile::isRegularWithData (file))
        return false;

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return true;

    if (! wavChunksFit (in))
        return false;

    in.setPosition (0);
    return aiffChunksFit (in);
}

bool framesFitTheReader (const juce::AudioFormatReader& reader) noexcept
{
    // The AIFF reader takes both numbers from signed 16-bit fields: a negative one arrives as
    // nearly 2^32, and their product needs all 64 bits.
    const auto bytesPerFrame = (std::uint64_t) reader.numChannels * (std::uint64_t) reader.bitsPerSample / 8;
    return bytesPerFrame >= 1 && bytesPerFrame <= (std::uint64_t) readBufferBytes;
}

int clampedLength (const juce::AudioFormatReader& reader) noexcept
{
    return (int) juce::jlimit<std::int64_t> (0, std::numeric_limits<int>::max(), reader.lengthInSamples);
}

juce::File findSiblingIgnoringCase (const juce::File& folder, const juce::String& name)
{
    const auto exact = folder.getChildFile (name);

    if (exact.exists() || ! folder.isDirectory())
        return exact;

    juce::File found;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
    {
        const auto candidate = entry.getFile();

        if (candidate.getFileName().equalsIgnoreCase (name)
            && (found == juce::File() || candidate.getFullPathName() < found.getFullPathName()))
            found = candidate;
    }

    return found == juce::File() ? exact : found;
}

juce::Array<juce::File> findWavFiles (const juce::File& folder)
{
    juce::Array<juce::File> list;

    if (! folder.isDirectory())
        return list;

    // Hidden files are left out, as the sample browser's list leaves them out: a Mac's metadata
    // file beside each sample ("._name.wav") or another instance's rewrite in progress.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles | juce::File::ignoreHiddenFiles))
        if (entry.getFile().getFileName().endsWithIgnoreCase (".wav"))
            list.add (entry.getFile());

    std::sort (list.begin(), list.end(), [] (const juce::File& a, const juce::File& b)
               {
            const int byCase = a.getFullPathName().compareIgnoreCase (b.getFullPathName());
            return byCase != 0 ? byCase < 0 : a.getFullPathName() < b.getFullPathName(); });

    return list;
}

std::vector<juce::String> collectCueOffsets (const juce::StringPairArray& metadata, int claimed)
{
    const auto& keys = metadata.getAllKeys();
    const auto& values = metadata.getAllValues();
    const int limit = std::min (claimed, keys.size());

    if (limit <= 0)
        return {};

    std::vector<juce::String> offsets ((size_t) limit);
    std::vector<bool> present ((size_t) limit, false);

    for (int i = 0; i < keys.size(); ++i)
    {
        const auto& key = keys[i];

        if (key.length() < 10 || ! key.startsWithIgnoreCase ("Cue") || ! key.endsWithIgnoreCase ("Offset"))
            continue;

        const auto number = key.substring (3, key.length() - 6);

        if (number.isEmpty() || number.length() > 9 || ! number.containsOnly ("0123456789"))
            continue;

        const int index = number.getIntValue();

        if (index < limit && juce::String (index) == number)
        {
            offsets[(size_t) index] = values[i];
            present[(size_t) index] = true;
        }
    }

    size_t count = 0;

    while (count < present.size() && present[count])
        ++count;

    offsets.resize (count);
    return offsets;
}

void writeLittleEndianFloats (const float* source, int count, char* destination) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, source + i, sizeof (bits));
        bits = juce::ByteOrder::swapIfBigEndian (bits);
        std::memcpy (destination + (size_t) i * sizeof (bits), &bits, sizeof (bits));
    }
}

void readLittleEndianFloats (const char* source, int count, float* destination) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, source + (size_t) i * sizeof (bits), sizeof (bits));
        bits = juce::ByteOrder::swapIfBigEndian (bits);
        std::memcpy (destination + i, &bits, sizeof (bits));
    }
}

bool decodeBase64Bounded (const juce::String& text, size_t bytesNeeded, juce::MemoryBlock& result)
{
    const int dot = text.indexOfChar ('.');

    if (dot <= 0 || dot > 10)
        return false;

    const auto prefix = text.substring (0, dot);

    if (! prefix.containsOnly ("0123456789"))
        return false;

    const auto declared = (std::uint64_t) prefix.getLargeIntValue();
    const auto payloadCharacters = (std::uint64_t) (text.length() - dot - 1);

    if (declared < bytesNeeded || declared > payloadCharacters * 6 / 8
        || declared > (std::uint64_t) std::numeric_limits<int>::max())
        return false;

    if (! result.fromBase64Encoding (text))
        return false;

    return result.getSize() >= bytesNeeded;
}
} // namespace SampleOscillatorHelpers
