// Reading effect files: a line-based reader with one error message naming the file and line of the fault.
#include "render/EffectFile.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>

namespace {

// The position of a row is the index that FindSharedParameter returns and that an effect stores
// for its parameters and samplers. Moving a row therefore renumbers the parameters after it.
constexpr std::array<SharedParameter, SharedParameterCount> s_shared{{
    {"tex0", EffectParamType::Texture},          {"tex1", EffectParamType::Texture},
    {"tex2", EffectParamType::Texture},          {"tex3", EffectParamType::Texture},
    {"emap", EffectParamType::TextureCube},      {"WaterAlpha", EffectParamType::Float},
    {"LightDir", EffectParamType::Float3},       {"LightAmbient", EffectParamType::Float4},
    {"LightDiffuse", EffectParamType::Float4},   {"EyePos", EffectParamType::Float3},
    {"World", EffectParamType::Matrix},          {"View", EffectParamType::Matrix},
    {"WorldView", EffectParamType::Matrix},      {"WorldViewProj", EffectParamType::Matrix},
    {"Projection", EffectParamType::Matrix},     {"WorldToUV", EffectParamType::Matrix},
    {"WorldToMaskUV", EffectParamType::Matrix},  {"WorldToDetailUV", EffectParamType::Matrix},
    {"WorldToLMapUV", EffectParamType::Matrix},  {"DiffuseColor", EffectParamType::Float4},
    {"SimTime", EffectParamType::Float},         {"NearDetailScale", EffectParamType::Float2},
    {"FarDetailScale", EffectParamType::Float2}, {"TerrainFarDetailScale", EffectParamType::Float2},
}};

// A word of the file format and the enum value it stands for. Values are held as plain integers so
// that one Lookup serves the tables of different enums; the callers cast back.
struct Named {
    const char* name;
    uint32_t value;
};

// Read in both directions: Lookup turns a word into a type, and EffectParamTypeName turns a type
// back into its word for messages. A type without a row here would print as "?".
constexpr Named s_types[] = {
    {"texture", uint32_t(EffectParamType::Texture)}, {"texturecube", uint32_t(EffectParamType::TextureCube)},
    {"float", uint32_t(EffectParamType::Float)},     {"float2", uint32_t(EffectParamType::Float2)},
    {"float3", uint32_t(EffectParamType::Float3)},   {"float4", uint32_t(EffectParamType::Float4)},
    {"matrix", uint32_t(EffectParamType::Matrix)},
};

constexpr Named s_stages[] = {
    {"vertex", uint32_t(CodeStage::Vertex)},
    {"fragment", uint32_t(CodeStage::Fragment)},
    {"common", uint32_t(CodeStage::Common)},
    {"vertexlib", uint32_t(CodeStage::VertexLibrary)},
    {"fragmentlib", uint32_t(CodeStage::FragmentLibrary)},
    {"geometry", uint32_t(CodeStage::Geometry)},
};

constexpr Named s_bools[] = {{"false", 0}, {"true", 1}};
constexpr Named s_compares[] = {
    {"never", uint32_t(CompareFunc::Never)},
    {"less", uint32_t(CompareFunc::Less)},
    {"equal", uint32_t(CompareFunc::Equal)},
    {"lessequal", uint32_t(CompareFunc::LessEqual)},
    {"greater", uint32_t(CompareFunc::Greater)},
    {"notequal", uint32_t(CompareFunc::NotEqual)},
    {"greaterequal", uint32_t(CompareFunc::GreaterEqual)},
    {"always", uint32_t(CompareFunc::Always)},
};
constexpr Named s_culls[] = {
    {"none", uint32_t(CullMode::None)},
    {"cw", uint32_t(CullMode::Clockwise)},
    {"ccw", uint32_t(CullMode::CounterClockwise)},
};
constexpr Named s_blends[] = {
    {"zero", uint32_t(BlendFactor::Zero)},           {"one", uint32_t(BlendFactor::One)},
    {"srccolor", uint32_t(BlendFactor::SrcColor)},   {"invsrccolor", uint32_t(BlendFactor::InvSrcColor)},
    {"srcalpha", uint32_t(BlendFactor::SrcAlpha)},   {"invsrcalpha", uint32_t(BlendFactor::InvSrcAlpha)},
    {"destalpha", uint32_t(BlendFactor::DestAlpha)}, {"invdestalpha", uint32_t(BlendFactor::InvDestAlpha)},
    {"destcolor", uint32_t(BlendFactor::DestColor)}, {"invdestcolor", uint32_t(BlendFactor::InvDestColor)},
};
constexpr Named s_addresses[] = {
    {"wrap", uint32_t(SamplerAddress::Wrap)},
    {"clamp", uint32_t(SamplerAddress::Clamp)},
    {"border", uint32_t(SamplerAddress::Border)},
    {"mirror", uint32_t(SamplerAddress::Mirror)},
};
constexpr Named s_filters[] = {
    {"none", uint32_t(SamplerFilter::None)},
    {"point", uint32_t(SamplerFilter::Point)},
    {"linear", uint32_t(SamplerFilter::Linear)},
};

// Which words a state accepts as its value: ParseValue picks the table by it. Byte has no table
// and takes a decimal number instead.
enum class ValueKind { Bool, Compare, Cull, Blend, Byte, Address, Filter };

struct StateName {
    const char* name;
    ValueKind kind;
};

// Indexed by RenderStateId.
constexpr StateName s_renderStates[] = {
    {"ZEnable", ValueKind::Bool},    {"ZWriteEnable", ValueKind::Bool},     {"ZFunc", ValueKind::Compare},
    {"CullMode", ValueKind::Cull},   {"AlphaBlendEnable", ValueKind::Bool}, {"SrcBlend", ValueKind::Blend},
    {"DestBlend", ValueKind::Blend}, {"AlphaTestEnable", ValueKind::Bool},  {"AlphaFunc", ValueKind::Compare},
    {"AlphaRef", ValueKind::Byte},
};
// This checks the number of rows, not their order. Two swapped rows would still compile, but their
// values would be stored under each other's ids.
static_assert(std::size(s_renderStates) == size_t(RenderStateId::Count));

// Indexed by SamplerStateId.
constexpr StateName s_samplerStates[] = {
    {"AddressU", ValueKind::Address}, {"AddressV", ValueKind::Address}, {"MinFilter", ValueKind::Filter},
    {"MagFilter", ValueKind::Filter}, {"MipFilter", ValueKind::Filter},
};
static_assert(std::size(s_samplerStates) == size_t(SamplerStateId::Count));

// The sizes are compared first because std::equal is given no end for the second range. The casts
// are needed because tolower is undefined for negative char values.
bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// An optional is returned because 0 is a real value here: "false" maps to 0 and must stay distinct
// from a word that is not in the table.
template <size_t N> std::optional<uint32_t> Lookup(const Named (&table)[N], std::string_view word) {
    for (const Named& entry : table) {
        if (EqualNoCase(entry.name, word)) {
            return entry.value;
        }
    }
    return std::nullopt;
}

std::optional<uint32_t> ParseValue(ValueKind kind, std::string_view word) {
    switch (kind) {
    case ValueKind::Bool:
        return Lookup(s_bools, word);
    case ValueKind::Compare:
        return Lookup(s_compares, word);
    case ValueKind::Cull:
        return Lookup(s_culls, word);
    case ValueKind::Blend:
        return Lookup(s_blends, word);
    case ValueKind::Address:
        return Lookup(s_addresses, word);
    case ValueKind::Filter:
        return Lookup(s_filters, word);
    case ValueKind::Byte: {
        // One to three digits and nothing else, so "-1", "+5" and "1000" are refused. That bounds
        // atoi to 999, which cannot overflow; the check below then lets 255 through and refuses
        // 256.
        if (word.empty() || word.size() > 3 ||
            !std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return std::nullopt;
        }
        const int value = std::atoi(std::string(word).c_str());
        return value <= 255 ? std::optional<uint32_t>(uint32_t(value)) : std::nullopt;
    }
    }
    return std::nullopt;
}

// Returns the row's position, which the caller casts to the state id. This works only while the
// table follows the order of the enum.
template <size_t N> std::optional<size_t> FindState(const StateName (&table)[N], std::string_view word) {
    for (size_t i = 0; i < N; ++i) {
        if (EqualNoCase(table[i].name, word)) {
            return i;
        }
    }
    return std::nullopt;
}

// Splits a directive line into words; a word in double quotes may hold spaces. False for an unclosed quote.
bool SplitWords(std::string_view line, std::vector<std::string>& words) {
    words.clear();
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            // A # starts a comment only where a word could start: "a #b" gives the one word a,
            // while "a#b" stays a single word. Inside quotes it is ordinary text.
            break;
        } else if (c == '"') {
            // The quotes are dropped and an empty pair gives an empty word. On an unclosed quote
            // the words found so far remain in the list, which the caller has to allow for.
            const size_t end = line.find('"', i + 1);
            if (end == std::string_view::npos) {
                return false;
            }
            words.emplace_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            size_t end = i;
            while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') {
                ++end;
            }
            words.emplace_back(line.substr(i, end - i));
            i = end;
        }
    }
    return true;
}

