// Row lists: lookups, typed queries and the merge of several objects' rows.
#include "document/Props.h"

#include "core/App.h"
#include "core/TextFormat.h"
#include "document/Object.h"

int32_t Props::Find(int32_t id) const {
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].id == id) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

int32_t Props::Erase(int32_t position) {
    // A position outside the rows removes nothing, so the -1 of a failed Find can be passed in.
    // After a removal the returned position holds the row that followed, so a loop that erases
    // must look at it again before stepping on.
    if (position >= 0 && position < GetCount()) {
        rows.erase(rows.begin() + position);
    }
    return position;
}

const Prop* Props::FindRow(int32_t id, bool* found) const {
    const int32_t position = Find(id);
    if (found != nullptr) {
        *found = position >= 0;
    }
    // The pointer leads into rows, so it holds only until a row is added or erased.
    return position >= 0 ? &rows[static_cast<size_t>(position)] : nullptr;
}

int32_t Props::GetInt(int32_t id, int32_t defaultValue, bool* found) const {
    const Prop* row = FindRow(id, found);
    return row != nullptr ? ParseInt(row->value) : defaultValue;
}

bool Props::GetBool(int32_t id, bool defaultValue, bool* found) const {
    const Prop* row = FindRow(id, found);
    // Only a number above zero reads as true; a negative one is false, like zero.
    return row != nullptr ? ParseInt(row->value) > 0 : defaultValue;
}

float Props::GetFloat(int32_t id, float defaultValue, bool* found) const {
    const Prop* row = FindRow(id, found);
    return row != nullptr ? ParseFloat(row->value) : defaultValue;
}

std::string Props::GetString(int32_t id, const std::string& defaultValue, bool* found) const {
    const Prop* row = FindRow(id, found);
    return row != nullptr ? row->value : defaultValue;
}

void MergeProps(std::span<Object* const> objects, Props& merged) {
    merged.Clear();
    if (objects.empty()) {
        return;
    }
    objects[0]->GetProps(merged);
    for (size_t k = 1; k < objects.size(); ++k) {
        Props other;
        objects[k]->GetProps(other);
        // Rows are paired by position below, not by id, so equal counts keep other[i] in range.
        if (other.GetCount() != merged.GetCount()) {
            App::Get().FatalError("Class %s: GetProps() returned %d, expected %d", "Object", other.GetCount(),
                                  merged.GetCount());
            return;
        }
        for (int32_t i = 0; i < merged.GetCount(); ++i) {
            Prop& row = merged[i];
            const Prop& theirs = other[i];
            // A row still without selection takes the next object's value. Otherwise values are
            // compared: "5", "5" stays "5", while "5", "7", "7" becomes empty at the second object
            // and stays so, since the empty text differs from the third "7".
            if (EqualNoCase(row.value, NoSelectionText)) {
                row.value = theirs.value;
            } else if (!EqualNoCase(theirs.value, NoSelectionText)) {
                if (row.type != theirs.type) {
                    App::Get().FatalError("Class %s: Inconsistent property types", "Object");
                    return;
                }
                if (!EqualNoCase(row.value, theirs.value)) {
                    row.value.clear();
                }
            }
        }
    }
    // Only now can the marker go: cleared earlier, it would count as an empty value and clash with
    // a later object's real one.
    for (Prop& row : merged) {
        if (EqualNoCase(row.value, NoSelectionText)) {
            row.value.clear();
        }
    }
}
