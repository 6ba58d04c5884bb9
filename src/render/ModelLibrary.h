// The getters of the App's model library: one shared model per file, models that objects fill in memory,
// and copies of a loaded model that share its vertex data.
#pragma once

#include <memory>
#include <string>

class Model;

// The model of that file, loaded on first use (the default model stands in for a missing file).
Model* GetModel(const std::string& name);
// An empty model held by the library under that name, counting as loaded; null when the name is taken.
Model* CreateModel(const std::string& name);
// A copy of the model of that file for the caller; its meshes share the library model's buffers.
std::unique_ptr<Model> GetModelInstance(const std::string& name);
