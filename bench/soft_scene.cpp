// Frames per second and megapixels per second of the software device drawing the fixed scene of its
// reference image (sky, ground, three boxes, lines, a transparent billboard and a line of overlay text)
// at 1024 x 768 and 1280 x 1024, presented into an off-screen window, on one thread and on every
// processor. Beside it the same triangles and lines go through Mesa's llvmpipe in a minimal OpenGL
// program (a surfaceless EGL context rendering into a framebuffer object and reading the frame back), once
// with LP_NUM_THREADS=1 and once with llvmpipe's default threads, and a memset of the bytes the frame has
// to write gives the memory-bandwidth floor. The last benchmark of a run reports the ratios between them.
// The OpenGL side has no overlay text. Counters: fps, mpix_per_s, covered (pixels drawn over the sky, a
// check that both drew the same picture) and threads (of the process while it drew).
//
// The OpenGL libraries are loaded when the benchmark runs, so the program needs no link to them.
#include "render/soft/SoftwareDevice.h"

#include "../tests/soft/SoftScene.h"
#include "BenchDevices.h"
#include "core/LogFile.h"
#include "core/WorkerPool.h"
#include "platform/window/Window.h"

#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glcorearb.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// Pixels that differ from what the sky alone would leave: how much of the frame the scene covers.
int CountCovered(const uint32_t* pixels, int width, int height, const SoftScene& scene, bool bottomUp) {
    // at throws if the scene has no texture under the sky's name, so a broken scene fails here and
    // isn't miscounted.
    const Platform::Image& sky = scene.textures.at(scene.skyTexture);
    int covered = 0;
    for (int y = 0; y < height; ++y) {
        // Scales the frame row to a sky row, turning it over first when the frame is stored bottom
        // row first. With a 64-row sky and 768 frame rows, row 700 reads sky row 700 * 64 / 768 =
        // 58.
        const int skyRow = (bottomUp ? height - 1 - y : y) * sky.height / height;
        // Only the first texel of the sky row is read, so the count relies on the sky having one
        // colour along each row.
        const uint32_t skyColour = sky.pixels[size_t(skyRow) * size_t(sky.width)] & 0xFFFFFF;
        for (int x = 0; x < width; ++x) {
            const uint32_t c = pixels[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF;
            const int dr = int(c >> 16) - int(skyColour >> 16);
            const int dg = int((c >> 8) & 0xFF) - int((skyColour >> 8) & 0xFF);
            const int db = int(c & 0xFF) - int(skyColour & 0xFF);
            // A squared distance of 64 is the tolerance for rounding between the renderers. One
            // channel off by 8 gives 64 and still counts as sky; differences of 5, 5 and 4 give 66
            // and count as covered.
            covered += dr * dr + dg * dg + db * db > 64 ? 1 : 0;
        }
    }
    return covered;
}

// Milliseconds per frame of each benchmark of this run, by name and size, for the ratios at the end.
std::map<std::string, double>& FrameTimes() {
    // Lives for the whole process, which is how BM_Ratios can read what the earlier benchmarks
    // stored.
    static std::map<std::string, double> times;
    return times;
}

std::string SizeKey(const char* what, int width, int height) {
    // For example "soft1/1024x768". Writers and readers must both build their keys here, or a
    // lookup finds nothing.
    return std::string(what) + "/" + std::to_string(width) + "x" + std::to_string(height);
}

// Pixels the scene covers at each size, counted by the software device's benchmark.
std::map<std::string, int>& Covered() {
    static std::map<std::string, int> covered;
    return covered;
}

// Runs the frames of a benchmark, timing them on the wall clock for the summary.
template <typename Frame> void TimeFrames(benchmark::State& bench, const std::string& key, Frame&& frame) {
    // The library's own timing isn't readable from inside the benchmark, so a second clock runs
    // around the loop. Work that shouldn't be counted has to be done before calling this.
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : bench) {
        frame();
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (bench.iterations() > 0) {
        // The library may call a benchmark several times with growing iteration counts; each call
        // overwrites the entry, so the last one stands. 500 ms over 25 iterations is stored as 20
        // ms.
        FrameTimes()[key] = ms / double(bench.iterations());
    }
}

void SetRates(benchmark::State& bench, int width, int height, int covered, int threads) {
    // kIsRate divides by the elapsed time, which is wall time here because the benchmarks are
    // registered with UseRealTime.
    bench.counters["fps"] = benchmark::Counter(double(bench.iterations()), benchmark::Counter::kIsRate);
    // A 1024 x 768 frame is 0.786 megapixels, so 60 frames a second come out at about 47.2.
    bench.counters["mpix_per_s"] =
        benchmark::Counter(double(bench.iterations()) * width * height / 1e6, benchmark::Counter::kIsRate);
    bench.counters["covered"] = covered;
    bench.counters["threads"] = threads;
}

// ---- The software device ----

// Third argument: the worker pool's threads, 1 or 0 for one per processor.
void BM_SoftwareDevice(benchmark::State& bench) {
    const int width = int(bench.range(0));
    const int height = int(bench.range(1));
    const int poolThreads = int(bench.range(2));
    // Set before the device is created and the first frame drawn, so the whole run uses this
    // count.
    WorkerPool::Get().SetThreadCount(poolThreads);
    // The final 0 leaves a driver already chosen in the environment as it is.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    App& app = App::Get();
    // The process id keeps two runs at the same time from writing to one log.
    const std::string log = "/tmp/bench_soft_scene_" + std::to_string(getpid()) + ".log";
    app.OpenLog(log.c_str());
    app.CreateLibraries();
    app.SetCurrentTime(1000);
    SoftScene scene = BuildSoftScene();
    SceneTextureReader reader(scene);
    SetTextureFileReader(&reader);
    if (!Platform::InitWindowing()) {
        bench.SkipWithError("no display for the window");
        return;
    }
    int covered = 0;
    {
        // The nested blocks fix the order of destruction: the scene's objects go before the
        // device, the device before the window, and all of them before the libraries are deleted
        // below.
        Platform::Window window;
        window.CreateTopLevel(nullptr, {0, 0, width, height},
                              Platform::WindowStyle::Popup | Platform::WindowStyle::Visible);
        SoftwareDevice device;
        if (!device.Init(&window, nullptr)) {
            bench.SkipWithError("the software device was not created");
            return;
        }
        {
            SceneOnDevice drawn(device, scene);
            // One frame before the clock starts, so that first-use work isn't averaged into the
            // frame times.
            drawn.DrawFrame();
            TimeFrames(bench, SizeKey(poolThreads == 1 ? "soft1" : "softAll", width, height),
                       [&] { drawn.DrawFrame(); });
            const Platform::Bitmap& frame = device.GetBackBuffer();
            // Counted after the timed loop, from the last frame drawn. The device's rows run from
            // the top, hence false.
            covered = CountCovered(frame.Pixels(), frame.Width(), frame.Height(), scene, false);
            // Kept for BM_MemsetFloor, which works out its byte count from it.
            Covered()[SizeKey("", width, height)] = covered;
        }
        // Called while the device still exists, so that threads it may hold are in the count.
        SetRates(bench, width, height, covered, CountThreads());
        bench.counters["pool_threads"] = WorkerPool::Get().GetThreadCount();
    }
    SetTextureFileReader(nullptr);
    app.DeleteLibraries();
    LogFile::Get().Close();
    std::remove(log.c_str());
    // Back to one thread per processor. BM_Ratios prints the pool's count beside the all-processor
    // time, so a pool left at 1 would mislabel it.
    WorkerPool::Get().SetThreadCount(0);
}

// ---- The memory-bandwidth floor ----

// The bytes a frame of the scene has to write at the least: its depth cleared and the sky over the whole
// frame (4 bytes a pixel each), colour and depth where the scene covers the sky (8 bytes a pixel), and the
// finished frame handed to the window (4 bytes a pixel). A memset of that many bytes on one thread is the
// floor no renderer writing them gets under.
size_t FrameBytes(int width, int height, int covered) {
    const size_t pixels = size_t(width) * size_t(height);
    // 12 is 4 bytes each for depth clear, sky and handover. At 1024 x 768 with 589,824 pixels
    // covered this is 9,437,184 + 4,718,592 = 14,155,776 bytes.
    return pixels * 12 + size_t(covered) * 8;
}

void BM_MemsetFloor(benchmark::State& bench) {
    const int width = int(bench.range(0));
    const int height = int(bench.range(1));
    const auto found = Covered().find(SizeKey("", width, height));
    // When the software benchmark was filtered out there is no count for this size, and three
    // quarters of the frame is assumed.
    const int covered = found != Covered().end() ? found->second : width * height * 3 / 4;
    const size_t bytes = FrameBytes(width, height, covered);
    // The vector zeroes its bytes here, so the pages are already touched when the timing starts.
    std::vector<uint8_t> target(bytes);
    uint8_t value = 0;
    TimeFrames(bench, SizeKey("memset", width, height), [&] {
        // The value changes on every pass and wraps from 255 to 0; with ClobberMemory this keeps
        // the compiler from treating repeated fills as redundant.
        std::memset(target.data(), ++value, target.size());
        benchmark::ClobberMemory();
    });
    bench.counters["megabytes"] = double(bytes) / 1e6;
    bench.SetBytesProcessed(int64_t(bench.iterations()) * int64_t(bytes));
}

// ---- The ratios ----

// One pass that reports, for each size, the times of the runs before it and their ratios: the software
// device on one thread against llvmpipe on one, on every processor against llvmpipe with its default
// threads, and against the memset floor.
void BM_Ratios(benchmark::State& bench) {
    // The library expects each benchmark to run its loop, even when there is nothing to time.
    for (auto _ : bench) {
    }
    const std::map<std::string, double>& times = FrameTimes();
    auto get = [&](const char* what, int width, int height) {
        const auto found = times.find(SizeKey(what, width, height));
        // A benchmark that was filtered out or skipped reads as 0, which the code below treats as
        // no measurement.
        return found != times.end() ? found->second : 0.0;
    };
    // These sizes must match those in Sizes and SizesAndThreads, since the times are looked up by
    // size.
    for (const auto& [width, height] : {std::pair{1024, 768}, std::pair{1280, 1024}}) {
        const double soft1 = get("soft1", width, height);
        const double softAll = get("softAll", width, height);
        const double llvm1 = get("llvmpipe1", width, height);
        const double llvmAll = get("llvmpipeAll", width, height);
        const double floor = get("memset", width, height);
        // Both software times are needed as divisors or numerators of every ratio, so without them
        // the size is left out.
        if (soft1 <= 0.0 || softAll <= 0.0) {
            continue;
        }
        std::printf("%dx%d: software device %.2f ms on one thread, %.2f ms on %d; llvmpipe %.2f ms on one thread, "
                    "%.2f ms on its default threads; memset floor %.3f ms\n",
                    width, height, soft1, softAll, WorkerPool::Get().GetThreadCount(), llvm1, llvmAll, floor);
        // The first two ratios are llvmpipe's time over ours: 30 ms against 20 ms prints 1.50. The
        // last is our time over the floor, so there lower is better. A missing llvmpipe or memset
        // time prints as 0.
        std::printf("%dx%d: one thread %.2f x faster than llvmpipe on one; all cores %.2f x faster than llvmpipe "
                    "on its threads; all cores at %.2f x the memset floor\n",
                    width, height, llvm1 > 0 ? llvm1 / soft1 : 0.0, llvmAll > 0 ? llvmAll / softAll : 0.0,
                    floor > 0 ? softAll / floor : 0.0);
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        // The size is part of the counter's name because both sizes report from the same
        // benchmark.
        bench.counters["one_thread_vs_llvmpipe_" + size] = llvm1 > 0 ? llvm1 / soft1 : 0.0;
        bench.counters["all_cores_vs_llvmpipe_" + size] = llvmAll > 0 ? llvmAll / softAll : 0.0;
        bench.counters["all_cores_vs_floor_" + size] = floor > 0 ? softAll / floor : 0.0;
    }
}

// ---- The same scene through OpenGL on llvmpipe ----

#define GL_FUNCTIONS(X)                                                                                                \
    X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)                                                                     \
    X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)                                                                     \
    X(PFNGLGENRENDERBUFFERSPROC, glGenRenderbuffers)                                                                   \
    X(PFNGLBINDRENDERBUFFERPROC, glBindRenderbuffer)                                                                   \
    X(PFNGLRENDERBUFFERSTORAGEPROC, glRenderbufferStorage)                                                             \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, glFramebufferRenderbuffer)                                                     \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus)                                                       \
    X(PFNGLVIEWPORTPROC, glViewport)                                                                                   \
    X(PFNGLCLEARPROC, glClear)                                                                                         \
    X(PFNGLENABLEPROC, glEnable)                                                                                       \
    X(PFNGLDISABLEPROC, glDisable)                                                                                     \
    X(PFNGLDEPTHFUNCPROC, glDepthFunc)                                                                                 \
    X(PFNGLDEPTHMASKPROC, glDepthMask)                                                                                 \
    X(PFNGLBLENDFUNCPROC, glBlendFunc)                                                                                 \
    X(PFNGLFRONTFACEPROC, glFrontFace)                                                                                 \
    X(PFNGLCREATESHADERPROC, glCreateShader)                                                                           \
    X(PFNGLSHADERSOURCEPROC, glShaderSource)                                                                           \
    X(PFNGLCOMPILESHADERPROC, glCompileShader)                                                                         \
    X(PFNGLGETSHADERIVPROC, glGetShaderiv)                                                                             \
    X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)                                                                   \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                                                                         \
    X(PFNGLATTACHSHADERPROC, glAttachShader)                                                                           \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram)                                                                             \
    X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                                                                           \
    X(PFNGLUSEPROGRAMPROC, glUseProgram)                                                                               \
    X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)                                                               \
    X(PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv)                                                                   \
    X(PFNGLUNIFORM3FPROC, glUniform3f)                                                                                 \
    X(PFNGLUNIFORM1IPROC, glUniform1i)                                                                                 \
    X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays)                                                                     \
    X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray)                                                                     \
    X(PFNGLGENBUFFERSPROC, glGenBuffers)                                                                               \
    X(PFNGLBINDBUFFERPROC, glBindBuffer)                                                                               \
    X(PFNGLBUFFERDATAPROC, glBufferData)                                                                               \
    X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)                                                             \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray)                                                     \
    X(PFNGLGENTEXTURESPROC, glGenTextures)                                                                             \
    X(PFNGLBINDTEXTUREPROC, glBindTexture)                                                                             \
    X(PFNGLTEXIMAGE2DPROC, glTexImage2D)                                                                               \
    X(PFNGLTEXPARAMETERIPROC, glTexParameteri)                                                                         \
    X(PFNGLGENERATEMIPMAPPROC, glGenerateMipmap)                                                                       \
    X(PFNGLDRAWELEMENTSPROC, glDrawElements)                                                                           \
    X(PFNGLDRAWARRAYSPROC, glDrawArrays)                                                                               \
    X(PFNGLREADPIXELSPROC, glReadPixels)                                                                               \
    X(PFNGLGETSTRINGPROC, glGetString)