// Turns the text into an EffectFile in two stages. ReadFile walks the lines, collects code blocks,
// follows includes by calling itself and passes other lines to Directive, which hands them to
// PassDirective while a pass is open. Finish then checks that nothing was left open and links
// passes to code blocks. The open technique and pass, the pending references and the error belong
// to the object, so included files share them. The first fault ends the reading, and one object
// serves one parse.
class Reader {
public:
    Reader(const EffectIncludeReader& includeReader, EffectFile& out) : reader(includeReader), effect(out) {}

    bool ReadFile(const std::string& path, std::string_view text, bool topLevel);
    const std::string& GetError() const { return error; }
    bool Finish(const std::string& path);

private:
    // Returns false so that a caller can record the fault and leave in one statement. The message
    // reads like "name(12): reason".
    bool Fail(const std::string& file, int line, const std::string& reason) {
        error = file + "(" + std::to_string(line) + "): " + reason;
        return false;
    }
    bool Directive(const std::string& file, int line, const std::vector<std::string>& words);
    bool PassDirective(const std::string& file, int line, const std::vector<std::string>& words);
    int FindCode(std::string_view name) const;

    // Both references are borrowed, so the include reader and the effect must outlive this object.
    const EffectIncludeReader& reader;
    EffectFile& effect;
    std::string error;
    // Where the reader stands: outside any technique, inside a technique, inside a pass.
    EffectTechnique* technique = nullptr;
    // Points into the open technique's list of passes, as technique points into the effect's list.
    // Growing a list may move its elements, so nothing may be added to one while its last entry is
    // open. A pass is only ever open inside an open technique.
    EffectPass* pass = nullptr;
    bool passHasVertex = false;
    bool passHasFragment = false;
    bool passHasGeometry = false;
    // Where the open technique or pass began, for the message when it is never ended.
    std::string techniqueFile;
    int techniqueLine = 0;
    std::string passFile;
    int passLine = 0;
    // Code blocks are resolved by name when the whole file has been read, so a pass may name a block that
    // comes later; these remember the names and where they were written.
    struct PendingRef {
        // Indices and not pointers, because the lists of techniques and passes may still grow and
        // move their elements before Finish uses these.
        int technique;
        int pass;
        CodeStage stage;
        std::string name;
        std::string file;
        int line;
    };
    std::vector<PendingRef> refs;
};

