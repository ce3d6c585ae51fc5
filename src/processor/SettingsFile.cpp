#include "processor/SettingsFile.h"
#include "processor/Identifiers.h"
#include "processor/SafeFileWriter.h"
#include "processor/SafeXml.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

// One writer at a time: a mutex for the instances of this process, an advisory lock on a
// hidden file beside the settings for other processes (held only while one reads and writes
// the settings, so a holder that hangs delays the others by at most two seconds).
class SettingsFile::Lock
{
public:
    explicit Lock (const juce::File& settingsFile)
        : inProcess (processMutex())
    {
        const auto lockFile = settingsFile.getSiblingFile ("." + settingsFile.getFileName() + ".lock");
        fd = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);

        if (fd < 0)
            return;

        for (int waitedMs = 0; ::flock (fd, LOCK_EX | LOCK_NB) != 0; waitedMs += pollMs)
        {
            if (waitedMs >= maxWaitMs || (errno != EWOULDBLOCK && errno != EINTR))
            {
                ::close (fd);
                fd = -1;
                return;
            }

            juce::Thread::sleep (pollMs);
        }
    }

    ~Lock()
    {
        if (fd >= 0)
        {
            ::flock (fd, LOCK_UN);
            ::close (fd);
        }
    }

private:
    static std::mutex& processMutex()
    {
        static std::mutex mutex;
        return mutex;
    }

    static constexpr int pollMs = 5;
    static constexpr int maxWaitMs = 2000;

    std::lock_guard<std::mutex> inProcess;
    int fd = -1;

    JUCE_DECLARE_NON_COPYABLE (Lock)
};

namespace
{
// Values compare as the text the file holds them as.
bool sameValue (const juce::var& a, const juce::var& b)
{
    return a.toString() == b.toString();
}

bool sameTree (const juce::ValueTree& a, const juce::ValueTree& b)
{
    if (a.getType() != b.getType() || a.getNumProperties() != b.getNumProperties() || a.getNumChildren() != b.getNumChildren())
        return false;

    for (int i = 0; i < a.getNumProperties(); ++i)
    {
        const auto name = a.getPropertyName (i);

        if (! b.hasProperty (name) || ! sameValue (a.getProperty (name), b.getProperty (name)))
            return false;
    }

    for (int i = 0; i < a.getNumChildren(); ++i)
        if (! sameTree (a.getChild (i), b.getChild (i)))
            return false;

    return true;
}

std::vector<juce::ValueTree> childrenOfType (const juce::ValueTree& tree, const juce::Identifier& type)
{
    std::vector<juce::ValueTree> children;

    for (const auto& child : tree)
        if (child.hasType (type))
            children.push_back (child);

    return children;
}

int countOf (const std::vector<juce::ValueTree>& list, const juce::ValueTree& entry)
{
    int n = 0;

    for (const auto& item : list)
        n += sameTree (item, entry) ? 1 : 0;

    return n;
}

// A list of children of one type to which `mine` added or from which it removed entries: each
// entry's count changes in `result` as it changed from `base` to `mine`. An entry the other
// side added as well is not doubled.
void mergeList (juce::ValueTree& result, const juce::Identifier& type, const std::vector<juce::ValueTree>& base, const std::vector<juce::ValueTree>& mine)
{
    std::vector<juce::ValueTree> distinct;

    for (const auto* list : { &mine, &base })
        for (const auto& entry : *list)
            if (countOf (distinct, entry) == 0)
                distinct.push_back (entry);

    for (const auto& entry : distinct)
    {
        const int inBase = countOf (base, entry);
        const int inMine = countOf (mine, entry);
        const int delta = inMine - inBase;

        if (delta == 0)
            continue;

        auto current = childrenOfType (result, type);
        int inResult = countOf (current, entry);
        const int wanted = delta > 0 && inResult > inBase ? juce::jmax (inResult, inMine) : juce::jmax (0, inResult + delta);

        for (int i = (int) current.size(); --i >= 0 && inResult > wanted;)
        {
            if (sameTree (current[(size_t) i], entry))
            {
                result.removeChild (current[(size_t) i], nullptr);
                --inResult;
            }
        }

        for (; inResult < wanted; ++inResult)
        {
            const auto last = childrenOfType (result, type);
            const int at = last.empty() ? -1 : result.indexOf (last.back()) + 1;
            result.addChild (entry.createCopy(), at, nullptr);
        }
    }
}

// The position in `list` of the first entry with this content; -1 when none has it.
int indexByContent (const std::vector<juce::ValueTree>& list, const juce::ValueTree& entry)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (sameTree (list[i], entry))
            return (int) i;

