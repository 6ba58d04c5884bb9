#include "render/DeferredRead.h"

namespace {

DeferredReader* s_reader = nullptr;
// The reader's current reading round; marks of it wait for the reader. 0 marks none.
std::uint32_t s_round = 1;
std::vector<std::vector<std::uint8_t>> s_kept;
// What was kept in the last round that finished: room for buffers that go on in new bytes, until the
// next round finishes.
std::vector<std::vector<std::uint8_t>> s_room;

} // namespace

void DeferredReadMark::SetReader(DeferredReader* reader) { s_reader = reader; }

DeferredReader* DeferredReadMark::GetReader() { return s_reader; }

void DeferredReadMark::ReadsFinished() {
    s_round = s_round == UINT32_MAX ? 1 : s_round + 1;
    // Only the last round's room is kept, so that what a frame once held does not stay for good.
    s_room = std::move(s_kept);
    s_kept.clear();
}

std::vector<std::uint8_t> DeferredReadMark::TakeRoom(std::size_t size) {
    for (std::size_t i = s_room.size(); i-- > 0;) {
        if (s_room[i].size() == size) {
            std::vector<std::uint8_t> room = std::move(s_room[i]);
            s_room[i] = std::move(s_room.back());
            s_room.pop_back();
            return room;
        }
    }
    return std::vector<std::uint8_t>(size);
}

void DeferredReadMark::KeepUntilRead(std::vector<std::uint8_t>&& bytes) { s_kept.push_back(std::move(bytes)); }

void DeferredReadMark::Mark() const { round = s_round; }

bool DeferredReadMark::IsHeld() const { return round == s_round && s_reader != nullptr; }

void DeferredReadMark::PrepareToChange() const {
    if (IsHeld()) {
        s_reader->FinishReading();
        ReadsFinished();
    }
}
