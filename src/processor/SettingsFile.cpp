#include "processor/SettingsFile.h"
#include "processor/Identifiers.h"
#include "processor/SafeFileWriter.h"
#include "processor/SafeXml.h"
#include "wrappers/OutsideFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>
#include <unordered_map>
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

// A tree's content as one text: its type, its properties in the order of their names with
// their values as text, then its children's contents in order, each part preceded by its length.
// Two trees have the same content exactly when sameTree finds them the same.
void appendContent (std::string& content, const juce::ValueTree& tree)
{
    const auto append = [&content] (const juce::String& text)
    {
        const auto bytes = text.getNumBytesAsUTF8();
        content += std::to_string (bytes) + ':';
        content.append (text.toRawUTF8(), bytes);
    };

    append (tree.getType().toString());

    std::vector<std::pair<juce::String, juce::String>> properties;

    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);
        properties.emplace_back (name.toString(), tree.getProperty (name).toString());
    }

    std::sort (properties.begin(), properties.end());
    content += std::to_string (properties.size()) + ';';

    for (const auto& [name, value] : properties)
    {
        append (name);
        append (value);
    }

    content += std::to_string (tree.getNumChildren()) + ';';

    for (const auto& child : tree)
        appendContent (content, child);
}

std::string contentOf (const juce::ValueTree& tree)
{
    std::string content;
    appendContent (content, tree);
    return content;
}

// A tree's children grouped by type, and the types in the order they first appear.
struct ChildrenByType
{
    explicit ChildrenByType (const juce::ValueTree& tree)
    {
        for (const auto& child : tree)
        {
            auto& list = lists[child.getType().toString()];

            if (list.empty())
                types.push_back (child.getType());

            list.push_back (child);
        }
    }

    const std::vector<juce::ValueTree>& of (const juce::Identifier& type) const
    {
        static const std::vector<juce::ValueTree> none;
        const auto found = lists.find (type.toString());
        return found != lists.end() ? found->second : none;
    }

    std::unordered_map<juce::String, std::vector<juce::ValueTree>> lists;
    std::vector<juce::Identifier> types;
};

// What a list of children of one type becomes: a place for each child it had (an invalid tree
// where that child was removed), then the children added, which go right after the child in
// place `addedAfter` (-1: after all the node's children).
struct MergedList
{
    std::vector<juce::ValueTree> entries;
    int addedAfter = -1;
};

int lastInPlace (const std::vector<juce::ValueTree>& entries)
{
    for (auto i = (int) entries.size(); --i >= 0;)
        if (entries[(size_t) i].isValid())
            return i;

    return -1;
}

// A list of children of one type to which `mine` added or from which it removed entries: each
// entry's count changes in the list as it changed from `base` to `mine`, entry by entry in the
// order `mine`, then `base`, first hold them. An entry the other side added as well is not
// doubled. Those removed are the last of their content; those added follow the list's last
// child as it stands at the first addition.
MergedList mergeList (std::vector<juce::ValueTree> list, const std::vector<juce::ValueTree>& base, const std::vector<juce::ValueTree>& mine)
{
    struct Entry
    {
        juce::ValueTree first; // as `mine`, or else `base`, first holds it
        int inBase = 0, inMine = 0;
        std::vector<size_t> places; // in the list
    };

    std::unordered_map<std::string, Entry> byContent;
    std::vector<Entry*> distinct;

    for (const auto* side : { &mine, &base })
    {
        for (const auto& tree : *side)
        {
            auto& entry = byContent[contentOf (tree)];

            if (! entry.first.isValid())
            {
                entry.first = tree;
                distinct.push_back (&entry);
            }

            ++(side == &mine ? entry.inMine : entry.inBase);
        }
    }

    for (size_t i = 0; i < list.size(); ++i)
        if (const auto found = byContent.find (contentOf (list[i])); found != byContent.end())
            found->second.places.push_back (i);

    const auto kept = list.size();
    MergedList merged { std::move (list) };

    for (const auto* entry : distinct)
    {
        const int delta = entry->inMine - entry->inBase;

        if (delta == 0)
            continue;

        int inResult = (int) entry->places.size();
        const int wanted = delta > 0 && inResult > entry->inBase ? juce::jmax (inResult, entry->inMine) : juce::jmax (0, inResult + delta);

        for (; inResult > wanted; --inResult)
            merged.entries[entry->places[(size_t) inResult - 1]] = {};

        for (; inResult < wanted; ++inResult)
        {
            if (merged.entries.size() == kept) // the first added: after the last child left now
                merged.addedAfter = lastInPlace (merged.entries);

            merged.entries.push_back (entry->first.createCopy());
        }
    }

    return merged;
}

