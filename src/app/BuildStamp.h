// The day the program was built, as the build wrote it ("Mar 21 2025").
#pragma once

const char* GetBuildStamp();