// One null pointer for each entry of GL_FUNCTIONS. RunLlvmpipe fills them from the same list, so a
// function added there is both declared and loaded. glClipControl stands outside the list because
// the scene can be drawn without it.
struct Gl {
#define DECLARE(type, name) type name = nullptr;
    GL_FUNCTIONS(DECLARE)
#undef DECLARE
    PFNGLCLIPCONTROLPROC glClipControl = nullptr; // OpenGL 4.5; without it depth keeps OpenGL's range
};

// EGL entry points found at run time. Nothing here closes the library, so the pointers stay usable
// for the rest of the process.
struct Egl {
    void* library = nullptr;
    PFNEGLGETPROCADDRESSPROC getProcAddress = nullptr;
    PFNEGLGETPLATFORMDISPLAYEXTPROC getPlatformDisplay = nullptr;
    PFNEGLINITIALIZEPROC initialize = nullptr;
    PFNEGLTERMINATEPROC terminate = nullptr;
    PFNEGLBINDAPIPROC bindApi = nullptr;
    PFNEGLCHOOSECONFIGPROC chooseConfig = nullptr;
    PFNEGLCREATECONTEXTPROC createContext = nullptr;
    PFNEGLDESTROYCONTEXTPROC destroyContext = nullptr;
    PFNEGLMAKECURRENTPROC makeCurrent = nullptr;

