/*
 * Keeps the process-wide program folder and resolves background picture names against it. The
 * default picture is built from that folder. A stored name is accepted as it is when absolute;
 * when relative, it is tried in the document's folder and then in the program folder. Only regular
 * files count as found.
 */
#include "model/editor_settings.h"

#include <sys/stat.h>

namespace tracemont {
namespace {

std::string& Folder() {
  static std::string folder;
  return folder;
}

}  // namespace

void SetProgramFolder(std::string folder) { Folder() = std::move(folder); }

const std::string& ProgramFolder() { return Folder(); }

std::string DefaultPictureFile() {
  const std::string& folder = Folder();
  if (folder.empty()) return "Demo.bmp";
  return folder.back() == '/' ? folder + "Demo.bmp" : folder + "/Demo.bmp";
}

namespace {

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string Joined(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

std::optional<std::string> FindPictureFile(const std::string& stored,
                                           const std::string& documentFolder) {
  if (stored.empty()) return std::nullopt;
  if (stored.front() == '/') return IsRegularFile(stored) ? std::optional(stored) : std::nullopt;
  // The document folder is tried before the program folder. An empty folder is skipped, so a bare
  // name is never tried as it stands, relative to the working directory.
  for (const std::string& folder : {documentFolder, Folder()}) {
    if (folder.empty()) continue;
    const std::string path = Joined(folder, stored);
    if (IsRegularFile(path)) return path;
  }
  return std::nullopt;
}

}  // namespace tracemont
