// A map of keys to values held in one array and found by linear probing: for the maps a document
// fills with an entry for each of its objects, where a node and an allocation for each entry, and the
// scattered nodes a lookup walks, cost more than the work around them. Nothing walks it in order.
// Hash gives a 64-bit value of a key; keys are compared only where their hashes agree.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

template <class Key, class Value, class Hash> class ProbedMap {
public:
    // The value of the key, or null when there is none. Valid until the next Insert or Erase.
    Value* Find(const Key& key) {
        const size_t at = SlotOf(key, Hash{}(key));
        return at == NoSlot ? nullptr : &slots[at].value;
    }
    const Value* Find(const Key& key) const {
        const size_t at = SlotOf(key, Hash{}(key));
        return at == NoSlot ? nullptr : &slots[at].value;
    }
    // The value of the key, made (value-initialised) when there is none.
    Value& operator[](Key key) {
        const uint64_t hash = Hash{}(key);
        const size_t at = SlotOf(key, hash);
        return at != NoSlot ? slots[at].value : Place(std::move(key), hash, Value{});
    }
    // Forgets the key, when it is there.
    void Erase(const Key& key) {
        size_t hole = SlotOf(key, Hash{}(key));
        if (hole == NoSlot) {
            return;
        }
        // The entries after the hole that probed past it move back into it, so that every entry stays
        // reachable from its home without marks left behind.
        const size_t mask = slots.size() - 1;
        for (size_t next = (hole + 1) & mask; slots[next].full; next = (next + 1) & mask) {
            const size_t home = Home(slots[next].hash);
            // The hole lies on the way from the entry's home to where it stands.
            if (((next - home) & mask) >= ((next - hole) & mask)) {
                slots[hole] = std::move(slots[next]);
                hole = next;
            }
        }
        slots[hole] = Slot{};
        --count;
    }
    size_t size() const { return count; }

private:
    struct Slot {
        uint64_t hash = 0;
        Key key{};
        Value value{};
        bool full = false;
    };
    static constexpr size_t NoSlot = SIZE_MAX;

    // The high bits of a multiplicative hash, which every bit of the key's hash moves.
    size_t Home(uint64_t hash) const {
        const int shift = 64 - std::countr_zero(slots.size());
        return shift >= 64 ? 0 : size_t((hash * 0x9E3779B97F4A7C15ull) >> shift);
    }
    size_t SlotOf(const Key& key, uint64_t hash) const {
        if (slots.empty()) {
            return NoSlot;
        }
        const size_t mask = slots.size() - 1;
        for (size_t at = Home(hash);; at = (at + 1) & mask) {
            const Slot& slot = slots[at];
            if (!slot.full) {
                return NoSlot;
            }
            if (slot.hash == hash && slot.key == key) {
                return at;
            }
        }
    }
    Value& Place(Key key, uint64_t hash, Value value) {
        // Never more than half full, so that a probe meets an empty slot soon.
        if ((count + 1) * 2 > slots.size()) {
            std::vector<Slot> old = std::exchange(slots, std::vector<Slot>(std::max<size_t>(64, slots.size() * 2)));
            count = 0;
            for (Slot& slot : old) {
                if (slot.full) {
                    Place(std::move(slot.key), slot.hash, std::move(slot.value));
                }
            }
        }
        const size_t mask = slots.size() - 1;
        size_t at = Home(hash);
        while (slots[at].full) {
            at = (at + 1) & mask;
        }
        slots[at] = Slot{hash, std::move(key), std::move(value), true};
        ++count;
        return slots[at].value;
    }

    std::vector<Slot> slots; // empty, or a power of two of them
    size_t count = 0;
};
