#include "render/DeferredRead.h"

namespace {

DeferredReader* s_reader = nullptr;
// The reader's current reading round; marks of it wait for the reader. 0 marks none.
std::uint32_t s_round = 1;
std::vector<std::vector<std::uint8_t>> s_kept;

} // namespace

void DeferredReadMark::SetReader(DeferredReader* reader) { s_reader = reader; }

DeferredReader* DeferredReadMark::GetReader() { return s_reader; }

void DeferredReadMark::ReadsFinished() {
    s_round = s_round == UINT32_MAX ? 1 : s_round + 1;
    s_kept.clear();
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