// Names of code blocks are compared exactly, with case, and without regard to stage. Gives -1 when
// there is no such block.
int Reader::FindCode(std::string_view name) const {
    for (size_t i = 0; i < effect.code.size(); ++i) {
        if (effect.code[i].name == name) {
            return int(i);
        }
    }
    return -1;
}

bool Reader::ReadFile(const std::string& path, std::string_view text, bool topLevel) {
    std::vector<std::string> words;
    int lineNumber = 0;
    size_t pos = 0;
    // Points into effect.code. It stays valid because lines are taken as body text until endcode,
    // so no other block can be added meanwhile.
    EffectCode* block = nullptr;
    int blockLine = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) {
            // The last line may lack a newline. For "a" newline "b" (size 3) the second line runs
            // from 2 to 3, and pos becomes 4, which ends the loop. Empty text has no lines at all.
            end = text.size();
        }
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;

        if (!SplitWords(line, words)) {
            if (block == nullptr) {
                return Fail(path, lineNumber, "unclosed quote");
            }
            // Shader code may hold a lone quote, so that is no fault inside a block. The words
            // must be dropped, though: a body line of endcode followed by a lone quote would
            // otherwise leave the single word endcode and close the block.
            words.clear();
        }
        if (block != nullptr) {
            // Tested on the words, so indentation, a carriage return or a trailing # comment does
            // not hide the end of the block.
            if (words.size() == 1 && words[0] == "endcode") {
                block = nullptr;
            } else {
                // The raw line is kept and not its words. Lines beginning with #, which SplitWords
                // takes for comments, thus reach the shader text unchanged, as do blank lines and
                // spacing; keeping blank lines also keeps the line count right.
                block->text.append(line);
                block->text.push_back('\n');
            }
            continue;
        }
        if (words.empty()) {
            continue;
        }
        if (words[0] == "code") {
            if (technique != nullptr) {
                return Fail(path, lineNumber, "code inside a technique");
            }
            if (words.size() != 3) {
                return Fail(path, lineNumber,
                            "expected: code vertex|fragment|geometry|common|vertexlib|fragmentlib NAME");
            }
            const std::optional<uint32_t> stage = Lookup(s_stages, words[1]);
            if (!stage) {
                return Fail(path, lineNumber, "unknown code stage '" + words[1] + "'");
            }
            // Names are shared by the stages and by included files, so a vertex block and a
            // fragment block cannot have the same name.
            if (FindCode(words[2]) >= 0) {
                return Fail(path, lineNumber, "code block '" + words[2] + "' defined twice");
            }
            block = &effect.code.emplace_back(EffectCode{words[2], CodeStage(*stage), {}, path, lineNumber + 1});
            blockLine = lineNumber;
            continue;
        }
        if (words[0] == "include") {
            if (technique != nullptr) {
                return Fail(path, lineNumber, "include inside a technique");
            }
            if (words.size() != 2) {
                return Fail(path, lineNumber, "expected: include \"FILE\"");
            }
            const std::string target = ResolveEffectInclude(words[1]);
            const std::string lower = Lower(target);
            // The extension is tested on a lower-case copy, so "Sky.FX" is refused too, while the
            // target keeps its own spelling for the reader.
            if (lower.size() >= 3 && lower.compare(lower.size() - 3, 3, ".fx") == 0) {
                return Fail(path, lineNumber, "an effect file cannot be included: " + words[1]);
            }
            // Each file is read once however often it is included, which also ends include loops.
            const bool seen = std::any_of(effect.includes.begin(), effect.includes.end(),
                                          [&](const std::string& p) { return EqualNoCase(p, target); });
            if (seen) {
                continue;
            }
            // Recorded before the file is read. If this came after the recursive call, a file that
            // includes itself would not find its name in the list and would recurse without end.
            effect.includes.push_back(target);
            std::string included;
            // Calling an empty std::function throws, so a missing reader is tested first and
            // reported like a file that cannot be opened.
            if (!reader || !reader(target, included)) {
                return Fail(path, lineNumber, "cannot open include file " + target);
            }
            // The nested call counts its own lines but adds to the same effect. On failure it has
            // already set an error naming the included file, so the error is left as it is.
            if (!ReadFile(target, included, false)) {
                return false;
            }
            continue;
        }
        if (!Directive(path, lineNumber, words)) {
            return false;
        }
    }
    // Reported at the line of the code directive, since the end of the file would not show which
    // block was left open. A block cannot continue from an included file into the one that
    // includes it.
    if (block != nullptr) {
        return Fail(path, blockLine, "code block '" + block->name + "' has no endcode");
    }
    // An include is refused inside a technique, so one that is open here was opened in this
    // included file. For the top-level file Finish makes the check, and reports the line where the
    // technique began.
    if (!topLevel && technique != nullptr) {
        return Fail(path, lineNumber, "technique '" + technique->name + "' not ended in its file");
    }
    return true;
}

