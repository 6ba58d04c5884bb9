// libjpeg reports errors by calling error_exit, which must not return. This error manager jumps back
// to the setjmp of the caller instead, and keeps warnings quiet. Whoever uses it keeps objects with
// destructors out of the code between setjmp and the end of the libjpeg work.
#pragma once

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace Content {

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// Fills the manager and returns it for the err field of a libjpeg object.
jpeg_error_mgr* InstallJpegError(JpegError& error);

} // namespace Content
