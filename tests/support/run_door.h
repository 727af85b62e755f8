// Runs the built zembrol as a BBS would, for end-to-end tests: in a scratch
// folder, with a chosen environment, its exit code and output collected.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fakes {

struct DoorRun {
  int exitCode = -1;
  std::string output;  // what the door wrote on standard output
};

// A scratch folder that is removed with the object.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;
  // Copies every file of example/ into the folder.
  void CopyExample() const;

 private:
  std::filesystem::path path_;
};

// Runs the door with these arguments in `folder`; standard input is
// /dev/null and standard output is collected. `environment` is added to a
// clean environment (PATH, HOME and TERM kept) and TARVEL_CONSOLE=none is
// set unless given. Gives up after `timeoutSeconds`.
DoorRun RunDoor(const std::filesystem::path& folder,
                const std::vector<std::string>& arguments,
                const std::map<std::string, std::string>& environment = {},
                int timeoutSeconds = 30);

std::string ZembrolBinary();
std::filesystem::path SourceDir();

}  // namespace fakes