// The innermost open scope decides what a word may mean: first the pass, then the technique, then
// the file level. "parameter" is therefore accepted only outside techniques. Expects at least one
// word, which ReadFile ensures by skipping blank lines.
bool Reader::Directive(const std::string& file, int line, const std::vector<std::string>& words) {
    const std::string& word = words[0];
    if (pass != nullptr) {
        return PassDirective(file, line, words);
    }
    if (technique != nullptr) {
        if (word == "pass") {
            if (words.size() != 2) {
                return Fail(file, line, "expected: pass NAME");
            }
            pass = &technique->passes.emplace_back();
            pass->name = words[1];
            // The flags describe the open pass only. Left over from the previous pass, they would
            // report code named twice or let a pass without code through.
            passHasVertex = false;
            passHasFragment = false;
            passHasGeometry = false;
            passFile = file;
            passLine = line;
            return true;
        }
        // With extra words this does not match, and the line falls through to the "unexpected"
        // message below.
        if (word == "endtechnique" && words.size() == 1) {
            if (technique->passes.empty()) {
                return Fail(file, line, "technique '" + technique->name + "' has no passes");
            }
            technique = nullptr;
            return true;
        }
        return Fail(file, line, "unexpected '" + word + "' in technique '" + technique->name + "'");
    }
    if (word == "parameter") {
        if (words.size() != 3) {
            return Fail(file, line, "expected: parameter TYPE NAME");
        }
        const std::optional<uint32_t> type = Lookup(s_types, words[1]);
        if (!type) {
            return Fail(file, line, "unknown parameter type '" + words[1] + "'");
        }
        const int index = FindSharedParameter(words[2]);
        if (index < 0) {
            return Fail(file, line, "'" + words[2] + "' is not a shared parameter");
        }
        const EffectParamType expected = GetSharedParameters()[size_t(index)].type;
        // The type is fixed by the shared table, and the file has to repeat it correctly:
        // "parameter float3 WaterAlpha" fails, because WaterAlpha is a float.
        if (EffectParamType(*type) != expected) {
            return Fail(file, line, "parameter '" + words[2] + "' must be of type " + EffectParamTypeName(expected));
        }
        // Every effect sees the same pool, so naming a parameter again (an include may) changes nothing.
        if (!effect.DeclaresParameter(index)) {
            effect.parameters.push_back(index);
        }
        return true;
    }
    if (word == "technique") {
        if (words.size() != 2) {
            return Fail(file, line, "expected: technique NAME");
        }
        technique = &effect.techniques.emplace_back();
        technique->name = words[1];
        techniqueFile = file;
        techniqueLine = line;
        return true;
    }
    return Fail(file, line, "unknown directive '" + word + "'");
}

