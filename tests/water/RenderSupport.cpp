// The render tests' recording device, memory image reader and fixture, shared with these tests.
#include "render/RenderTestSupport.cpp"
