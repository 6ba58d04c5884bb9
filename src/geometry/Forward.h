// Forward declarations of the geometry library's types.
#pragma once
