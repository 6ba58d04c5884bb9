/*
 * Gives the document tests working scene objects, a scene, and a way to compare documents as text.
 * The scene hands selection calls to its object list or to the objects themselves; adds and
 * removals take effect at once, while deletions are merely recorded for a test to inspect.
 * SavedText writes a list out, LoadText reads such a text into a list, and RemapStoredHandles
 * rewrites the handles in a text through the reader that did the loading, so that reader has to
 * stay alive after the load.
 */
#include "DocumentFixture.h"

#include "document/RayQuery.h"

namespace fixture {

namespace {

ClassInfoOf<Region> s_region;
ClassInfoOf<Pond> s_pond;
ClassInfoOf<Terrain> s_terrain;
ClassInfoOf<Text> s_text;

} // namespace

void Region::RayPick(RayQuery& query) {
    if (!query.Accept(this) || pickDistance < 0.0f) {
        return;
    }
    // The hit lies on the ray itself: origin (0, 10, 0), direction (0, -1, 0) and distance 4 give
    // (0, 6, 0).
    query.Offer(this, query.origin.Add(query.GetDirection().MulScalar(pickDistance)), Vec3(0, 1, 0), pickDistance, 0,
                0);
}

void StandInScene::AddObject(Object* object, bool flush) {
    (void)flush;
    if (object != nullptr && list.Find(object) < 0) {
        // The object joins the list before OnAdded runs, so the callback finds it there. A
        // repeated add does nothing and brings no second callback.
        list.Add(object);
        object->OnAdded();
    }
}

void StandInScene::RemoveObject(Object* object, bool flush) {
    (void)flush;
    if (object != nullptr && list.Find(object) >= 0) {
        // Taken off the list but not destroyed: OnRemoved still runs on it, and the caller has to
        // destroy it or add it again.
        list.Remove(object);
        object->OnRemoved();
    }
}

void StandInScene::DeleteObject(Object* object) {
    if (object != nullptr) {
        // The object stays alive and in the list, so a test can go on using it after the request.
        deleted.push_back(object);
    }
}

void StandInScene::DeselectAll() { list.DeselectAll(); }

void StandInScene::Select(const std::vector<Object*>& objects) {
    list.DeselectAll();
    for (Object* object : objects) {
        object->SetSelected(true);
    }
}

void StandInScene::SelectPoints(const std::vector<ObjectPointRef>& points) {
    list.ClearPointSelection();
    for (const ObjectPointRef& point : points) {
        point.SetSelected(true);
    }
}

void StandInScene::ClearPointSelection() { list.ClearPointSelection(); }

void StandInScene::GetSelectedPoints(std::vector<ObjectPointRef>& points) { list.GetSelectedPoints(points); }

void Region::Save(Persist* writer) {
    Object::Save(writer);
    outline.Save(*writer);
}

void Region::Load(Persist* reader) {
    Object::Load(reader);
    outline.Load(*reader);
    OnOutlineChanged();
    // OnOutlineChanged has just counted the rebuild; starting again at zero leaves only changes
    // made after the load.
    outlineChanges = 0;
}

void Text::Save(Persist* writer) {
    Object::Save(writer);
    writer->WriteVec3("Pos", position);
}

void Text::Load(Persist* reader) {
    Object::Load(reader);
    reader->ReadVec3("Pos", position, Vec3());
}

std::string SavedText(const SceneObjectList& list) {
    MemoryStream stream;
    stream.SetSize(1 << 20);
    Persist writer(&stream);
    list.Save(writer);
    // The buffer is larger than the text, so the result is cut at the write position.
    return std::string(reinterpret_cast<const char*>(stream.Data()), stream.Tell());
}

LoadedText::LoadedText(const std::string& text) { stream.SetData(text.data(), static_cast<uint32_t>(text.size())); }

bool LoadText(LoadedText& loaded, SceneObjectList& list, std::string* reason) {
    return list.Load(loaded.reader, loaded.stream, reason);
}

std::string RemapStoredHandles(const std::string& text, const Persist& reader) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        // Without a final newline, end is npos and the oversized length is clamped to the rest of
        // the text.
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Only an "Index=" line directly followed by a "Magic=" line counts as a handle; both
        // prefixes are six characters long, hence substr(6). Other lines are copied as they are.
        if (lines[i].rfind("Index=", 0) == 0 && i + 1 < lines.size() && lines[i + 1].rfind("Magic=", 0) == 0) {
            const Handle stored{std::stoi(lines[i].substr(6)),
                                static_cast<uint32_t>(std::stoul(lines[i + 1].substr(6)))};
            const Handle now = RemapHandle(reader, stored);
            out += "Index=" + std::to_string(now.Index) + "\nMagic=" + std::to_string(now.Magic) + "\n";
            ++i;
        } else {
            out += lines[i] + "\n";
        }
    }
    return out;
}

} // namespace fixture