// Handles a line inside an open pass. States and samplers are stored at once, while code names are
// only noted for Finish, since their blocks may not have been read yet.
bool Reader::PassDirective(const std::string& file, int line, const std::vector<std::string>& words) {
    const std::string& word = words[0];
    // Vertex and fragment code are required before a pass may close; geometry code is optional and
    // is not checked.
    if (word == "endpass" && words.size() == 1) {
        if (!passHasVertex) {
            return Fail(file, line, "pass '" + pass->name + "' has no vertex code");
        }
        if (!passHasFragment) {
            return Fail(file, line, "pass '" + pass->name + "' has no fragment code");
        }
        pass = nullptr;
        return true;
    }
    if (word == "vertex" || word == "fragment" || word == "geometry") {
        if (words.size() != 2) {
            return Fail(file, line, "expected: " + word + " CODENAME");
        }
        const CodeStage stage = word == "vertex"     ? CodeStage::Vertex
                                : word == "fragment" ? CodeStage::Fragment
                                                     : CodeStage::Geometry;
        // A reference to the flag of the named stage, so that the test and the assignment below
        // act on the same one.
        bool& named = stage == CodeStage::Vertex     ? passHasVertex
                      : stage == CodeStage::Fragment ? passHasFragment
                                                     : passHasGeometry;
        if (named) {
            return Fail(file, line, "pass '" + pass->name + "' names its " + word + " code twice");
        }
        named = true;
        // The open technique and the open pass are the last of their lists, so their indices are
        // the sizes less one.
        const int techniqueIndex = int(effect.techniques.size()) - 1;
        const int passIndex = int(technique->passes.size()) - 1;
        refs.push_back({techniqueIndex, passIndex, stage, words[1], file, line});
        return true;
    }
    if (word == "state") {
        if (words.size() != 3) {
            return Fail(file, line, "expected: state NAME VALUE");
        }
        const std::optional<size_t> id = FindState(s_renderStates, words[1]);
        if (!id) {
            return Fail(file, line, "unknown render state '" + words[1] + "'");
        }
        const std::optional<uint32_t> value = ParseValue(s_renderStates[*id].kind, words[2]);
        if (!value) {
            return Fail(file, line, "bad value '" + words[2] + "' for state " + words[1]);
        }
        // Naming a state twice is no error: both entries are kept, in the order of the file.
        pass->states.push_back({RenderStateId(*id), *value});
        return true;
    }
    if (word == "sampler") {
        if (words.size() != 4) {
            return Fail(file, line, "expected: sampler TEXTURE STATE VALUE");
        }
        const int index = FindSharedParameter(words[1]);
        // The index is tested before it is used, as -1 cast to size_t would reach far outside the
        // table.
        const bool texture = index >= 0 && (GetSharedParameters()[size_t(index)].type == EffectParamType::Texture ||
                                            GetSharedParameters()[size_t(index)].type == EffectParamType::TextureCube);
        // Being in the shared table is not enough: this effect must have declared the texture on
        // an earlier line, directly or through an include.
        if (!texture || !effect.DeclaresParameter(index)) {
            return Fail(file, line, "'" + words[1] + "' is not a declared texture parameter");
        }
        const std::optional<size_t> id = FindState(s_samplerStates, words[2]);
        if (!id) {
            return Fail(file, line, "unknown sampler state '" + words[2] + "'");
        }
        const std::optional<uint32_t> value = ParseValue(s_samplerStates[*id].kind, words[3]);
        if (!value) {
            return Fail(file, line, "bad value '" + words[3] + "' for sampler state " + words[2]);
        }
        pass->samplers.push_back({index, SamplerStateId(*id), *value});
        return true;
    }
    return Fail(file, line, "unexpected '" + word + "' in pass '" + pass->name + "'");
}