    // Only eglGetProcAddress is taken from the library's symbols; the rest are asked for through
    // it. Returns false if the library or an entry point isn't found.
    bool Load() {
        library = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            return false;
        }
        getProcAddress = reinterpret_cast<PFNEGLGETPROCADDRESSPROC>(dlsym(library, "eglGetProcAddress"));
        if (getProcAddress == nullptr) {
            return false;
        }
        // Takes the pointer type from the member passed in, so the cast can't disagree with the
        // declaration.
        auto get = [&](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(getProcAddress(name));
            return function != nullptr;
        };
        // The chain stops at the first function not found, leaving those after it null.
        return get(getPlatformDisplay, "eglGetPlatformDisplayEXT") && get(initialize, "eglInitialize") &&
               get(terminate, "eglTerminate") && get(bindApi, "eglBindAPI") && get(chooseConfig, "eglChooseConfig") &&
               get(createContext, "eglCreateContext") && get(destroyContext, "eglDestroyContext") &&
               get(makeCurrent, "eglMakeCurrent");
    }
};

const char* VertexShader = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 uv;
layout(location = 3) in vec4 colour;
uniform mat4 worldView;
uniform mat4 worldViewProj;
uniform vec3 towardLight;
uniform vec3 ambient;  // 0 ... 255
uniform vec3 diffuse;  // 0 ... 1
uniform int lit;
out vec2 texcoord;
out vec4 shade;
void main() {
    gl_Position = worldViewProj * vec4(position, 1.0);
    texcoord = uv;
    if (lit == 1) {
        vec3 n = normalize(mat3(worldView) * normal);
        float d = dot(n, towardLight);
        vec3 c = d <= 0.0 ? ambient : min(d * diffuse * 255.0 + ambient, vec3(255.0));
        shade = vec4(c / 255.0, 1.0);
    } else {
        shade = colour;
    }
}
)";