    return -1;
}

// When `mine` put the entries it kept from `base` in another order (a shortcut moved), the
// entries of `result` that `mine` holds take `mine`'s order, in the places they hold; entries
// only the other side has stay where they are.
void followOrder (juce::ValueTree& result, const juce::Identifier& type, const std::vector<juce::ValueTree>& base, const std::vector<juce::ValueTree>& mine)
{
    std::vector<int> keptInBaseOrder;

    for (const auto& entry : base)
        if (const int rank = indexByContent (mine, entry); rank >= 0)
            keptInBaseOrder.push_back (rank);

    if (std::is_sorted (keptInBaseOrder.begin(), keptInBaseOrder.end()))
        return;

    std::vector<juce::ValueTree> wanted;
    std::vector<std::pair<int, juce::ValueTree>> ranked;

    for (const auto& child : result)
    {
        wanted.push_back (child);

        if (child.hasType (type))
            if (const int rank = indexByContent (mine, child); rank >= 0)
                ranked.emplace_back (rank, child);
    }

    std::stable_sort (ranked.begin(), ranked.end(), [] (const auto& a, const auto& b)
                      { return a.first < b.first; });

    for (size_t i = 0, k = 0; i < wanted.size(); ++i)
        if (wanted[i].hasType (type) && indexByContent (mine, wanted[i]) >= 0)
            wanted[i] = ranked[k++].second;

    for (int i = 0; i < (int) wanted.size(); ++i)
        result.moveChild (result.indexOf (wanted[(size_t) i]), i, nullptr);
}

// Entries whose identity is what they hold: a folder shortcut is its path and name, wherever it
// stands in its list, and another instance may have added or removed shortcuts anywhere, so
// they are matched by content whatever the lengths. Children of every other type pair by
// position (the learn table's entries are its controllers 0 to 127).
bool matchedByContent (const juce::Identifier& type)
{
    return type == ids::SHORTCUT;
}

// Children merged whole: each is one choice of a user (the theme an instance shows, the
// parameter a controller was learnt for), so a change of any part of it takes the whole child,
// and none is ever built out of two instances' values. Only the settings' own THEME: the
// shortcut list of that name inside SHORTCUTS is a list like the others.
bool mergedWhole (const juce::ValueTree& parent, const juce::Identifier& type)
{
    return type == ids::CC_NUMBER || (type == ids::THEME && ! parent.getParent().isValid());
}

void mergeInto (juce::ValueTree& result, const juce::ValueTree& base, const juce::ValueTree& mine)
{
    for (int i = 0; i < mine.getNumProperties(); ++i)
    {
        const auto name = mine.getPropertyName (i);

        if (! base.hasProperty (name) || ! sameValue (base.getProperty (name), mine.getProperty (name)))
            result.setProperty (name, mine.getProperty (name), nullptr);
    }

    for (int i = 0; i < base.getNumProperties(); ++i)
        if (! mine.hasProperty (base.getPropertyName (i)))
            result.removeProperty (base.getPropertyName (i), nullptr);

    juce::Array<juce::Identifier> types;

    for (const auto* tree : { &mine, &base })
        for (const auto& child : *tree)
            types.addIfNotAlreadyThere (child.getType());

    for (const auto& type : types)
    {
        const auto inBase = childrenOfType (base, type);
        const auto inMine = childrenOfType (mine, type);
        auto inResult = childrenOfType (result, type);

        if (matchedByContent (type))
        {
            mergeList (result, type, inBase, inMine);
            followOrder (result, type, inBase, inMine);
        }
        else if (inBase.size() == inMine.size())
        {
            const bool whole = mergedWhole (result, type);

            for (size_t k = 0; k < inMine.size() && k < inResult.size(); ++k)
            {
                if (! whole)
                    mergeInto (inResult[k], inBase[k], inMine[k]);
                else if (! sameTree (inBase[k], inMine[k]))
                    inResult[k].copyPropertiesAndChildrenFrom (inMine[k], nullptr);
            }
        }
        else if (inBase.size() <= 1 && inMine.size() <= 1 && inResult.size() <= 1)
        {
            if (inBase.empty() && inResult.empty())
                result.appendChild (inMine.front().createCopy(), nullptr);
            else if (inMine.empty() && ! inResult.empty())
                result.removeChild (inResult.front(), nullptr);
        }
        else
        {
            mergeList (result, type, inBase, inMine);
        }
    }
}
} // namespace

