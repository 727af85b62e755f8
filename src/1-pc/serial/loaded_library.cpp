// SPDX-License-Identifier: MIT
// A library loaded on first need (loaded_library.h), through the loader.
#include "serial/loaded_library.h"

#include <dlfcn.h>

namespace serial {

std::unique_ptr<LoadedLibrary> LoadedLibrary::Open(const char* soname) {
  // Bound at once, so no look-up happens later in the middle of the door's
  // work, and kept to itself: its names are not the door's. Once loaded it
  // stays for the rest of the run (RTLD_NODELETE): its own variables hold
  // what it allocated (ncurses keeps its terminal's data for good), which
  // unloading would leave unreachable.
  void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (handle == nullptr) return nullptr;
  return std::unique_ptr<LoadedLibrary>(new LoadedLibrary(handle));
}

LoadedLibrary::~LoadedLibrary() { dlclose(handle_); }

void* LoadedLibrary::AddressOf(const char* name) const {
  return dlsym(handle_, name);
}

}  // namespace serial
