// A library loaded on first need (loaded_library.h), through the loader.
#include "serial/loaded_library.h"

#include <dlfcn.h>

namespace serial {

std::unique_ptr<LoadedLibrary> LoadedLibrary::Open(const char* soname) {
  // Bound at once, so no look-up happens later in the middle of the door's
  // work, and kept to itself: its names are not the door's.
  void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return nullptr;
  return std::unique_ptr<LoadedLibrary>(new LoadedLibrary(handle));
}

LoadedLibrary::~LoadedLibrary() { dlclose(handle_); }

void* LoadedLibrary::AddressOf(const char* name) const {
  return dlsym(handle_, name);
}

}  // namespace serial
