// The pond and house styles: documents of the program's own format (a "FileVersion" of 102, then a
// "[SceneObjects]" block in world coordinates) that the wizards add to a garden. Style files come from
// folders the user can add to, so they are read as outside input: through the data file system only,
// all or nothing.
#pragma once

#include "document/Forward.h"
#include "geometry/BoundingBox.h"

#include <cstdint>
#include <string>
#include <vector>

// Reads the style file's objects into the list (the caller owns them; they are in no scene). A file that
// does not open shows "Error opening %s", one of another version or with a block that cannot be read
// shows "File %s is not a valid water garden."; either way nothing is loaded and the result is false.
bool LoadStyleFile(const std::string& path, std::vector<Object*>& objects);
// Destroys objects that were loaded and never added to a scene.
void DestroyStyleObjects(std::vector<Object*>& objects);
// The box over the outline points of the objects of the two classes (objects without an outline add
// nothing); false when no such object has a point.
bool GetShapeBounds(const std::vector<Object*>& objects, int32_t firstClass, int32_t secondClass, BoundingBox& box);
// Moves the objects as the scene's list would: a child whose parent is among them moves with it.
void MoveStyleObjects(const std::vector<Object*>& objects, const Vec3& delta);