// The shade multiplies the texel, alpha included, which is how the billboard's vertex alpha fades
// its texture. Untextured draws show the shade alone.
const char* FragmentShader = R"(#version 330 core
in vec2 texcoord;
in vec4 shade;
uniform sampler2D base;
uniform int textured;
out vec4 colour;
void main() {
    colour = textured == 1 ? texture(base, texcoord) * shade : shade;
}
)";

// One vertex of everything the OpenGL side draws: position, normal, uv and a colour.
struct GlVertex {
    // Make gives OpenGL the byte offsets of these fields as numbers: position 0, normal 12, uv 24,
    // colour 32, 48 bytes in all. Reordering or adding fields means changing those too.
    float x, y, z, nx, ny, nz, u, v;
    float r, g, b, a;
};

// What Submit needs for one draw call. The vertex array remembers its buffers, so they aren't kept
// here; count is in indices when indexed and in vertices otherwise.
struct GlDraw {
    GLuint array = 0;
    GLsizei count = 0;
    GLuint texture = 0; // 0: untextured
    bool indexed = false;
};

// Needs a current OpenGL context throughout. Create must succeed before DrawFrame is called, and
// GetPixels then gives the last frame read back. The OpenGL objects aren't deleted one by one;
// they go with the context.
class GlScene {
public:
    bool Create(const Gl& gl, const SoftScene& scene, int width, int height) {
        // Set first, because Link, Upload and Make all call OpenGL through it. The table is not
        // copied and has to outlive the scene.
        g = &gl;
        frameWidth = width;
        frameHeight = height;
        GLuint framebuffer = 0, colour = 0, depth = 0;
        // There is no window surface, so this framebuffer is the only target. It stays bound after
        // Create, and DrawFrame relies on that.
        gl.glGenFramebuffers(1, &framebuffer);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl.glGenRenderbuffers(1, &colour);
        gl.glBindRenderbuffer(GL_RENDERBUFFER, colour);
        gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        gl.glGenRenderbuffers(1, &depth);
        gl.glBindRenderbuffer(GL_RENDERBUFFER, depth);
        gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        if (gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            return false;
        }
        // Returns 0 when a shader doesn't compile or the program doesn't link, and the scene is
        // then given up.
        program = Link();
        if (program == 0) {
            return false;
        }
        if (gl.glClipControl != nullptr) {
            // Maps clip depths from 0 to w onto the whole depth range. Without it OpenGL expects
            // -w to w, and the same depths would land between 0.5 and 1.
            gl.glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
        }
        // The software device keeps the triangles that run clockwise as seen on its y-down screen; OpenGL
        // measures the turn in its y-up framebuffer, where the same triangles also run clockwise.
        gl.glFrontFace(GL_CW);
        MakeDraws(scene);
        const float aspect = float(width) / float(height);
        viewMatrix = scene.view.matrix;
        // Vectors are rows here, so the view stands on the left and is applied before the
        // projection. The aspect is 1.333 at 1024 x 768 and 1.25 at 1280 x 1024.
        viewProj = scene.view.matrix * SoftScene::Projection(aspect);
        // Sized once, so reading back a frame allocates nothing inside the timed loop.
        pixels.resize(size_t(width) * size_t(height));
        return true;
    }

