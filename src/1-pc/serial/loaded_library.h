// SPDX-License-Identifier: MIT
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

// A library's functions (and variables) in one table of addresses, `Table`,
// with the library they came from: the program's own linked table where it
// has one (the statically linked door), else the table filled from the
// system's library, loaded when the door first needs it. A kind of library
// derives from it and is made only by Load.
template <typename Table>
class LibraryTable {
 public:
  LibraryTable(const LibraryTable&) = delete;
  LibraryTable& operator=(const LibraryTable&) = delete;

  const Table& Functions() const { return table_; }

 protected:
  LibraryTable() = default;

  // A `Library` (a kind deriving from this one): the table that `linked`
  // answers when the program has it linked in (the address of a weak
  // function, null in every other program), else the library of that
  // soname loaded and the table filled by `find(loaded, table)`, which
  // answers false for a missing name. nullptr when the library cannot be
  // loaded or lacks a name.
  template <typename Library, typename Find>
  static std::unique_ptr<Library> Load(const Table* (*linked)(),
                                       const char* soname, Find find) {
    std::unique_ptr<Library> library(new Library);
    LibraryTable& table = *library;
    if (linked != nullptr) {
      table.table_ = *linked();
      return library;
    }
    table.loaded_ = LoadedLibrary::Open(soname);
    if (table.loaded_ == nullptr || !find(*table.loaded_, table.table_))
      return nullptr;
    return library;
  }

 private:
  std::unique_ptr<LoadedLibrary> loaded_;  // none when linked
  Table table_;
};

}  // namespace serial
