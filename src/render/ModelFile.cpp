// The model file: reading with every count and name checked against the bytes that remain, and writing
// through a temporary file that replaces the old one only when it was written whole.
#include "render/Model.h"

#include "core/App.h"
#include "core/ByteSink.h"
#include "core/DataStream.h"
#include "platform/system/FileSystem.h"
#include "platform/system/SafeFile.h"
#include "render/FileNumbersLocal.h"
#include "render/Mesh.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Deeper trees than this are taken for damage; real models nest a few dozen levels at most.
constexpr int32_t MaxNodeDepth = 256;
// The smallest mesh block: its header and its material block.
constexpr uint32_t MinMeshBlock = sizeof(MeshBlockHeader) + sizeof(MaterialBlock);

uint32_t Remaining(DataStream& stream) {
    uint32_t size = stream.Size();
    uint32_t at = stream.Tell();
    return at < size ? size - at : 0;
}

// The text of a string field; false when the field holds no terminator.
bool FieldString(const char* field, size_t size, std::string& out) {
    const void* end = std::memchr(field, 0, size);
    if (end == nullptr) {
        return false;
    }
    out.assign(field, static_cast<const char*>(end));
    return true;
}

void CopyField(char* field, size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

Matrix MatrixFromFloats(const float* f) {
    return Matrix(f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11], f[12], f[13], f[14], f[15]);
}

// A node's or a bone's matrix; one with a number that is not finite reads as the identity.
Matrix FileMatrix(const float* f, const std::string& modelName, const std::string& what) {
    float copy[16];
    std::memcpy(copy, f, sizeof copy);
    if (RenderLocal::ReplaceNonFinite(copy, 16, 0.0f) == 0) {
        return MatrixFromFloats(f);
    }
    App::Get().Log("Model::Read: %s: the matrix of %s is not finite, the identity is used", modelName.c_str(),
                   what.c_str());
    return Matrix::Identity();
}

void MatrixToFloats(const Matrix& m, float* out) { std::memcpy(out, &m.m[0][0], 16 * sizeof(float)); }

// Reads one node block with its bone records, meshes and children into the node; the nodes with bones are
// collected for binding once the whole tree is there.
bool LoadModelNode(ModelNode& node, DataStream& stream, int32_t depth, const std::string& modelName,
                   std::vector<ModelNode*>& skinned) {
    App& app = App::Get();
    if (depth > MaxNodeDepth) {
        app.Log("%s: nodes nest deeper than %d levels", modelName.c_str(), MaxNodeDepth);
        return false;
    }
    NodeBlock block;
    if (Remaining(stream) < sizeof block || stream.Read(&block, sizeof block) != sizeof block ||
        block.tag != NodeBlock::Tag) {
        app.Log("%s: a node block is missing or damaged", modelName.c_str());
        return false;
    }
    std::string name;
    if (!FieldString(block.name, sizeof block.name, name)) {
        app.Log("%s: a node name has no end", modelName.c_str());
        return false;
    }
    // Every bone, mesh and child takes at least its own block of what remains.
    const uint64_t least = uint64_t(block.boneCount) * sizeof(BoneRecord) + uint64_t(block.meshCount) * MinMeshBlock +
                           uint64_t(block.childCount) * sizeof(NodeBlock);
    if (least > Remaining(stream)) {
        app.Log("%s: node %s counts %u bones, %u meshes and %u children past the end of the file", modelName.c_str(),
                name.c_str(), block.boneCount, block.meshCount, block.childCount);
        return false;
    }
    // Skin records name bones in 8 bits, so more bones than that cannot be meant.
    if (block.boneCount > 255) {
        app.Log("%s: node %s has %u bones", modelName.c_str(), name.c_str(), block.boneCount);
        return false;
    }
    node.SetName(name);
    node.SetMatrix(FileMatrix(block.local, modelName, "node " + name));

    std::vector<BoneBinding>& bones = node.GetBones();
    bones.clear();
    for (uint32_t b = 0; b < block.boneCount; ++b) {
        BoneRecord record;
        BoneBinding binding;
        if (stream.Read(&record, sizeof record) != sizeof record ||
            !FieldString(record.name, sizeof record.name, binding.name)) {
            app.Log("%s: bone record %u of node %s is damaged", modelName.c_str(), b, name.c_str());
            return false;
        }
        binding.offset = FileMatrix(record.offset, modelName, "bone " + binding.name);
        binding.paletteIndex = int32_t(b) + 1;
        bones.push_back(std::move(binding));
    }
    if (!bones.empty()) {
        skinned.push_back(&node);
    }

    for (uint32_t m = 0; m < block.meshCount; ++m) {
        auto mesh = std::make_unique<Mesh>();
        if (!mesh->Read(stream, Remaining(stream), block.boneCount)) {
            app.Log("%s: mesh %u of node %s is damaged", modelName.c_str(), m, name.c_str());
            return false;
        }
        if (mesh->GetVertexCount() == 0) {
            app.Log("Model::Read: %s: skipping empty mesh %u of node %s", modelName.c_str(), m, name.c_str());
            continue;
        }
        node.AddMesh(std::move(mesh));
    }
    for (uint32_t c = 0; c < block.childCount; ++c) {
        auto child = std::make_unique<ModelNode>("", node.GetModel());
        ModelNode* held = child.get();
        node.AddChild(std::move(child));
        if (!LoadModelNode(*held, stream, depth + 1, modelName, skinned)) {
            return false;
        }
    }
    return true;
}

} // namespace