    // Sets its render state anew at each step, since the end of one frame leaves other settings
    // than the start of the next needs. The colour buffer isn't cleared because the sky covers it
    // all.
    void DrawFrame() {
        const Gl& gl = *g;
        gl.glViewport(0, 0, frameWidth, frameHeight);
        gl.glClear(GL_DEPTH_BUFFER_BIT);
        gl.glUseProgram(program);
        Matrix identity;
        // The sky over the whole frame, without depth.
        gl.glDisable(GL_DEPTH_TEST);
        gl.glDisable(GL_CULL_FACE);
        // The sky's corners are already clip coordinates, so no transform is wanted. Unlit, its
        // white vertices leave the texture's colours unchanged.
        Uniforms(identity, identity, false);
        Submit(sky);
        // The meshes, lit, with depth and back faces dropped.
        gl.glEnable(GL_DEPTH_TEST);
        gl.glDepthFunc(GL_LEQUAL);
        gl.glDepthMask(GL_TRUE);
        gl.glEnable(GL_CULL_FACE);
        // Normals are turned by the view matrix alone while positions take the full product, so
        // both are passed.
        Uniforms(viewMatrix, viewProj, true);
        for (const GlDraw& draw : meshes) {
            Submit(draw);
        }
        // Lines without depth, then the billboard blended over the frame without writing depth.
        gl.glDisable(GL_DEPTH_TEST);
        gl.glDisable(GL_CULL_FACE);
        // Lighting goes off for the lines and the billboard, which carry their own colours and
        // have no normals.
        Uniforms(viewMatrix, viewProj, false);
        Submit(lines, GL_LINES);
        // The billboard is tested against the meshes' depth, so a nearer box hides it; the lines
        // above were drawn without that test.
        gl.glEnable(GL_DEPTH_TEST);
        gl.glDepthMask(GL_FALSE);
        gl.glEnable(GL_BLEND);
        // The source alpha is the texel's times the vertex's: 0.8 * 0.5 = 0.4 takes 40% from the
        // billboard and keeps 60% of the frame.
        gl.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        Submit(sprite);
        gl.glDisable(GL_BLEND);
        // Reading into ordinary memory waits until the drawing is done, so the frame time covers
        // the rendering and not just its submission. BGRA bytes make 0xAARRGGBB words on a
        // little-endian machine, as CountCovered expects, with the bottom row first.
        gl.glReadPixels(0, 0, frameWidth, frameHeight, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    }

    const std::vector<uint32_t>& GetPixels() const { return pixels; }

private:
    // Returns 0 on failure, a value OpenGL never gives a real shader, after printing as much of
    // the log as fits in the buffer.
    GLuint Compile(GLenum kind, const char* source) {
        GLuint shader = g->glCreateShader(kind);
        g->glShaderSource(shader, 1, &source, nullptr);
        g->glCompileShader(shader);
        GLint ok = 0;
        g->glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char text[1024] = {};
            g->glGetShaderInfoLog(shader, sizeof text, nullptr, text);
            std::fprintf(stderr, "shader: %s\n", text);
            return 0;
        }
        return shader;
    }

    // Both shaders are compiled before either is tested, so one run reports the errors of both.
    GLuint Link() {
        GLuint vertex = Compile(GL_VERTEX_SHADER, VertexShader);
        GLuint fragment = Compile(GL_FRAGMENT_SHADER, FragmentShader);
        if (vertex == 0 || fragment == 0) {
            return 0;
        }
        GLuint linked = g->glCreateProgram();
        g->glAttachShader(linked, vertex);
        g->glAttachShader(linked, fragment);
        g->glLinkProgram(linked);
        GLint ok = 0;
        g->glGetProgramiv(linked, GL_LINK_STATUS, &ok);
        return ok ? linked : 0;
    }