SettingsFile::SettingsFile (const juce::File& settingsFile)
    : file (settingsFile)
{
}

juce::File SettingsFile::damagedCopyFor (const juce::File& settingsFile)
{
    return settingsFile.getSiblingFile (settingsFile.getFileNameWithoutExtension() + ".damaged" + settingsFile.getFileExtension())
        .getNonexistentSibling (false);
}

juce::File SettingsFile::takeDamagedCopy()
{
    return std::exchange (damagedCopy, juce::File());
}

bool SettingsFile::readUnderLock (juce::ValueTree& tree)
{
    tree = {};

    if (! file.existsAsFile())
        return true;

    if (const auto xml = SafeXml::parse (file))
    {
        tree = juce::ValueTree::fromXml (*xml);

        if (tree.isValid())
            return true;
    }

    // Damaged: renamed, so every byte of it stays as it was. Through a link, the file it names
    // is kept aside beside itself and the link stays, so the next write makes that file anew.
    const auto damaged = SafeFileWriter::resolveLinks (file);

    if (damaged == juce::File())
        return false;

    const auto copy = damagedCopyFor (damaged);

    if (std::rename (damaged.getFullPathName().toRawUTF8(), copy.getFullPathName().toRawUTF8()) != 0)
        return false;

    damagedCopy = copy;
    keptAside = copy;
    return true;
}

juce::ValueTree SettingsFile::read()
{
    const Lock lock (file);
    juce::ValueTree tree;
    readUnderLock (tree);
    base = tree.isValid() ? tree.createCopy() : juce::ValueTree();
    return tree;
}

juce::Result SettingsFile::write (const juce::ValueTree& settings)
{
    if (! settings.isValid())
        return juce::Result::fail ("no settings to write");

    const Lock lock (file);
    juce::ValueTree theirs;

    if (! readUnderLock (theirs))
        return juce::Result::fail ("the damaged settings file could not be kept aside");

    const auto merged = merge (base, settings, theirs, themeChosen);
    const auto xml = merged.createXml();

    if (xml == nullptr)
        return juce::Result::fail ("the settings could not be turned into XML");

    const auto result = SafeFileWriter::writeXml (*xml, file, SafeFileWriter::OldVersion::replace, keptAside);

    if (result.wasOk())
    {
        base = settings.createCopy();
        themeChosen = false;
        keptAside = juce::File();
    }

    return result;
}

void SettingsFile::chooseTheme()
{
    themeChosen = true;
}

juce::ValueTree SettingsFile::merge (const juce::ValueTree& base, const juce::ValueTree& mine, const juce::ValueTree& theirs, bool mineChoseTheme)
{
    // Nobody else wrote since: the file becomes exactly this instance's settings.
    if (! theirs.isValid() || (base.isValid() && sameTree (base, theirs)))
        return mine.createCopy();

    auto result = theirs.createCopy();
    mergeInto (result, base.isValid() ? base : juce::ValueTree (mine.getType()), mine);

    if (const auto theme = mine.getChildWithName (ids::THEME); mineChoseTheme && theme.isValid())
    {
        if (auto stored = result.getChildWithName (ids::THEME); stored.isValid())
            stored.copyPropertiesAndChildrenFrom (theme, nullptr);
        else
            result.appendChild (theme.createCopy(), nullptr);
    }

    return result;
}
