// The baseline for the 3D mode's memory and start-up: a bare GL 2.1 context
// in a 520 x 245 window, one cleared and presented frame, then its peak
// resident memory and the time it took, on one line. With --draw the frame
// also draws one textured triangle, as any program that draws at all does:
// llvmpipe then compiles its first shaders, which brings in much of LLVM.
// With --frames N it then runs N frames as the disk's loop does (a 10 ms
// sleep, a clear of colour, depth and stencil, the swap) and prints their
// rate and processor time: the floor of what any 3D frame can cost here.
#include <SDL.h>
#include <SDL_opengl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

namespace {

double cpuMs(clockid_t clock) {
  timespec ts;
  clock_gettime(clock, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

void loop(SDL_Window* window, int frames) {
  SDL_GL_SetSwapInterval(0);
  const auto start = std::chrono::steady_clock::now();
  const double cpu0 = cpuMs(CLOCK_PROCESS_CPUTIME_ID), main0 = cpuMs(CLOCK_THREAD_CPUTIME_ID);
  for (int i = 0; i < frames; ++i) {
    SDL_Delay(10);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
  }
  const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  const double cpu = cpuMs(CLOCK_PROCESS_CPUTIME_ID) - cpu0, mainThread = cpuMs(CLOCK_THREAD_CPUTIME_ID) - main0;
  std::printf("%d frames: %.1f frames/s, CPU %.1f %% of a core, %.2f ms a frame (main thread %.2f ms)\n", frames,
              frames / wall * 1e3, cpu / wall * 100, cpu / frames, mainThread / frames);
}

}  // namespace

int main(int argc, char** argv) {
  bool draw = false;
  int frames = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--draw") == 0) draw = true;
    if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) frames = std::atoi(argv[++i]);
  }
  auto start = std::chrono::steady_clock::now();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_Window* window = SDL_CreateWindow("bare", 0, 0, 520, 245, SDL_WINDOW_OPENGL);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) return 1;
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  if (draw) {
    static unsigned char texels[64 * 64 * 4];
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels);
    glEnable(GL_TEXTURE_2D);
    glBegin(GL_TRIANGLES);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 0);
    glVertex2f(1, -1);
    glTexCoord2f(0, 1);
    glVertex2f(0, 1);
    glEnd();
  }
  SDL_GL_SwapWindow(window);
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::ifstream status("/proc/self/status");
  std::string line, peak = "?";
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) peak = line.substr(6);
  std::printf("first frame %.1f ms, peak RSS%s\n", ms, peak.c_str());
  if (frames > 0) loop(window, frames);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
