// Writes documents that once hung or misled the programs, for the
// end-to-end checks that every program opens them with a message or within
// a bounded wait:
//   ticks.tmr    an axis with 2^31 - 1 tick lines and a title mode of 9
//   bessel.tmr   a family of 1000 curves, each 277 Bessel functions of order 99999
//   page.tmr     an 8 km page whose lines are kilometres wide
//   picture.tmr  a shown background picture whose file is FOLDER/fifo.bmp
//   bomb.tmr     ten such families in a few kilobytes (refused when read)
// Usage: make-hostile-documents FOLDER
#include <cstdio>
#include <string>

#include "formula/formula_function.h"
#include "model/document_data.h"
#include "model/document_file.h"

using namespace tracemont;

namespace {

bool Save(const std::string& path, const DocumentData& doc) {
  const FileResult saved = SaveDocumentFile(path, doc, SaveSync::FileSystem);
  if (!saved.ok) std::fprintf(stderr, "%s\n", saved.message.c_str());
  return saved.ok;
}

void AddFamily(DocumentData& doc, const std::string& yText) {
  FormulaCurve family;
  family.yText = yText;
  family.uMax = 1;
  family.useV = true;
  family.vMax = 999;
  family.vStep = 1;
  auto f = std::make_unique<CPlotFunc>(cmd::kRedPoints, 0);
  f->xScale = doc.axisX.scale;
  f->yScale = doc.axisY.scale;
  f->params = BuildFormulaParams(family);  // not sampled here: that is the point
  f->rangeCorners = {DotValue(0, 0), DotValue(0, 1), DotValue(1, 1), DotValue(1, 0)};
  for (const DotValue& corner : f->rangeCorners) f->AddValue(corner);
  f->FinishEdit();
  doc.functions.push_back(std::move(f));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-hostile-documents FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  bool ok = true;
  {
    DocumentData doc;
    doc.axisX.tickLines = 0x7FFFFFFF;
    doc.axisY.tickLines = 0x7FFFFFFF;
    doc.axisX.titleMode = 9;
    ok = Save(folder + "/ticks.tmr", doc) && ok;
  }
  {
    DocumentData doc;
    std::string y = "besseljn(99999,u)";
    for (int i = 1; i < 277; ++i) y += "+besseljn(99999,u)";
    AddFamily(doc, y);
    ok = Save(folder + "/bessel.tmr", doc) && ok;
  }
  {
    DocumentData doc;
    doc.pageWidth = 80'000'000;
    doc.pageHeight = 80'000'000;
    for (CLinePara& line : doc.visu.lines) line.width = 0x7FFFFFFF;
    doc.axisX.arrow = doc.axisY.arrow = 1;
    ok = Save(folder + "/page.tmr", doc) && ok;
  }
  {
    DocumentData doc;
    doc.editor.pictureShown = 1;
    doc.editor.pictureFile = folder + "/fifo.bmp";
    ok = Save(folder + "/picture.tmr", doc) && ok;
  }
  {
    DocumentData doc;
    for (int i = 0; i < 10; ++i) AddFamily(doc, "u*v");
    ok = Save(folder + "/bomb.tmr", doc) && ok;
  }
  return ok ? 0 : 1;
}
