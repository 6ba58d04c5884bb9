// The span fillers' table: the fast and the plain form of each filler.
#include "render/soft/SoftSpanFill.h"

using namespace SoftSpans;

namespace {

using SpanFillerFunction = void (*)(SpanState& span, int n, const FillerSamplers& samplers);

// One table for each maths type, its entries being Fill instantiated for one filler and that type.
// Choosing the filler is then a single array lookup per call.
template <typename Math> struct FillerTable {
    // The enumerator's value is the index, so the entries must stand in the order of SpanFiller.
    // The entry at 0 is null, and Run does nothing for it.
    static constexpr SpanFillerFunction fillers[] = {
        nullptr,
        Fill<SpanFiller::Copy, Math>,
        Fill<SpanFiller::Textured, Math>,
        Fill<SpanFiller::Lightmapped, Math>,
        Fill<SpanFiller::LightmappedAlphaTest, Math>,
        Fill<SpanFiller::FrameTimesTexel, Math>,
        Fill<SpanFiller::Water, Math>,
        Fill<SpanFiller::Billboard, Math>,
        Fill<SpanFiller::Lit, Math>,
        Fill<SpanFiller::VertexLit, Math>,
        Fill<SpanFiller::Text, Math>,
        Fill<SpanFiller::LitAlphaTest, Math>,
        Fill<SpanFiller::VertexLitAlphaTest, Math>,
        Fill<SpanFiller::Region, Math>,
        Fill<SpanFiller::ScreenSprite, Math>,
    };
    // Catches an enumerator added without its entry, but not two entries swapped.
    static_assert(std::size(fillers) == static_cast<std::size_t>(SpanFiller::Count));

    // Count, or a value beyond it, gives null rather than a read past the end.
    static SpanFillerFunction Get(SpanFiller filler) {
        const auto index = static_cast<std::size_t>(filler);
        return index < std::size(fillers) ? fillers[index] : nullptr;
    }
    static void Run(SpanFiller filler, SpanState& span, int n, const FillerSamplers& samplers) {
        if (SpanFillerFunction function = Get(filler)) {
            function(span, n, samplers);
        }
    }
};

} // namespace

void RunSpanFiller(SpanFiller filler, SpanState& span, int n, const FillerSamplers& samplers) {
#if QM_SOFT_SSE2
    FillerTable<Sse2Math>::Run(filler, span, n, samplers);
#else
    FillerTable<ScalarMath>::Run(filler, span, n, samplers);
#endif
}

// ScalarMath in every build: where QM_SOFT_SSE2 is 0, RunSpanFiller runs these same functions.
void RunReferenceFiller(SpanFiller filler, SpanState& span, int n, const FillerSamplers& samplers) {
    FillerTable<ScalarMath>::Run(filler, span, n, samplers);
}
