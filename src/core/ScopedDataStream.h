// The holder of a stream that a factory hands out: it deletes the stream through its virtual
// destructor when it goes out of scope. Callers of DataFileSystem::Open keep the result in one.
#pragma once

#include <memory>

#include "core/DataStream.h"

using ScopedDataStream = std::unique_ptr<DataStream>;
