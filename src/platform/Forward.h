// The classes of platform/ that other headers name without needing their definition (by pointer, reference
// or as a declared type). A header that needs only the name includes this file rather than declaring the
// class itself, so that each class is declared in one place.
#pragma once

namespace Platform {
class Bitmap;
class Canvas;
class Cursor;
class Font;
class HelpBook;
class SoundBuffer;
class SoundDevice;
class SoundVoice;
class Window;
} // namespace Platform
