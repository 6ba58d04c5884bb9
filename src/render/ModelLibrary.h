// The getters of the App's model library: one shared model per file, models that objects fill in memory,
// and private copies of a loaded model that share its vertex data.
#pragma once

#include "render/Forward.h"

#include <string>

// The model of that file, loaded on first use (the default model stands in for a missing file).
Model* GetModel(const std::string& name);
// An empty model held by the library under that name, counting as loaded. A name the library already
// holds ends the program ("Attempt to create duplicate model %s"). Like a copy, it is deleted by the
// aging after the last ResourceRef on it let go.
Model* CreateModel(const std::string& name);
// An object's own copy of the model of that file, which it may recolour or deform without touching the
// shared one; its meshes share the shared model's buffers. The copy is named "name|instance"; an empty
// instance text takes the next value of the App's name counter, so every such call makes a new copy,
// which the library holds under no name (nobody can ask for it again), while a named instance is kept
// under its name and asked for again is the copy made the first time, as long as somebody holds it. The
// caller holds it through a ResourceRef: once only the library does, aging deletes it.
Model* GetModelInstance(const std::string& name, const std::string& instance);
// The key of a copy in the library.
std::string ModelInstanceKey(const std::string& name, const std::string& instance);
// Unloads every copy in the library, so that each lets go of the model it was made from. Shutdown runs
// it before the library goes.
void ReleaseModelInstances();
// Reads the model of that file again after the file was written anew: the shared model loads from the
// file as it is now, and every copy of it is made again from it (losing what its holder did to it, which
// the holder then does again). False when the library holds no loaded model of that file.
bool ReloadModelFile(const std::string& name);
