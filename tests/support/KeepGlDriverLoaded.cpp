// Under the address sanitizer, keeps Mesa's EGL and software GL driver loaded until the process
// ends. SDL unloads EGL, and EGL the driver, when the video subsystem quits; the driver's own
// small leaks are then reported at exit with addresses in no loaded library, which no
// suppression can name. Kept loaded, they are reported inside the driver and
// tests/sanitizers/lsan.supp suppresses exactly those; a leak in our code still fails the run.
// Linked into the game and every test program (a headless run that renders, as --screenshot, uses
// the driver too); does nothing without the sanitizer or without Mesa.
#include <dlfcn.h>

#include <initializer_list>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SERPENT_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SERPENT_ASAN 1
#endif

namespace {

#ifdef SERPENT_ASAN
// The same files EGL loads (dlopen of an already loaded file gives the same object, and
// RTLD_NODELETE then sticks to it).
const bool pinned = [] {
  for (const char* lib : {"libEGL.so.1", "libEGL_mesa.so.0"}) dlopen(lib, RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
#ifdef SERPENT_MESA_SWRAST
  dlopen(SERPENT_MESA_SWRAST, RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
#endif
  return true;
}();
#endif

}  // namespace