    GLuint Upload(const Platform::Image& image) {
        GLuint texture = 0;
        g->glGenTextures(1, &texture);
        g->glBindTexture(GL_TEXTURE_2D, texture);
        // The image's 32-bit words hold alpha in the top byte, which in memory reads as B, G, R,
        // A; the driver reorders them for its own storage.
        g->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                        image.pixels.data());
        // The minifying filter below picks among levels, and a texture without its full chain
        // would count as incomplete and not show its image.
        g->glGenerateMipmap(GL_TEXTURE_2D);
        // Nearest texels of the nearest level, as the software device samples.
        g->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
        g->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        return texture;
    }

    // Copies the vertices, and the indices if given, into OpenGL buffers, so the vectors can be
    // dropped afterwards. A null index pointer makes a draw that takes the vertices in order.
    GlDraw Make(const std::vector<GlVertex>& vertices, const std::vector<uint16_t>* indices, GLuint texture) {
        GlDraw draw;
        draw.texture = texture;
        g->glGenVertexArrays(1, &draw.array);
        // Bound before the attributes and the index buffer are set, because the vertex array
        // records them.
        g->glBindVertexArray(draw.array);
        GLuint buffer = 0;
        g->glGenBuffers(1, &buffer);
        g->glBindBuffer(GL_ARRAY_BUFFER, buffer);
        g->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(GlVertex)), vertices.data(),
                        GL_STATIC_DRAW);
        const GLsizei stride = sizeof(GlVertex);
        // The first numbers are the shader's input locations and the last the byte offsets in
        // GlVertex. The uv has two floats and the colour four.
        g->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
        g->glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
        g->glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(24));
        g->glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(32));
        for (GLuint i = 0; i < 4; ++i) {
            g->glEnableVertexAttribArray(i);
        }
        if (indices != nullptr) {
            GLuint indexBuffer = 0;
            g->glGenBuffers(1, &indexBuffer);
            g->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
            // Two bytes an index, matching the GL_UNSIGNED_SHORT that Submit draws with.
            g->glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices->size() * 2), indices->data(), GL_STATIC_DRAW);
            draw.count = GLsizei(indices->size());
            draw.indexed = true;
        } else {
            draw.count = GLsizei(vertices.size());
        }
        // Unbound so that an index buffer bound later can't replace the one this array recorded.
        g->glBindVertexArray(0);
        return draw;
    }

    // White is only a filler: meshes are drawn lit, and the lit branch of the shader ignores the
    // vertex colour.
    static GlVertex FromMesh(const MeshVertex& v) { return {v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v, 1, 1, 1, 1}; }

    void MakeDraws(const SoftScene& scene) {
        // The sky: two triangles over the whole clip square.
        std::vector<GlVertex> quad = {
            {-1, 1, 0.5f, 0, 0, 0, 0, 0, 1, 1, 1, 1}, {1, 1, 0.5f, 0, 0, 0, 1, 0, 1, 1, 1, 1},
            {1, -1, 0.5f, 0, 0, 0, 1, 1, 1, 1, 1, 1}, {-1, 1, 0.5f, 0, 0, 0, 0, 0, 1, 1, 1, 1},
            {1, -1, 0.5f, 0, 0, 0, 1, 1, 1, 1, 1, 1}, {-1, -1, 0.5f, 0, 0, 0, 0, 1, 1, 1, 1, 1}};
        // The quad gives v = 0 to its upper corners, so the image's first row lands at the top of
        // the picture.
        sky = Make(quad, nullptr, Upload(scene.textures.at(scene.skyTexture)));
        for (const SceneMesh& mesh : scene.meshes) {
            std::vector<GlVertex> vertices;
            for (const MeshVertex& v : mesh.vertices) {
                vertices.push_back(FromMesh(v));
            }
            // A mesh without a texture gets a 4 x 4 image of its plain colour. It then goes
            // through the same textured, lit path as the others; texture 0 would lose the colour.
            GLuint texture = mesh.texture.empty() ? Upload(Platform::Image(4, 4, mesh.colour.ToArgb()))
                                                  : Upload(scene.textures.at(mesh.texture));
            meshes.push_back(Make(vertices, &mesh.indices, texture));
        }
        std::vector<GlVertex> lineVertices;
        for (const ColorVertex& v : scene.lines) {
            // Splits the packed colour into fractions: 0xFF8000 becomes 1, 0.502 and 0. The stored
            // alpha is ignored and the line is opaque.
            lineVertices.push_back({v.x, v.y, v.z, 0, 0, 0, 0, 0, float((v.color >> 16) & 0xFF) / 255.0f,
                                    float((v.color >> 8) & 0xFF) / 255.0f, float(v.color & 0xFF) / 255.0f, 1});
        }
        // Texture 0 makes Submit turn texturing off, so the lines show their vertex colours.
        lines = Make(lineVertices, nullptr, 0);
        // The billboard as the render context builds it: a square facing the camera.
        const Vec3 centre = scene.spriteCentre.Transform(scene.view.matrix);
        // Half the side of the square; the corners run lower left, upper left, upper right, lower
        // right, and the uvs follow that order with v = 0 at the top.
        const float s = scene.spriteHalfSize;
        const float offsets[4][2] = {{-s, -s}, {-s, s}, {s, s}, {s, -s}};
        const float uvs[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
        GlVertex corners[4];
        for (int i = 0; i < 4; ++i) {
            // The offsets are added in view space, where x and y run along the screen, and the
            // corner is then taken back to the world. DrawFrame can so use the same matrices for
            // the billboard as for the lines.
            const Vec3 p =
                Vec3(centre.x + offsets[i][0], centre.y + offsets[i][1], centre.z).Transform(scene.view.inverse);
            corners[i] = {p.x, p.y, p.z, 0, 0, 0, uvs[i][0], uvs[i][1], 1, 1, 1, scene.spriteAlpha};
        }
        // Submit draws separate triangles by default, so the square's four corners are spelled out
        // as two triangles of three.
        std::vector<GlVertex> fan = {corners[0], corners[1], corners[2], corners[0], corners[2], corners[3]};
        sprite = Make(fan, nullptr, Upload(scene.textures.at(scene.spriteTexture)));
    }

    // Writes to the program in use, so DrawFrame must call glUseProgram first. Locations are
    // looked up by name on each call.
    void Uniforms(const Matrix& worldView, const Matrix& worldViewProj, bool lit) {
        const Gl& gl = *g;
        // The matrix is stored by rows for row vectors. Sent without transposing, OpenGL reads it
        // by columns, and matrix times column vector in the shader then gives the same result.
        gl.glUniformMatrix4fv(gl.glGetUniformLocation(program, "worldView"), 1, GL_FALSE, &worldView._11);
        gl.glUniformMatrix4fv(gl.glGetUniformLocation(program, "worldViewProj"), 1, GL_FALSE, &worldViewProj._11);
        gl.glUniform1i(gl.glGetUniformLocation(program, "lit"), lit ? 1 : 0);
        // Texture unit 0 is OpenGL's default, and nothing here selects another, so every
        // glBindTexture lands on it.
        gl.glUniform1i(gl.glGetUniformLocation(program, "base"), 0);
        // The scene's light, as SceneOnDevice sets it on the software device.
        Vec3 sun(-0.4f, 0.8f, -0.45f);
        // The given direction has a length of about 1.001; the shader needs exactly 1 for its dot
        // product to be the cosine.
        sun.Normalize();
        const Matrix& m = viewMatrix;
        // Turns the direction into view space with the matrix's first three rows. The fourth holds
        // the translation, which must not move a direction. The stored view is used, not the
        // argument, so the sky's identity call doesn't matter.
        gl.glUniform3f(gl.glGetUniformLocation(program, "towardLight"), sun.x * m._11 + sun.y * m._21 + sun.z * m._31,
                       sun.x * m._12 + sun.y * m._22 + sun.z * m._32, sun.x * m._13 + sun.y * m._23 + sun.z * m._33);
        // Ambient is scaled to 76.5, 76.5 and 89.25, as the shader adds it on a 0 to 255 scale;
        // diffuse stays a fraction.
        gl.glUniform3f(gl.glGetUniformLocation(program, "ambient"), 0.3f * 255, 0.3f * 255, 0.35f * 255);
        gl.glUniform3f(gl.glGetUniformLocation(program, "diffuse"), 0.75f, 0.72f, 0.65f);
    }

    // Needs the program in use and the matrices set by Uniforms; it changes only the texture, the
    // vertex array and the textured flag.
    void Submit(const GlDraw& draw, GLenum mode = GL_TRIANGLES) {
        const Gl& gl = *g;
        gl.glUniform1i(gl.glGetUniformLocation(program, "textured"), draw.texture != 0 ? 1 : 0);
        gl.glBindTexture(GL_TEXTURE_2D, draw.texture);
        gl.glBindVertexArray(draw.array);
        if (draw.indexed) {
            // The null pointer is an offset of 0 into the index buffer that the vertex array
            // recorded.
            gl.glDrawElements(mode, draw.count, GL_UNSIGNED_SHORT, nullptr);
        } else {
            gl.glDrawArrays(mode, 0, draw.count);
        }
    }

    // Borrowed from RunLlvmpipe and not owned.
    const Gl* g = nullptr;
    int frameWidth = 0;
    int frameHeight = 0;
    GLuint program = 0;
    // Kept apart from the product below because the lighting needs the view alone.
    Matrix viewMatrix;
    Matrix viewProj;
    GlDraw sky;
    std::vector<GlDraw> meshes;
    GlDraw lines;
    GlDraw sprite;
    // The last frame read back, one word a pixel, bottom row first; each DrawFrame overwrites it.
    std::vector<uint32_t> pixels;
};

