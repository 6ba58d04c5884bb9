// A growable array of pointers with an owns flag. When the flag is set the vector deletes its elements on
// Clear and on destruction; when it is clear the vector only borrows them (lists that index objects owned
// elsewhere). Elements are deleted through the element type, so a class hierarchy needs a virtual destructor.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

template <typename T> class OwningPtrVector {
public:
    enum class Ownership { Owns, Borrows };

    explicit OwningPtrVector(Ownership ownership = Ownership::Owns) : owns(ownership == Ownership::Owns) {}
    ~OwningPtrVector() { Clear(); }

    OwningPtrVector(const OwningPtrVector&) = delete;
    OwningPtrVector& operator=(const OwningPtrVector&) = delete;
    OwningPtrVector(OwningPtrVector&& other) noexcept : items(std::move(other.items)), owns(other.owns) {
        other.items.clear();
    }
    OwningPtrVector& operator=(OwningPtrVector&& other) noexcept {
        if (this != &other) {
            Clear();
            items = std::move(other.items);
            owns = other.owns;
            other.items.clear();
        }
        return *this;
    }

    bool Owns() const { return owns; }

    // Deletes the elements when the vector owns them, then frees the storage.
    void Clear() {
        if (owns) {
            DeleteAll();
        } else {
            Release();
        }
    }

    // Deletes every non-null element in order, whatever the owns flag says, and leaves the vector empty
    // with no storage.
    void DeleteAll() {
        for (T* item : items) {
            delete item;
        }
        Release();
    }

    // Forgets every element without deleting any and frees the storage.
    void Release() { std::vector<T*>().swap(items); }

    void Add(T* item) { items.push_back(item); }
    void Insert(std::size_t index, T* item) { items.insert(items.begin() + static_cast<std::ptrdiff_t>(index), item); }
    // Removes the element from the vector and hands it to the caller, who then owns it.
    T* Take(std::size_t index) {
        T* item = items[index];
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
        return item;
    }
    // Removes the element and deletes it when the vector owns it.
    void Erase(std::size_t index) {
        T* item = Take(index);
        if (owns) {
            delete item;
        }
    }

    std::size_t GetCount() const { return items.size(); }
    bool IsEmpty() const { return items.empty(); }
    T* operator[](std::size_t index) const { return items[index]; }
    T* Back() const { return items.back(); }

    auto begin() const { return items.begin(); }
    auto end() const { return items.end(); }

private:
    std::vector<T*> items;
    bool owns;
};
