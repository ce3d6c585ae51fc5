// The settings merge keys entries by their content and gathers each node's new children before
// setting them; on random trees it gives exactly what the merge as first written gives, which
// compared every entry with every other and changed the children one at a time.
#include "processor/Identifiers.h"
#include "processor/SettingsFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

// Named, as the unity build puts this file in one unit with others.
namespace mergeCheck
{
// The merge as first written (slow on long lists, plain to read): what the merge must give.
namespace firstMerge
{
// Compares by content: the same type and counts, and each property found by name with the same
// string form, in any property order. Children must be equal pairwise in order, recursively. For
// example p=1,q=2 equals q=2,p=1, and the int 1 equals the string "1".
bool sameTree (const juce::ValueTree& a, const juce::ValueTree& b)
{
    if (a.getType() != b.getType() || a.getNumProperties() != b.getNumProperties() || a.getNumChildren() != b.getNumChildren())
        return false;

    for (int i = 0; i < a.getNumProperties(); ++i)
        if (! b.hasProperty (a.getPropertyName (i)) || a.getProperty (a.getPropertyName (i)).toString() != b.getProperty (a.getPropertyName (i)).toString())
            return false;

    for (int i = 0; i < a.getNumChildren(); ++i)
        if (! sameTree (a.getChild (i), b.getChild (i)))
            return false;

    return true;
}

// Handles to the tree's own children of one type, in order, so they can be passed back to
// removeChild or indexOf.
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
    return (int) std::count_if (list.begin(), list.end(), [&] (const auto& item) { return sameTree (item, entry); });
}

// Returns the first position with equal content, or -1; duplicates rank as their first copy.
int indexByContent (const std::vector<juce::ValueTree>& list, const juce::ValueTree& entry)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (sameTree (list[i], entry))
            return (int) i;
    return -1;
}

// Treats the children of one type as a multiset keyed by content. For each distinct entry, mine's
// count minus base's count is applied to the count in result, which starts as theirs.
void mergeList (juce::ValueTree& result, const juce::Identifier& type, const std::vector<juce::ValueTree>& base, const std::vector<juce::ValueTree>& mine)
{
    std::vector<juce::ValueTree> distinct;
    // Distinct entries are taken from mine first, then base; this fixes the order in which new
    // entries are added.
    for (const auto* list : { &mine, &base })
        for (const auto& entry : *list)
            if (countOf (distinct, entry) == 0)
                distinct.push_back (entry);

    for (const auto& entry : distinct)
    {
        const int inBase = countOf (base, entry), inMine = countOf (mine, entry), delta = inMine - inBase;
        if (delta == 0)
            continue;

        auto current = childrenOfType (result, type);
        int inResult = countOf (current, entry);
        // If both sides added the same entry, the larger count wins instead of the sum. Example:
        // base 1, mine 2, result 2 gives max(2, 2) = 2. Otherwise the change is added and floored
        // at 0: base 1, mine 0, result 1 gives 0.
        const int wanted = delta > 0 && inResult > inBase ? juce::jmax (inResult, inMine) : juce::jmax (0, inResult + delta);

        // Surplus copies are removed from the end of result backwards.
        for (int i = (int) current.size(); --i >= 0 && inResult > wanted;)
            if (sameTree (current[(size_t) i], entry))
            {
                result.removeChild (current[(size_t) i], nullptr);
                --inResult;
            }

        for (; inResult < wanted; ++inResult)
        {
            const auto last = childrenOfType (result, type);
            // A new copy goes right after the last child of this type, or at the end when there is
            // none.
            result.addChild (entry.createCopy(), last.empty() ? -1 : result.indexOf (last.back()) + 1, nullptr);
        }
    }
}

// Reorders only when mine changed the order, that is, when the ranks in mine of the base entries
// mine kept are not ascending. Then the result's children of this type found in mine are sorted by
// rank into the same slots. Other children stay where they are.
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

    // stable_sort keeps duplicates, which share a rank, in result's order.
    std::stable_sort (ranked.begin(), ranked.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

    for (size_t i = 0, k = 0; i < wanted.size(); ++i)
        if (wanted[i].hasType (type) && indexByContent (mine, wanted[i]) >= 0)
            wanted[i] = ranked[k++].second;

    // Moving each wanted child to position i in turn builds the order front to back; the positions
    // before i are already final.
    for (int i = 0; i < (int) wanted.size(); ++i)
        result.moveChild (result.indexOf (wanted[(size_t) i]), i, nullptr);
}

