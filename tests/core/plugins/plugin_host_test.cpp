// The host against real libraries in a folder laid out like the program's:
// Gradus, a library with only the two required exports, and a text file
// named like a library.
#include "approx/plugin_host.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "approx/approx.h"
#include "approx/functions.h"
#include "model/document_file.h"

namespace tracemont {
namespace {

namespace fs = std::filesystem;

// Builds, once per suite, a program folder in the temp directory. Its Appr subfolder mixes three
// loadable plug-ins, one lacking Prepare, a text file, a directory and a FIFO, all named *.so.
// Every test shares this folder, and the process id in its name keeps parallel runs apart.
class PluginHost : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    program = fs::temp_directory_path() / ("tm-plugin-host-" + std::to_string(::getpid()));
    fs::create_directories(program / "Appr");
    fs::copy_file(fs::path(TM_APPR_DIR) / "Gradus.so", program / "Appr" / "Gradus.so");
    fs::copy_file(fs::path(TM_TEST_PLUGIN_DIR) / "Partial.so", program / "Appr" / "Partial.so");
    fs::copy_file(fs::path(TM_TEST_PLUGIN_DIR) / "Liar.so", program / "Appr" / "Liar.so");
    fs::copy_file(fs::path(TM_TEST_PLUGIN_DIR) / "NoPrepare.so", program / "Appr" / "NoPrepare.so");
    std::ofstream(program / "Appr" / "Broken.so") << "not a library\n";
    // A directory named like a library, which the listing must pass over without reporting it.
    fs::create_directories(program / "Appr" / "folder.so");
    // A FIFO: loading it would wait for a writer for ever.
    ::mkfifo((program / "Appr" / "Pipe.so").c_str(), 0600);
    // Runs after the folder is filled and points the host at this program folder for every test in
    // the suite.
    InstallPluginHost(program.string());
  }
  static void TearDownTestSuite() { fs::remove_all(program); }

  // Fits six points v = 3i + 2i^2 through the host with method 80 and the named library, inside a
  // range box spanning u 1 to 6 and v 5 to 90. It returns the parameter block that FitFunction
  // wrote.
  static FuncParams Fit(const std::string& plugin, std::vector<double> settings) {
    std::vector<DotValue> points;
    for (int i = 1; i <= 6; ++i) points.emplace_back(i, 3.0 * i + 2.0 * i * i);
    CApprox approx;
    approx.pluginFile = plugin;
    approx.methodSettings = std::move(settings);
    FuncParams p{80, 0, 1};
    const std::vector<DotValue> range{DotValue(1, 5), DotValue(1, 90), DotValue(6, 90), DotValue(6, 5)};
    approx.FitFunction(points, p, range);
    return p;
  }
  static inline fs::path program;
};

TEST_F(PluginHost, ListsLoadableLibrariesWithBothRequiredExportsOnly) {
  const PluginListing listing = DiscoverPlugins();
  // Names come back in alphabetical order, and Partial's title is empty.
  EXPECT_EQ(listing.names, (std::vector<std::string>{"Gradus.so", "Liar.so", "Partial.so"}));
  // A title that claims 200 bytes after writing 4 gives those 4, no NUL.
  EXPECT_EQ(listing.titles,
            (std::vector<std::string>{" y = V0 + (x-U0)^M *(A0 + A1*x...+AN*x^N)", "liar", ""}));
  EXPECT_EQ(ResolvePlugin(listing, 0), "Gradus.so");
  // Index 3 is past the three listed names, so nothing resolves.
  EXPECT_FALSE(ResolvePlugin(listing, 3).has_value());
  // The others are named with the reason; the folder is passed over.
  ASSERT_EQ(listing.skipped.size(), 3u);
  EXPECT_EQ(listing.skipped[0].name, "Broken.so");
  EXPECT_NE(listing.skipped[0].reason.find("cannot be loaded"), std::string::npos);
  EXPECT_EQ(listing.skipped[1].name, "NoPrepare.so");
  EXPECT_EQ(listing.skipped[1].reason, "does not export Prepare");
  EXPECT_EQ(listing.skipped[2].name, "Pipe.so");
  EXPECT_EQ(listing.skipped[2].reason, "not a regular file");
  PluginParameters liar;
  // Selecting by file name reads the labels from the library's ParamInfo, here "K" for every
  // index.
  SelectPlugin("Liar.so", liar);
  EXPECT_EQ(liar.labels, (std::array<std::string, 4>{"K", "K", "K", "K"}));
}

TEST_F(PluginHost, SelectingALibraryResetsTheParametersToItsDefaults) {
  PluginParameters parameters;
  parameters.values = {7, 7, 7, 7};
  SelectPlugin("Gradus.so", parameters);
  EXPECT_EQ(parameters.labels, (std::array<std::string, 4>{"M", "N", "U0", "V0"}));
  EXPECT_EQ(parameters.values, (std::array<double, 4>{1, 4, 0, 0}));
  PluginParameters untouched;
  untouched.values = {7, 7, 7, 7};
  SelectPlugin("Partial.so", untouched);  // no ParamInfo: labels and values stay
  EXPECT_EQ(untouched.labels[0], "Param1");
  EXPECT_EQ(untouched.values[0], 7.0);
}

