/*
 * Loads the document at `path` into `doc` and sets its folder from that path. A load failure is
 * written to the command's error stream and returns false. Each note from the loader is also
 * written there, and the file's version is passed back only when the caller asks for it.
 */
#include "cli/document_input.h"

#include <ostream>

#include "model/document_file.h"

namespace tracemont::cli {

bool ReadDocument(const std::string& path, DocumentData& doc, CommandIo& io, int* version) {
  const FileResult read = LoadDocumentFile(path, doc);
  if (!read.ok) {
    io.err << read.message << "\n";
    return false;
  }
  doc.folder = FolderOfFile(path);
  for (const std::string& note : read.notes) io.err << "note: " << note << "\n";
  if (version) *version = read.version;
  return true;
}

}  // namespace tracemont::cli
