// Forward declarations of the user interface's classes.
#pragma once

class SkinBitmap;
class SkinImage;
class UISkin;