// When `mine` put the entries it kept from `base` in another order (a shortcut moved), the
// entries of the list that `mine` holds take `mine`'s order, in the places they hold; entries
// only the other side has stay where they are.
void followOrder (std::vector<juce::ValueTree>& list, const std::vector<juce::ValueTree>& base, const std::vector<juce::ValueTree>& mine)
{
    std::unordered_map<std::string, int> rankInMine; // the first place of each content

    for (size_t i = 0; i < mine.size(); ++i)
        rankInMine.emplace (contentOf (mine[i]), (int) i);

    const auto rankOf = [&rankInMine] (const juce::ValueTree& entry)
    {
        const auto found = rankInMine.find (contentOf (entry));
        return found != rankInMine.end() ? found->second : -1;
    };

    std::vector<int> keptInBaseOrder;

    for (const auto& entry : base)
        if (const int rank = rankOf (entry); rank >= 0)
            keptInBaseOrder.push_back (rank);

    if (std::is_sorted (keptInBaseOrder.begin(), keptInBaseOrder.end()))
        return;

    std::vector<size_t> places;
    std::vector<std::pair<int, juce::ValueTree>> ranked;

    for (size_t i = 0; i < list.size(); ++i)
    {
        if (list[i].isValid())
        {
            if (const int rank = rankOf (list[i]); rank >= 0)
            {
                places.push_back (i);
                ranked.emplace_back (rank, list[i]);
            }
        }
    }

    std::stable_sort (ranked.begin(), ranked.end(), [] (const auto& a, const auto& b)
                      { return a.first < b.first; });

    for (size_t k = 0; k < places.size(); ++k)
        list[places[k]] = ranked[k].second;
}

// The children of a node being merged. ValueTree shifts the children after a place at each
// insertion, removal or move, so the changes are gathered here and the node's child list is set
// once at the end. Each type's children change once, in the places they hold (other types leave
// them where they are), with the children added after one of them or after all the children.
class MergedChildren
{
public:
    explicit MergedChildren (const juce::ValueTree& node)
    {
        for (const auto& child : node)
        {
            placesByType[child.getType().toString()].push_back (inPlace.size());
            inPlace.push_back (child);
        }

        after.resize (inPlace.size());
    }

    // The type's children, in order.
    std::vector<juce::ValueTree> ofType (const juce::Identifier& type) const
    {
        std::vector<juce::ValueTree> children;

        for (const auto place : placesOf (type))
            children.push_back (inPlace[place]);

        return children;
    }

    // The type's children become the list's entries: the first in the type's places, in turn.
    void set (const juce::Identifier& type, const MergedList& list)
    {
        const auto& places = placesOf (type);

        for (size_t k = 0; k < list.entries.size(); ++k)
        {
            if (k < places.size())
                inPlace[places[k]] = list.entries[k];
            else
                (list.addedAfter >= 0 ? after[places[(size_t) list.addedAfter]] : atEnd).push_back (list.entries[k]);
        }
    }

    void append (const juce::ValueTree& child)
    {
        atEnd.push_back (child);
    }

    void remove (const juce::Identifier& type)
    {
        for (const auto place : placesOf (type))
            inPlace[place] = {};
    }

    // Gives the node these children, leaving in place those before the first change.
    void applyTo (juce::ValueTree& node) const
    {
        std::vector<juce::ValueTree> children;

        for (size_t i = 0; i < inPlace.size(); ++i)
        {
            if (inPlace[i].isValid())
                children.push_back (inPlace[i]);

            children.insert (children.end(), after[i].begin(), after[i].end());
        }

        children.insert (children.end(), atEnd.begin(), atEnd.end());

        int unchanged = 0;

        while (unchanged < node.getNumChildren() && (size_t) unchanged < children.size() && node.getChild (unchanged) == children[(size_t) unchanged])
            ++unchanged;

        while (node.getNumChildren() > unchanged)
            node.removeChild (node.getNumChildren() - 1, nullptr);

        for (auto i = (size_t) unchanged; i < children.size(); ++i)
            node.appendChild (children[i], nullptr);
    }

private:
    const std::vector<size_t>& placesOf (const juce::Identifier& type) const
    {
        static const std::vector<size_t> none;
        const auto found = placesByType.find (type.toString());
        return found != placesByType.end() ? found->second : none;
    }

    std::vector<juce::ValueTree> inPlace; // the node's children, invalid where one was removed
    std::vector<std::vector<juce::ValueTree>> after; // children added right after each place
    std::vector<juce::ValueTree> atEnd; // children added after them all
    std::unordered_map<juce::String, std::vector<size_t>> placesByType;
};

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

    const ChildrenByType baseChildren (base), mineChildren (mine);
    auto types = mineChildren.types;

    for (const auto& type : baseChildren.types)
        if (mineChildren.of (type).empty())
            types.push_back (type);

    MergedChildren children (result);

    for (const auto& type : types)
    {
        const auto& inBase = baseChildren.of (type);
        const auto& inMine = mineChildren.of (type);
        auto inResult = children.ofType (type);

        if (matchedByContent (type))
        {
            auto merged = mergeList (std::move (inResult), inBase, inMine);
            followOrder (merged.entries, inBase, inMine);
            children.set (type, merged);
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
                children.append (inMine.front().createCopy());
            else if (inMine.empty() && ! inResult.empty())
                children.remove (type);
        }
        else
        {
            children.set (type, mergeList (std::move (inResult), inBase, inMine));
        }
    }

    children.applyTo (result);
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

    // A pipe or a device in the settings' place is not read, nor renamed or replaced: the
    // defaults are used and nothing is written over it.
    if (OutsideFile::isSpecial (file))
        return false;

    if (const auto xml = SafeXml::parse (file, SafeXml::Use::writtenBack))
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