// Block layout: p[10] holds L, the name length plus one; the name follows; and the 18-slot record
// starts at 10 + L = 20.
TEST_F(PluginHost, FitsThroughGradusAndStoresItsFileNameBeforeTheRecord) {
  const FuncParams p = Fit("Gradus.so", {1, 1, 0, 0});
  ASSERT_EQ(MethodOf(p), 80);
  EXPECT_EQ(p[10], 10.0);  // "Gradus.so" is 9 bytes: L = 10
  // p[2] counts the name block and the record together: 10 + 18.
  EXPECT_EQ(p[2], 10.0 + 18.0);
  EXPECT_NEAR(p[10 + 10 + 9], 3.0, 1e-9);  // A0 of the record
  // 2 * (3 + 2 * 2) = 14, evaluated through the library's CalcInPoint.
  EXPECT_NEAR(EvalFunction(p, 2.0), 14.0, 1e-9);
  std::vector<std::string> rows;
  ASSERT_EQ(DescribeFunction(p, rows, 1), 2);
  EXPECT_EQ(rows[0], "f(U) = U * (   3+   2*U^1)");
}

TEST_F(PluginHost, ALibraryWithoutEvaluationFitsButEvaluatesToZero) {
  // Partial exports only the two required functions, so fitting works but evaluation has nothing
  // to call.
  const FuncParams p = Fit("Partial.so", {});
  ASSERT_EQ(MethodOf(p), 80);
  EXPECT_EQ(EvalFunction(p, 2.0), 0.0);
  std::vector<std::string> rows;
  DescribeFunction(p, rows, 1);
  EXPECT_EQ(rows[0], "test user");
}

TEST_F(PluginHost, ANameFromAnotherSystemFindsTheSameBaseNameAndAMissingOneGivesZero) {
  // Lookup ignores case and extension: "GRADUS.dll" reaches the same Gradus.so.
  FuncParams p = Fit("Gradus.so", {1, 1, 0, 0});
  // Rewrite the stored name as a document from another system would have it.
  const std::string dll = "GRADUS.dll";
  // The block starts with L = length + 1, then the name's bytes.
  FuncParams renamed(p.begin(), p.begin() + 10);
  PackText(dll, renamed);
  renamed[10] = static_cast<double>(dll.size() + 1);
  renamed.insert(renamed.end(), p.begin() + 20, p.end());
  // The stored name is one byte longer, so the block count grows from 28 to 29.
  renamed[2] = p[2] + 1;
  EXPECT_NEAR(EvalFunction(renamed, 2.0), 14.0, 1e-9);

  FuncParams missing(p.begin(), p.begin() + 10);
  PackText("Absent.so", missing);
  // "Absent.so" is 9 bytes, so L = 10 as for Gradus, but no such library exists in the folder.
  missing[10] = 10;
  missing.insert(missing.end(), p.begin() + 20, p.end());
  EXPECT_EQ(EvalFunction(missing, 2.0), 0.0);
  std::vector<std::string> rows;
  DescribeFunction(missing, rows, 1);
  EXPECT_EQ(rows[0], "test user");
  EXPECT_EQ(Fit("Broken.so", {}).front(), 0.0);  // constant fit
}

// Saves a fitted Gradus function, reopens the file and resamples it. Every point must match
// exactly, so the library has to be found again by its stored name.
TEST_F(PluginHost, ADocumentWithAGradusFunctionReopensWithTheSameCurve) {
  DocumentData doc;
  auto function = std::make_unique<CPlotFunc>(cmd::kRedPoints, 0);
  function->xScale = doc.axisX.scale;
  function->yScale = doc.axisY.scale;
  ASSERT_TRUE(function->SetParameters(Fit("Gradus.so", {1, 1, 0, 0})));
  ASSERT_TRUE(function->SetRange({DotValue(1, 5), DotValue(1, 90), DotValue(6, 90), DotValue(6, 5)}));
  const std::vector<DotValue> drawn = function->curve;
  ASSERT_GT(drawn.size(), 2u);
  doc.functions.push_back(std::move(function));

  const std::string path = (program / "gradus.tmr").string();
  ASSERT_TRUE(SaveDocumentFile(path, doc).ok);
  DocumentData reopened;
  ASSERT_TRUE(LoadDocumentFile(path, reopened).ok);
  ASSERT_EQ(reopened.functions.size(), 1u);
  CPlotFunc& again = *reopened.functions.front();
  again.Resample();
  ASSERT_EQ(again.curve.size(), drawn.size());
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    EXPECT_DOUBLE_EQ(again.curve[i].x, drawn[i].x);
    EXPECT_DOUBLE_EQ(again.curve[i].y, drawn[i].y);
  }
}

}  // namespace
}  // namespace tracemont
