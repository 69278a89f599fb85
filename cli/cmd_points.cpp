// Points in and out from the command line:
//   export FILE.tmr OUT.(txt|xml) [options]   the text or XML export
//   import IN.(txt|csv) OUT.tmr [options]     a new series as the add-points wizard makes it
//                                             (CSV files as delimited tables)
#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <ostream>

#include "acquire/points_import.h"
#include "base/colours.h"
#include "base/text.h"
#include "cli/command.h"
#include "cli/document_input.h"
#include "cli/progress.h"
#include "model/main_doc.h"
#include "model/points_export.h"

namespace tracemont::cli {
namespace {

// Which points an export writes: --selected and --color (a colour index
// 0..5 or a colour command 32850..32855).
struct FilterArgs {
  bool selected = false;
  std::optional<int> colour;
};

std::optional<PointFilter> FilterOf(const FilterArgs& a, std::string& error) {
  PointFilter filter;
  filter.selectedOnly = a.selected;
  if (const auto c = a.colour) {
    if (*c >= 0 && *c < kColourCount) {
      filter.colour = ColourCommandOfIndex(*c);
    } else if (*c >= cmd::kRedPoints && *c <= cmd::kGrayPoints) {
      filter.colour = *c;
    } else {
      error = "--color must be a colour index 0..5 or a colour command 32850..32855";
      return std::nullopt;
    }
    filter.colouredOnly = true;
  }
  return filter;
}

struct ExportArgs {
  std::string in, out;
  FilterArgs filter;
  bool header = false, noHeader = false, notes = false, noNotes = false, z = false, noZ = false;
  bool noAxisTitle = false, noUnits = false, combine = false, functions = false, areas = false,
       commentary = false;
  std::optional<std::string> divider, sort;
};

// The switches both exports share.
template <typename Options>
void ApplyCommonSwitches(const ExportArgs& a, Options& options) {
  if (a.header) options.plotHeader = true;
  if (a.noHeader) options.plotHeader = false;
  if (a.notes) options.notes = true;
  if (a.noNotes) options.notes = false;
  if (a.z) options.zParameter = true;
  if (a.noZ) options.zParameter = false;
  if (a.noAxisTitle) options.axisTitle = false;
  if (a.noUnits) options.units = false;
}

int RunExport(const ExportArgs& a, CommandIo& io) {
  const PointsFileKind kind = PointsFileKindOf(a.out);
  if (kind == PointsFileKind::None) return io.Refuse("OUT must end in .txt or .xml");
  std::string error;
  const auto filter = FilterOf(a.filter, error);
  if (!filter) return io.Refuse(error);
  if (kind != PointsFileKind::Text && (a.divider || a.sort))
    return io.Refuse("--divider and --sort belong to the text export");

  DocumentData doc;
  if (!ReadDocument(a.in, doc, io)) return kExitUsage;

  std::string bytes;
  if (kind == PointsFileKind::Text) {
    PointsTextOptions options;
    options.filter = *filter;
    options.notesText = doc.comment;
    ApplyCommonSwitches(a, options);
    if (a.divider) {
      static const std::map<std::string, int> kDividers = {{"space", 0}, {"tab", 1}, {"comma", 2}};
      options.divider = kDividers.at(*a.divider);
    }
    if (a.sort) {
      static const std::map<std::string, PointSort> kSorts = {
          {"x", PointSort::ByX}, {"y", PointSort::ByY}, {"none", PointSort::None}};
      options.sort = kSorts.at(*a.sort);
    }
    bytes = BuildPointsText(doc, options, PointsTextMode::File);
  } else {
    PointsXmlOptions options;
    options.filter = *filter;
    options.notesText = doc.comment;
    ApplyCommonSwitches(a, options);
    options.combineSeries = a.combine;
    options.functions = a.functions;
    options.areas = a.areas;
    options.commentary = a.commentary;
    bytes = EncodeXmlCp1251(BuildPointsXml(doc, options));
  }
  const ExportResult written = WriteExportFile(a.out, bytes);
  if (!written.ok) {
    io.err << a.out << ": " << written.message << "\n";
    return kExitUsage;
  }
  return kExitDone;
}

CommandWork DeclareExport(Arguments& args) {
  auto a = std::make_shared<ExportArgs>();
  args.Describe(
      "The text export writes a column each for X, Y and Z, as the program's \"Export points\" "
      "does; the XML export writes one PLOT element per series (Windows-1251), with --combine "
      "one for all.");
  args.Positional("FILE.tmr", a->in, "the document").Files("*.tmr");
  args.Positional("OUT.(txt|xml)", a->out, "the file to write; its ending chooses text or XML")
      .Files("*.@(txt|xml)");
  args.Flag("--selected", a->filter.selected, "only the selected points");
  args.Option("--color", a->filter.colour, "N",
              "only the points of one colour: its index 0..5 or its command 32850..32855");
  args.Flag("--header", a->header, "write the plot's header");
  args.Flag("--no-header", a->noHeader, "leave the plot's header out");
  args.Flag("--notes", a->notes, "write the document's notes");
  args.Flag("--no-notes", a->noNotes, "leave the notes out");
  args.Flag("--z", a->z, "write the Z parameter");
  args.Flag("--no-z", a->noZ, "leave the Z parameter out");
  args.Flag("--no-axis-title", a->noAxisTitle, "leave the axis titles out");
  args.Flag("--no-units", a->noUnits, "leave the units out");
  args.Option("--divider", a->divider, "", "text export: the column divider (default tab)")
      .Choices({"space", "tab", "comma"});
  args.Option("--sort", a->sort, "", "text export: the order of the points (default none)")
      .Choices({"x", "y", "none"});
  args.Flag("--combine", a->combine, "XML export: all series in one PLOT");
  args.Flag("--functions", a->functions, "XML export: the functions too");
  args.Flag("--areas", a->areas, "XML export: the areas too");
  args.Flag("--commentary", a->commentary, "XML export: the commentaries too");
  return [a](CommandIo& io) { return RunExport(*a, io); };
}

// What was read, kept and skipped, on the error stream (the output keeps its
// one summary line): the counts and the first skipped lines or rows.
void ReportSkipped(CommandIo& io, const std::string& in, const ImportReport& report) {
  io.err << in << ": " << DescribeReport(report) << "\n";
  constexpr std::size_t kShown = 10;
  for (std::size_t i = 0; i < report.examples.size() && i < kShown; ++i)
    io.err << "  " << DescribeSkipped(report.examples[i], report.rows) << "\n";
  if (report.Skipped() > static_cast<long long>(kShown)) io.err << "  ...\n";
}

// A "%4.4g" field of the wizard read back, as the wizard does with its texts.
double FieldValue(double v) { return AsciiToDouble(FormatG(v)); }

struct ImportArgs {
  std::string in, out;
  std::optional<int> x, y, z, firstLine, colour;
  std::optional<double> multiplyX, multiplyY, aspect, radius;
  std::optional<std::vector<double>> range;
  std::optional<std::string> into, title, format, delimiter;
  bool recalcScales = false;
};

int RunImport(const ImportArgs& a, CommandIo& io) {
  const std::string& in = a.in;
  // CSV files (by their extension, or asked for) are read as delimited
  // tables; other files by the text rules. --first-line counts rows then.
  const bool csv = a.format ? *a.format == "csv" : IsCsvFileName(in);
  std::optional<char> delimiter;
  if (const auto& d = a.delimiter) {
    if (*d == "tab" || *d == "\t")
      delimiter = '\t';
    else if (*d == "," || *d == ";" || *d == "|")
      delimiter = (*d)[0];
    else
      return io.Refuse("--delimiter must be , ; tab or |");
    if (!csv) return io.Refuse("--delimiter needs --format csv");
  }
  ProgressLine progress(io);
  progress.Step("reading " + in);

  // The first look, as the wizard's first page has it: the first 100 lines
  // (rows of a table).
  const ReadLinesResult first = csv ? ReadLinesResult{} : ReadTextLines(in, 100);
  std::string text;  // a table's whole text, unless it is read in pieces
  bool csvInPieces = false;
  CsvDialect dialect;
  LineAnalysis analysis;
  if (csv) {
    // A long table whose first megabyte is plain (no quote, no comment) is
    // first looked at there, and later read from the file in pieces: its
    // text is never held whole. The look is the one the whole text gives:
    // the dialect from the first 64 KB, the first 100 rows, all in whole
    // lines before the cut.
    // The dialect from the first 64 KB, the first 100 rows.
    const auto lookAt = [&](std::string_view look) {
      dialect = DetectCsvDialect(look.substr(0, 1 << 16));
      if (delimiter) dialect.delimiter = *delimiter;
      return PreviewCsv(look, dialect, 100);
    };
    std::string error;
    bool whole = false;
    const std::string start = ReadFileStart(in, 1 << 20, whole, error);
    std::string_view look = WithoutByteOrderMark(start);
    look = look.substr(0, look.rfind('\n') + 1);
    if (error.empty() && !whole && look.size() >= (1 << 16) && IsPlainCsv(look)) {
      const CsvPreview preview = lookAt(look);
      csvInPieces = preview.rows.size() == 100;
      if (csvInPieces) analysis = AnalyseCsvRows(preview.rows, dialect.decimalComma);
    }
    if (!csvInPieces) {
      text = ReadWholeFile(in, error);
      if (!error.empty()) {
        io.err << in << ": " << error << "\n";
        return kExitUsage;
      }
      const CsvPreview preview = lookAt(text);  // sets the dialect first
      analysis = AnalyseCsvRows(preview.rows, dialect.decimalComma);
    }
  } else {
    if (!first.error.empty()) {
      io.err << in << ": " << first.error << "\n";
      return kExitUsage;
    }
    if (first.lines.empty()) {
      io.err << in << ": " << kMsgNoDataRead << "\n";
      return kExitFailed;
    }
    analysis = AnalyseLines(first.lines);
  }

  ColumnChoice choice;
  choice.firstDataLine = a.firstLine.value_or(analysis.firstDataLine);
  choice.xColumn = a.x.value_or(choice.xColumn);
  choice.yColumn = a.y.value_or(choice.yColumn);
  choice.zColumn = a.z.value_or(choice.zColumn);
  const double kx = ClampMultiplier(a.multiplyX.value_or(1.0));
  const double ky = ClampMultiplier(a.multiplyY.value_or(1.0));
  const auto& range = a.range;
  const double aspect = a.aspect.value_or(1.0);
  const double radius = a.radius.value_or(10.0);
  const auto& colour = a.colour;

  // Every line, however many; what is left out is accounted for.
  std::string readError;
  ImportReport report;
  WorkCounter reading;
  progress.Step("reading " + in, &reading);
  const auto counted = [&reading](long long lines, long long estimated) {
    reading.Report(lines, estimated);
    return true;
  };
  // The points' coordinates alone: their records are made only as the
  // document is written, so that a million points take 24 MB, not 100.
  std::vector<XyzValue> read;
  if (csvInPieces) {
    bool plain = true;
    read = CollectPlainCsvFromFile<XyzValue>(in, dialect, choice, plain, readError, &report, counted);
    if (!plain) {
      // A quote or a comment further on: the table is read from its whole text.
      report = ImportReport{};
      text = ReadWholeFile(in, readError);
      if (readError.empty()) read = CollectCsvPoints<XyzValue>(text, dialect, choice, &report);
    }
  } else if (csv) {
    read = CollectCsvPoints<XyzValue>(text, dialect, choice, &report);
    std::string().swap(text);
  } else if (first.complete) {
    for (const DotValue& p : CollectPoints(first.lines, choice, &report)) read.push_back({p.x, p.y, p.z});
  } else {
    read = CollectPointsFromFile<XyzValue>(in, choice, readError, &report, counted);
  }
  if (!readError.empty()) {
    io.err << in << ": " << readError << "\n";
    return kExitUsage;
  }
  ReportSkipped(io, in, report);
  if (read.empty()) {
    io.err << in << ": " << kMsgNoDataRead << "\n";
    return kExitFailed;
  }
  progress.Step("filtering the points");
  std::optional<ValueRange> filter;
  if (range) filter = ValueRange{(*range)[0], (*range)[1], (*range)[2], (*range)[3]};
  // The range of what was read, before the list is filtered in place (only
  // the scales' recalculation without a range filter asks for it).
  ValueRange readRange{};
  if (a.recalcScales && !filter) readRange = *RangeOf(read);
  const std::size_t readCount = read.size();
  std::vector<XyzValue> kept = FilterAndScale(std::move(read), filter, kx, ky);
  const std::size_t keptCount = kept.size();
  if (kept.empty()) {
    io.err << in << ": " << kMsgNoDataRead << "\n";
    return kExitFailed;
  }

  CMainDoc doc;
  if (const auto& into = a.into) {
    progress.Step("reading " + *into);
    const FileResult opened = doc.Open(*into);
    if (!opened.ok) {
      io.err << opened.message << "\n";
      return kExitUsage;
    }
  }
  ImportSeriesSettings settings;
  settings.title = a.title.value_or(std::filesystem::absolute(in).string());
  if (colour) settings.colourCommand = ColourCommandOfIndex(*colour);
  settings.radius = static_cast<int>(radius);
  settings.aspect = AsciiToDouble(StrFormat("%g", aspect));
  const DocumentData& data = doc.Data();
  if (a.recalcScales) {
    // The range of the points read (or the range filter), through the
    // fields' "%4.4g" texts, before the multipliers, as the wizard takes it.
    const ValueRange r = filter ? *filter : readRange;
    settings.axes = {FieldValue(r.xMin), FieldValue(r.xMax), FieldValue(r.yMin),
                     FieldValue(r.yMax)};
  } else {
    settings.axes = {FieldValue(data.axisX.scale.b),
                     FieldValue(data.axisX.scale.ToValue(data.axisX.Length())),
                     FieldValue(data.axisY.scale.b),
                     FieldValue(data.axisY.scale.ToValue(data.axisY.Length()))};
  }
  progress.Step("creating the series");
  const ImportOutcome outcome = CreateStreamedImportSeries(doc, settings);
  if (!outcome.series) {
    io.err << "no series could be created\n";
    return kExitFailed;
  }
  if (outcome.scalesChanged) doc.ChangedWithOutlines();
  progress.Step("writing " + a.out);
  const FileResult saved = doc.Save(a.out, StreamedPoints{outcome.series, kept});
  if (!saved.ok) {
    io.err << saved.message << "\n";
    return kExitUsage;
  }
  progress.Finish();
  io.out << "read " << readCount << " kept " << keptCount << "\n";
  return kExitDone;
}

CommandWork DeclareImport(Arguments& args) {
  auto a = std::make_shared<ImportArgs>();
  args.Describe(
      "Text files are read as the add-points wizard reads them: fields split at spaces, tabs, "
      "commas, semicolons and bars, the data starting at the first line that looks like numbers. "
      "CSV files (by their ending, or with --format csv) are read as the tables a spreadsheet "
      "shows: the delimiter and a decimal comma are found, quoted and empty fields kept, columns "
      "and --first-line count by position in the table. It prints how many points were read and "
      "kept; what was read, kept and skipped, with the first skipped lines and why, goes to "
      "standard error.");
  args.Positional("IN.(txt|csv)", a->in, "the text or CSV file of points")
      .Files("*.@(txt|csv|dat|TXT|CSV|DAT)");
  args.Positional("OUT.tmr", a->out, "the document to write").Files("*.tmr");
  args.Option("--x", a->x, "COL", "the column of X (default 1)").Minimum(1);
  args.Option("--y", a->y, "COL", "the column of Y (default 2)").Minimum(1);
  args.Option("--z", a->z, "COL", "the column of Z (default 3)").Minimum(1);
  args.Option("--first-line", a->firstLine, "N", "the first line of data (default: found)")
      .Minimum(0);
  args.Option("--multiply-x", a->multiplyX, "K", "multiply X by K (default 1)");
  args.Option("--multiply-y", a->multiplyY, "K", "multiply Y by K (default 1)");
  args.Option("--range", a->range, "XMIN XMAX YMIN YMAX",
              "keep only the points inside, bounds included, before multiplying");
  args.Flag("--recalc-scales", a->recalcScales, "fit the axes to the points read");
  args.Option("--into", a->into, "DOC.tmr", "add the series to this document instead of a new one")
      .Files("*.tmr");
  args.Option("--title", a->title, "TEXT", "the series' name (default: the file's path)");
  args.Option("--color", a->colour, "N", "the series' colour index").Range(0, kColourCount - 1);
  args.Option("--radius", a->radius, "R", "the point size, 0.1 mm (default 10)").Range(0, 100);
  args.Option("--aspect", a->aspect, "A", "the points' aspect ratio (default 1)");
  args.Option("--format", a->format, "", "how IN is read (default: csv for .csv files, else text)")
      .Choices({"text", "csv"});
  args.Option("--delimiter", a->delimiter, "DELIMITER",
              "with --format csv: the field delimiter, one of , ; tab | (default: found)")
      .Suggest({",", ";", "tab", "|"});
  return [a](CommandIo& io) { return RunImport(*a, io); };
}

const CommandRegistration kExport{
    {"export", "Write the points of a document as text or XML.", DeclareExport}};
const CommandRegistration kImport{
    {"import", "Read points from a text file into a new series.", DeclareImport}};

}  // namespace
}  // namespace tracemont::cli
