// An undoable change of the document: Do and Undo, a name for the Edit menu (the first line of its
// string), and whether doing or undoing changes the document. Commands are built by their callers and
// pushed on the undo stack, which does them; nobody calls Do directly.
#pragma once

#include "core/Handle.h"
#include "document/Forward.h"

#include <cstdint>
#include <string>
#include <vector>

class Command {
public:
    explicit Command(int nameId);
    virtual ~Command() = default;
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    virtual void Do() = 0;
    virtual void Undo() = 0;
    virtual bool Modifies() const { return true; }

    const std::string& GetName() const { return name; }

private:
    std::string name;
};

// The first element equal to the pointer, -1 when absent; and the index of a pointer appended.
template <class T> int32_t IndexOf(const std::vector<T*>& list, const T* item) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] == item) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}
template <class T> int32_t PushBackPointer(std::vector<T*>& list, T* item) {
    list.push_back(item);
    return static_cast<int32_t>(list.size()) - 1;
}
