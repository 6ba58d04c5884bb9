// The ordered list of property rows that an object or a tool reports; the order is the display order.
// Tools and constructors read their default tables through the typed queries.
#pragma once

#include "core/Forward.h"
#include "document/Forward.h"
#include "document/Prop.h"

#include <span>
#include <vector>

class Props {
public:
    void Add(Prop row) { rows.push_back(std::move(row)); }
    void Clear() { rows.clear(); }
    bool IsEmpty() const { return rows.empty(); }
    int32_t GetCount() const { return static_cast<int32_t>(rows.size()); }
    Prop& operator[](int32_t position) { return rows[static_cast<size_t>(position)]; }
    const Prop& operator[](int32_t position) const { return rows[static_cast<size_t>(position)]; }
    std::vector<Prop>::iterator begin() { return rows.begin(); }
    std::vector<Prop>::iterator end() { return rows.end(); }
    std::vector<Prop>::const_iterator begin() const { return rows.begin(); }
    std::vector<Prop>::const_iterator end() const { return rows.end(); }

    // The position of the first row with the id, -1 when none.
    int32_t Find(int32_t id) const;
    // Removes the row at the position (the later rows move down) and returns the position.
    int32_t Erase(int32_t position);

    // The value of the row with the id read as a number, a flag or a text; the default (and found
    // false) when no row has it.
    int32_t GetInt(int32_t id, int32_t defaultValue, bool* found = nullptr) const;
    bool GetBool(int32_t id, bool defaultValue, bool* found = nullptr) const;
    float GetFloat(int32_t id, float defaultValue, bool* found = nullptr) const;
    std::string GetString(int32_t id, const std::string& defaultValue, bool* found = nullptr) const;

    // The rows' values in a document: "Count", then "ID<id>" per row. A stored count that differs
    // from the rows is logged and read no further (false, nothing changed).
    bool Load(Persist& reader);
    void Save(Persist& writer) const;

private:
    const Prop* FindRow(int32_t id, bool* found) const;

    std::vector<Prop> rows;
};

// The rows of several selected objects merged into one list: a row keeps a value only where every
// object that has one agrees (letter case aside; the first object's text is shown), otherwise its
// value is the empty text, and no merged row is left without selection. Objects of one class must
// report the same rows; a difference in count or type is a program error and ends the program.
void MergeProps(std::span<Object* const> objects, Props& merged);
