// The counted handles of the preview library.
#include "core/PreviewLibrary.h"

// Takes the one count that the destructor gives back; the library is held by reference, so it must
// outlive the handle.
PreviewHandle::PreviewHandle(PreviewLibrary& owner, int32_t entry) : library(owner), position(entry) {
    library.AddRef(position);
}

PreviewHandle::~PreviewHandle() { library.Release(position); }

const Platform::Bitmap* PreviewHandle::GetBitmap() const { return library.GetBitmap(position); }

const std::string& PreviewHandle::GetName() const { return library.GetName(position); }