// Applies mine's changes against base onto result. Properties mine set or changed are written,
// properties mine dropped are removed, and the rest keep theirs' values. Children are then merged
// type by type, with mine's types first.
void mergeInto (juce::ValueTree& result, const juce::ValueTree& base, const juce::ValueTree& mine)
{
    for (int i = 0; i < mine.getNumProperties(); ++i)
    {
        const auto name = mine.getPropertyName (i);
        if (! base.hasProperty (name) || base.getProperty (name).toString() != mine.getProperty (name).toString())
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
        const auto inBase = childrenOfType (base, type), inMine = childrenOfType (mine, type);
        auto inResult = childrenOfType (result, type);

        // Shortcuts are merged as lists by content and then follow mine's order.
        if (type == ids::SHORTCUT)
        {
            mergeList (result, type, inBase, inMine);
            followOrder (result, type, inBase, inMine);
        }
        else if (inBase.size() == inMine.size())
        {
            // With equal counts, children pair by position and merge recursively. CC_NUMBER
            // children, and a THEME directly under the root, are copied whole from mine when mine
            // changed them.
            const bool whole = type == ids::CC_NUMBER || (type == ids::THEME && ! result.getParent().isValid());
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
            // With at most one child of the type on each side, mine's addition is copied only when
            // neither base nor result has one. Mine's removal removes result's child. Every other
            // case keeps result.
            if (inBase.empty() && inResult.empty())
                result.appendChild (inMine.front().createCopy(), nullptr);
            else if (inMine.empty() && ! inResult.empty())
                result.removeChild (inResult.front(), nullptr);
        }
        else
        {
            // Any other change in count falls back to the list merge.
            mergeList (result, type, inBase, inMine);
        }
    }
}

juce::ValueTree merge (const juce::ValueTree& base, const juce::ValueTree& mine, const juce::ValueTree& theirs, bool mineChoseTheme)
{
    // With no tree from the other instance, or one unchanged since base, mine is returned as it
    // is.
    if (! theirs.isValid() || (base.isValid() && sameTree (base, theirs)))
        return mine.createCopy();

    auto result = theirs.createCopy();
    // Without a base, an empty tree of mine's type is used as base, so every property and child of
    // mine counts as added.
    mergeInto (result, base.isValid() ? base : juce::ValueTree (mine.getType()), mine);

    // When mine chose a theme, mine's THEME replaces the stored one wholesale, or is appended if
    // there is none.
    if (const auto theme = mine.getChildWithName (ids::THEME); mineChoseTheme && theme.isValid())
    {
        if (auto stored = result.getChildWithName (ids::THEME); stored.isValid())
            stored.copyPropertiesAndChildrenFrom (theme, nullptr);
        else
            result.appendChild (theme.createCopy(), nullptr);
    }

    return result;
}
} // namespace firstMerge

// Random settings made of few types, names and values, so that equal entries, duplicates and
// equal contents with their properties in another order are common.
const juce::Identifier childTypes[] = { ids::SHORTCUT, ids::SHORTCUT, ids::CC_NUMBER, ids::THEME, "A", "B" };
// With SHORTCUT listed twice among the six types, a third of random children are shortcuts. Three
// names and values 0 to 2 make collisions frequent.
const juce::Identifier names[] = { "p", "q", "r" };

juce::var randomValue (juce::Random& random)
{
    return random.nextInt (3);
}

// The tree with its properties set in another order.
juce::ValueTree reordered (const juce::ValueTree& tree, juce::Random& random)
{
    // A Fisher–Yates shuffle of the property names; the copy sets them in that order and keeps the
    // children unchanged.
    std::vector<juce::Identifier> order;
    for (int i = 0; i < tree.getNumProperties(); ++i)
        order.push_back (tree.getPropertyName (i));
    for (size_t i = order.size(); i > 1; --i)
        std::swap (order[i - 1], order[(size_t) random.nextInt ((int) i)]);

    juce::ValueTree copy (tree.getType());
    for (const auto& name : order)
        copy.setProperty (name, tree.getProperty (name), nullptr);
    for (const auto& child : tree)
        copy.appendChild (child.createCopy(), nullptr);
    return copy;
}

