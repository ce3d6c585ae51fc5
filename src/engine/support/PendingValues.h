#pragma once

#include <array>
#include <atomic>
#include <cstdint>

// One value handed from any thread to the thread that owns what it changes: the writer posts,
// the owner takes it at a safe point and applies it. The last value posted before a take wins;
// a value is taken once. Lock-free and allocation-free.
template <typename T>
class PendingValue
{
public:
    PendingValue() = default;
    explicit PendingValue (T initial) noexcept
        : value (initial) {}

    // Any thread.
    void post (T newValue) noexcept
    {
        value.store (newValue, std::memory_order_relaxed);
        pending.store (true, std::memory_order_release);
    }

    // Owner thread: true, with the value in result, when a value was posted since the last take.
    bool take (T& result) noexcept
    {
        if (! pending.load (std::memory_order_relaxed) || ! pending.exchange (false, std::memory_order_acquire))
            return false;

        result = value.load (std::memory_order_relaxed);
        return true;
    }

    // Owner thread: the latest value, posted since the last take or not; a posted value counts
    // as taken.
    T takeLatest() noexcept
    {
        pending.exchange (false, std::memory_order_acquire);
        return value.load (std::memory_order_relaxed);
    }

private:
    std::atomic<T> value {};
    std::atomic<bool> pending { false };
};

// Settings handed from parameter and tree callbacks (any thread) to the thread that owns the
// objects they change. A callback stores the value and marks it; the owner takes every marked
// value at a safe point (the audio thread at a block start) and applies it. Lock-free and
// allocation-free; a value stored twice before it is taken is applied once, with the later
// value. Values are floats by default: every parameter and shape number fits one exactly.
template <size_t NumValues, typename Value = float>
class PendingValues
{
    static_assert (NumValues <= 64, "one bit per value");

public:
    // Any thread.
    void set (size_t index, Value value) noexcept
    {
        values[index].store (value, std::memory_order_relaxed);
        marks.fetch_or (std::uint64_t { 1 } << index, std::memory_order_release);
    }

    // The latest value stored, marked or not (for the owner while nothing else runs).
    Value latest (size_t index) const noexcept { return values[index].load (std::memory_order_relaxed); }

    // Owner thread: calls apply (index, value) for every marked value, ascending index.
    template <typename Apply>
    void takeAll (Apply&& apply) noexcept
    {
        auto taken = marks.exchange (0, std::memory_order_acquire);

        while (taken != 0)
        {
            const auto index = (size_t) __builtin_ctzll (taken);
            taken &= taken - 1;
            apply (index, values[index].load (std::memory_order_relaxed));
        }
    }

private:
    std::array<std::atomic<Value>, NumValues> values {};
    std::atomic<std::uint64_t> marks { 0 };
};
