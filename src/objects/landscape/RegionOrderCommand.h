// "Bring to Top" and "Send to Bottom": the selected ground patches (regions, paths, ponds, streams) are
// drawn above or below the others. The command renumbers every patch of the scene from the lowest
// priority up, keeping the order within the selected and within the unselected ones, and undoes by
// restoring the priorities it found.
#pragma once

#include "document/Command.h"
#include "document/CommandIds.h"

#include <cstdint>
#include <memory>
#include <vector>

class RegionOrderCommand : public Command {
public:
    // Computes the new order and gives it to the patches at once; nothing is recorded when no patch is
    // selected, when all are, or when the order and the priorities stay as they were.
    explicit RegionOrderCommand(int32_t commandId);

    void Do() override;
    void Undo() override;
    bool IsEmpty() const { return entries.empty(); }

    struct Entry {
        Handle handle;
        uint32_t oldPriority = 0;
        uint32_t newPriority = 0;
    };
    const std::vector<Entry>& GetEntries() const { return entries; }

private:
    void Apply(bool newPriorities);

    std::vector<Entry> entries;
};

// The Edit menu's command: unless the walkthrough runs, builds the command and puts it on the undo
// stack when it recorded a patch. True when it did.
bool RunRegionOrderCommand(int32_t commandId);
