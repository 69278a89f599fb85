// tracemont-cli convert IN OUT: reads a document and writes it again in the
// current format version.
#include <memory>
#include <ostream>

#include "cli/command.h"
#include "cli/document_input.h"
#include "cli/progress.h"
#include "model/document_file.h"

namespace tracemont::cli {
namespace {

struct ConvertArgs {
  std::string in, out;
};

// Reads IN into one DocumentData, then saves it to OUT; a failure at either step ends the command
// with kExitUsage, and success with kExitDone.
int RunConvert(const ConvertArgs& a, CommandIo& io) {
  ProgressLine progress(io);
  progress.Step("reading " + a.in);
  DocumentData doc;
  if (!ReadDocument(a.in, doc, io)) return kExitUsage;
  progress.Step("writing " + a.out);
  const FileResult written = SaveDocumentFile(a.out, doc);
  // A failed save writes its message as one line on the error stream.
  if (!written.ok) {
    io.err << written.message << "\n";
    return kExitUsage;
  }
  return kExitDone;
}

CommandWork DeclareConvert(Arguments& args) {
  // Shared, so that the strings bound by the declarations below stay alive as long as the returned
  // work that reads them.
  auto a = std::make_shared<ConvertArgs>();
  args.Positional("IN.tmr", a->in, "the document to read (any version)").Files("*.tmr");
  args.Positional("OUT.tmr", a->out, "the document to write").Files("*.tmr");
  return [a](CommandIo& io) { return RunConvert(*a, io); };
}

const CommandRegistration kConvert{
    {"convert", "Read a document and write it as version 1.10.", DeclareConvert}};

}  // namespace
}  // namespace tracemont::cli
