// A shared library of the system loaded when the door first needs it rather
// than at every start: a door that waits at a prompt never maps, relocates
// or binds what it does not use (the telnet codec on a link that is no
// telnet socket, the sysop's console without a sysop's terminal). Loaded
// by its soname, it is the system's own library, so the system's updates
// of it reach the door as they reach a linked program.
#pragma once

#include <memory>

namespace serial {

// The handle is given back when the last user is gone; the library itself
// stays loaded until the door ends.
class LoadedLibrary {
 public:
  // nullptr when there is no such library.
  static std::unique_ptr<LoadedLibrary> Open(const char* soname);
  ~LoadedLibrary();
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;

  // A function's or a variable's address by its name, in the library or in
  // one it needs; false, and `into` as it was, when there is none.
  template <typename Address>
  bool Find(const char* name, Address& into) const {
    void* found = AddressOf(name);
    if (found == nullptr) return false;
    into = reinterpret_cast<Address>(found);
    return true;
  }

 private:
  explicit LoadedLibrary(void* handle) : handle_(handle) {}
  void* AddressOf(const char* name) const;
  void* handle_;
};

}  // namespace serial
