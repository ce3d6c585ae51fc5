#pragma once

#include <JuceHeader.h>

#include <array>
#include <cstddef>

// A list of at most `capacity` items held in place: it never allocates, and a pointer to an
// item stays valid for the owner's lifetime (the items never move, and the list is neither
// copied nor moved). Its owner sizes it for the most items it can be given; an item beyond that
// is not added (and asserts in a debug build).
//
// Threads: none of its own; its owner's.
template <typename T, std::size_t capacity>
class FixedCapacityList
{
public:
    FixedCapacityList() = default;

    void clear() noexcept { last = items.data(); }

    void push_back (const T& item) noexcept
    {
        jassert (size() < capacity);

        if (size() < capacity)
            *last++ = item;
    }

    std::size_t size() const noexcept { return (std::size_t) (last - items.data()); }
    bool empty() const noexcept { return last == items.data(); }
    static constexpr std::size_t maxSize() noexcept { return capacity; }

    T* data() noexcept { return items.data(); }
    const T* data() const noexcept { return items.data(); }
    T& operator[] (std::size_t index) noexcept { return items[index]; }
    const T& operator[] (std::size_t index) const noexcept { return items[index]; }

    T* begin() noexcept { return items.data(); }
    T* end() noexcept { return last; }
    const T* begin() const noexcept { return items.data(); }
    const T* end() const noexcept { return last; }

private:
    std::array<T, capacity> items;
    T* last = items.data(); // one past the last item

    JUCE_DECLARE_NON_COPYABLE (FixedCapacityList)
};
