// A document's text in memory in the form the file holds (each newline written as CR LF), so that the
// whole file can be written and checked in one step.
#pragma once

#include "core/ByteSink.h"

class DocumentTextSink : public ByteSink {
public:
    DocumentTextSink() : ByteSink(LineEnds::CrLf) {}
};