// Runs once, after the top-level file and its includes have been read. The path serves only the
// message for a file without techniques; the other faults carry the place where they were written.
bool Reader::Finish(const std::string& path) {
    // The pass is tested before the technique: an open pass implies an open technique, and the
    // inner one is the more exact place to report.
    if (pass != nullptr) {
        return Fail(passFile, passLine, "pass '" + pass->name + "' has no endpass");
    }
    if (technique != nullptr) {
        return Fail(techniqueFile, techniqueLine, "technique '" + technique->name + "' has no endtechnique");
    }
    if (effect.techniques.empty()) {
        return Fail(path, 1, "no technique");
    }
    for (const PendingRef& r : refs) {
        const int code = FindCode(r.name);
        // The stage must match as well as the name. A pass that names a fragment block as its
        // vertex code gets the same message as one that names a block that does not exist.
        if (code < 0 || effect.code[size_t(code)].stage != r.stage) {
            const char* stageName = r.stage == CodeStage::Vertex     ? "vertex"
                                    : r.stage == CodeStage::Fragment ? "fragment"
                                                                     : "geometry";
            return Fail(r.file, r.line, std::string("no ") + stageName + " code named '" + r.name + "'");
        }
        EffectPass& target = effect.techniques[size_t(r.technique)].passes[size_t(r.pass)];
        (r.stage == CodeStage::Vertex     ? target.vertexCode
         : r.stage == CodeStage::Fragment ? target.fragmentCode
                                          : target.geometryCode) = code;
    }
    return true;
}

} // namespace

const std::array<SharedParameter, SharedParameterCount>& GetSharedParameters() { return s_shared; }

// Compares with case, unlike the type and state words: "worldview" does not find "WorldView".
// Gives -1 for an unknown name, which callers must test before indexing.
int FindSharedParameter(std::string_view name) {
    for (size_t i = 0; i < s_shared.size(); ++i) {
        if (name == s_shared[i].name) {
            return int(i);
        }
    }
    return -1;
}

const char* EffectParamTypeName(EffectParamType type) {
    for (const Named& entry : s_types) {
        if (EffectParamType(entry.value) == type) {
            return entry.name;
        }
    }
    return "?";
}

// Takes an index into the shared table, not a position in this effect's own list.
bool EffectFile::DeclaresParameter(int shared) const {
    return std::find(parameters.begin(), parameters.end(), shared) != parameters.end();
}

// Folders in the request are dropped: "lib/Common.fxh" becomes ShaderFolder followed by
// "Common.fxh". Two requests that differ only in their folders thus mean the same file, which is
// then read once.
std::string ResolveEffectInclude(std::string_view requested) {
    const size_t slash = requested.find_last_of("\\/");
    const std::string_view name = slash == std::string_view::npos ? requested : requested.substr(slash + 1);
    return std::string(ShaderFolder) + std::string(name);
}

EffectParseResult ParseEffectFile(const std::string& path, std::string_view text, const EffectIncludeReader& reader) {
    EffectParseResult result;
    Reader parser(reader, result.effect);
    // Finish runs only when reading succeeded, so it cannot replace the error of an earlier fault.
    result.ok = parser.ReadFile(path, text, true) && parser.Finish(path);
    if (!result.ok) {
        result.error = parser.GetError();
        // What was read before the fault is thrown away, so a failed result carries a message and
        // an empty effect, never a partly filled one.
        result.effect = EffectFile{};
    }
    return result;
}