// Each of the three properties is set with chance 1 in 3. While depth is above 0, a node gets 0 to
// 5 random children.
juce::ValueTree randomTree (juce::Random& random, const juce::Identifier& type, int depth)
{
    juce::ValueTree tree (type);
    for (const auto& name : names)
        if (random.nextInt (3) == 0)
            tree.setProperty (name, randomValue (random), nullptr);

    for (int n = depth > 0 ? random.nextInt (6) : 0; --n >= 0;)
        tree.appendChild (randomTree (random, childTypes[random.nextInt (juce::numElementsInArray (childTypes))], depth - 1), nullptr);
    return tree;
}

// Another instance's edits: values set and removed, children added (new, or copies of others in
// any property order), removed and moved, anywhere.
void edit (juce::ValueTree tree, juce::Random& random, int depth)
{
    // Each edit has its own chance. Setting a property is 1/4 and removing one is 1/6. Removing,
    // duplicating as a reordered copy, adding a new child and moving a child are 1/4 each. Then
    // about half the children are edited recursively.
    if (random.nextInt (4) == 0)
        tree.setProperty (names[random.nextInt (3)], randomValue (random), nullptr);
    if (random.nextInt (6) == 0)
        tree.removeProperty (names[random.nextInt (3)], nullptr);

    // Called only where the node has at least one child, so the range passed to nextInt is
    // positive.
    const auto anyChild = [&] { return random.nextInt (tree.getNumChildren()); };

    if (tree.getNumChildren() > 0 && random.nextInt (4) == 0)
        tree.removeChild (anyChild(), nullptr);
    if (tree.getNumChildren() > 0 && random.nextInt (4) == 0)
        tree.addChild (reordered (tree.getChild (anyChild()), random), random.nextInt (tree.getNumChildren() + 1), nullptr);
    if (depth > 0 && random.nextInt (4) == 0)
        tree.addChild (randomTree (random, childTypes[random.nextInt (juce::numElementsInArray (childTypes))], depth - 1), random.nextInt (tree.getNumChildren() + 1), nullptr);
    if (tree.getNumChildren() > 1 && random.nextInt (4) == 0)
        tree.moveChild (anyChild(), anyChild(), nullptr);

    for (const auto& child : tree)
        if (random.nextInt (2) == 0)
            edit (child, random, depth - 1);
}

juce::String asText (const juce::ValueTree& tree)
{
    // Single-line XML keeps properties and children in their order, so the comparison also checks
    // order.
    return tree.createXml()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}
} // namespace mergeCheck

TEST (SettingsFileMerge, givesWhatTheMergeAsFirstWrittenGives)
{
    // A thousand seeded runs; a failure reports its seed through the trace, along with the three
    // trees.
    for (int seed = 0; seed < 1000; ++seed)
    {
        SCOPED_TRACE (seed);
        juce::Random random (seed);
        const auto base = mergeCheck::randomTree (random, "DATA", 3);
        auto mine = base.createCopy(), theirs = base.createCopy();
        mergeCheck::edit (mine, random, 3);
        mergeCheck::edit (theirs, random, 3);
        // One run in ten has no base, and one in four sets mineChoseTheme. Both merges get
        // identical inputs.
        const auto readNothing = random.nextInt (10) == 0; // no file when this instance started
        const auto choseTheme = random.nextInt (4) == 0;

        const auto merged = SettingsFile::merge (readNothing ? juce::ValueTree() : base, mine, theirs, choseTheme);
        const auto expected = mergeCheck::firstMerge::merge (readNothing ? juce::ValueTree() : base, mine, theirs, choseTheme);
        using mergeCheck::asText;
        ASSERT_EQ (asText (merged), asText (expected)) << "base " << asText (base) << "\nmine " << asText (mine) << "\ntheirs " << asText (theirs);
    }
}