// threads: the LP_NUM_THREADS to run llvmpipe with, or 0 for its default.
void RunLlvmpipe(benchmark::State& bench, int threads) {
    const int width = int(bench.range(0));
    const int height = int(bench.range(1));
    // llvmpipe reads its thread count when the display is initialised.
    if (threads > 0) {
        // Replaces a value already in the environment; otherwise a user's setting would decide the
        // one-thread figure.
        setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 1);
    } else {
        unsetenv("LP_NUM_THREADS");
    }
    // Asks Mesa for llvmpipe even where a graphics card is present; it must be set before the
    // display is initialised.
    setenv("GALLIUM_DRIVER", "llvmpipe", 1);
    // Kept between calls so the library is opened once, while the display is initialised anew on
    // each run.
    static Egl egl;
    if (egl.library == nullptr && !egl.Load()) {
        bench.SkipWithError("libEGL could not be loaded");
        return;
    }
    // Mesa's surfaceless platform needs neither an X server nor a Wayland compositor.
    EGLDisplay display = egl.getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !egl.initialize(display, &major, &minor) || !egl.bindApi(EGL_OPENGL_API)) {
        bench.SkipWithError("no surfaceless EGL display");
        return;
    }
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    egl.chooseConfig(display, configAttributes, &config, 1, &configs);
    const EGLint contextAttributes[] = {
        EGL_CONTEXT_MAJOR_VERSION,           4,       EGL_CONTEXT_MINOR_VERSION, 5, EGL_CONTEXT_OPENGL_PROFILE_MASK,
        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    // Falls back to a context without a config when none matched. No EGL surface is ever drawn to,
    // so there is no surface format to agree with.
    EGLContext context =
        egl.createContext(display, configs > 0 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttributes);
    // With no surface bound there is no default framebuffer, and all drawing goes to the one
    // GlScene makes.
    if (context == EGL_NO_CONTEXT || !egl.makeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        egl.terminate(display);
        bench.SkipWithError("no OpenGL 4.5 core context");
        return;
    }
    Gl gl;
    bool loaded = true;
// The assignment runs for every entry, even after one has failed; the flag ends up true only if
// none came back null. The name doubles as the string looked up, so list entries must be spelled
// exactly as in OpenGL.
#define LOAD(type, name)                                                                                               \
    gl.name = reinterpret_cast<type>(egl.getProcAddress(#name));                                                       \
    loaded = loaded && gl.name != nullptr;
    GL_FUNCTIONS(LOAD)
#undef LOAD
    gl.glClipControl = reinterpret_cast<PFNGLCLIPCONTROLPROC>(egl.getProcAddress("glClipControl"));
    const SoftScene scene = BuildSoftScene();
    GlScene drawn;
    // The flag is tested first, so Create is never entered with a null function pointer.
    if (!loaded || !drawn.Create(gl, scene, width, height)) {
        bench.SkipWithError("the OpenGL scene could not be set up");
    } else {
        // Puts the renderer's own name in the report, which shows whether llvmpipe really did the
        // drawing.
        bench.SetLabel(reinterpret_cast<const char*>(gl.glGetString(GL_RENDERER)));
        // An untimed frame first, as for the software device: llvmpipe compiles its shader code
        // when it first draws with it.
        drawn.DrawFrame();
        TimeFrames(bench, SizeKey(threads == 1 ? "llvmpipe1" : "llvmpipeAll", width, height),
                   [&] { drawn.DrawFrame(); });
        // The rows read back start at the bottom, hence true. Threads are counted while the
        // context is alive, so llvmpipe's workers are included.
        SetRates(bench, width, height, CountCovered(drawn.GetPixels().data(), width, height, scene, true),
                 CountThreads());
    }
    // Released before being destroyed, because EGL puts off destroying a context that is still
    // current.
    egl.makeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    egl.destroyContext(display, context);
    // Ending the display here lets the next run initialise it again and pick up its own thread
    // count.
    egl.terminate(display);
}

// Stored as "llvmpipe1", which BM_Ratios sets against the software device on one thread.
void BM_LlvmpipeOneThread(benchmark::State& bench) { RunLlvmpipe(bench, 1); }

// Stored as "llvmpipeAll", the partner of "softAll".
void BM_LlvmpipeDefaultThreads(benchmark::State& bench) { RunLlvmpipe(bench, 0); }

void Sizes(benchmark::internal::Benchmark* b) {
    // Wall time matters here: the library's CPU time is the calling thread's and would miss the
    // work of llvmpipe's threads.
    b->Args({1024, 768})->Args({1280, 1024})->Unit(benchmark::kMillisecond)->UseRealTime();
}

void SizesAndThreads(benchmark::internal::Benchmark* b) {
    b->ArgNames({"width", "height", "threads"});
    for (const auto& size : {std::pair{1024, 768}, std::pair{1280, 1024}}) {
        // One thread first, then 0 for one per processor, giving four runs over the two sizes.
        for (int threads : {1, 0}) {
            b->Args({size.first, size.second, threads});
        }
    }
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

// In this order: the ratios at the end read the times of the others.
BENCHMARK(BM_SoftwareDevice)->Apply(SizesAndThreads);
BENCHMARK(BM_LlvmpipeOneThread)->Apply(Sizes);
BENCHMARK(BM_LlvmpipeDefaultThreads)->Apply(Sizes);
// Registered after the software device, whose covered counts it reads; earlier it would fall back
// on its estimate.
BENCHMARK(BM_MemsetFloor)->Apply(Sizes);
// A single pass, since there is nothing to time and each further one would only repeat the report.
BENCHMARK(BM_Ratios)->Iterations(1);