bool Model::Read(DataStream& stream) {
    App& app = App::Get();
    const std::string& modelName = GetName();
    ModelFileHeader header;
    if (stream.Read(&header, sizeof header) != sizeof header || header.magic != ModelFileHeader::Magic) {
        app.Log("%s is not a valid model", modelName.c_str());
        return false;
    }
    if (header.version != ModelFileHeader::CurrentVersion) {
        app.Log("%s: old version number (expected=%u, actual=%u)", modelName.c_str(), ModelFileHeader::CurrentVersion,
                header.version);
        return false;
    }
    root = std::make_unique<ModelNode>("", this);
    SetBoundsStale();
    std::vector<ModelNode*> skinned;
    if (!LoadModelNode(*root, stream, 0, modelName, skinned)) {
        return false;
    }
    MarkLoaded();
    for (ModelNode* node : skinned) {
        node->BindBones();
        node->OrderBones();
    }
    return true;
}

bool ModelNode::Write(DataStream& stream) const {
    NodeBlock block;
    std::memset(&block, 0, sizeof block);
    block.tag = NodeBlock::Tag;
    CopyField(block.name, sizeof block.name, name);
    MatrixToFloats(local, block.local);
    block.boneCount = uint32_t(bones.size());
    block.meshCount = uint32_t(meshes.size());
    block.childCount = uint32_t(children.size());
    if (stream.Write(&block, sizeof block) != sizeof block) {
        return false;
    }
    // The bindings are kept in tree order for drawing; the file keeps them in palette order, which is what
    // the skin records' bone numbers count in.
    std::vector<const BoneBinding*> inFileOrder;
    for (const BoneBinding& binding : bones) {
        inFileOrder.push_back(&binding);
    }
    std::stable_sort(inFileOrder.begin(), inFileOrder.end(),
                     [](const BoneBinding* a, const BoneBinding* b) { return a->paletteIndex < b->paletteIndex; });
    for (const BoneBinding* binding : inFileOrder) {
        BoneRecord record;
        CopyField(record.name, sizeof record.name, binding->bone != nullptr ? binding->bone->GetName() : binding->name);
        MatrixToFloats(binding->offset, record.offset);
        if (stream.Write(&record, sizeof record) != sizeof record) {
            return false;
        }
    }
    for (const auto& mesh : meshes) {
        if (!mesh->Write(stream)) {
            return false;
        }
    }
    for (const auto& child : children) {
        if (!child->Write(stream)) {
            return false;
        }
    }
    return true;
}

bool Model::Write(DataStream& stream) {
    Touch();
    ModelFileHeader header{ModelFileHeader::Magic, ModelFileHeader::CurrentVersion};
    return stream.Write(&header, sizeof header) == sizeof header && root->Write(stream);
}

bool Model::Save(const std::string& path, std::string* reason) {
    ByteSink file;
    std::string error = "The model holds parts that cannot be written.";
    if (Write(file) && Platform::ReplaceFile(path, file.GetText().data(), file.GetText().size(), &error)) {
        return true;
    }
    App::Get().Log("Model::Save: %s: %s", path.c_str(), error.c_str());
    if (reason != nullptr) {
        *reason = error;
    }
    return false;
}
