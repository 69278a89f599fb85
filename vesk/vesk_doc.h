// CVeskDoc: the container document, a page of 800 x 1050 logical units
// (0.01 inch) holding embedded and linked objects (CRectItem), read from and
// written to .vsk files (vsk_file.h).
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "vesk/rect_item.h"

namespace vesk {

// "Document was not saved? Save changes?" (517): asked before a save when
// the document has blank items.
inline constexpr char kMsgBlankItems[] = "Document was not saved? Save changes?";

struct SaveResult {
  bool ok = false;
  QString message;  // for the user when not ok
};

class CVeskDoc : public QObject {
  Q_OBJECT

 public:
  // Page size, logical units.
  static constexpr int kPageWidth = 800;
  static constexpr int kPageHeight = 1050;

  explicit CVeskDoc(QObject* parent = nullptr);
  ~CVeskDoc() override;

  const std::vector<std::unique_ptr<CRectItem>>& Items() const { return items_; }
  // Takes the item (its servers' changes mark the document modified).
  CRectItem& Add(std::unique_ptr<CRectItem> item);
  // Removes and deletes the item; its server is released.
  void Remove(CRectItem* item);
  void RemoveAll();
  // The topmost item under a page point (logical units, y down), or null.
  CRectItem* ItemAt(QPoint page) const;
  // Whether `item` is one of the document's.
  bool Holds(const CRectItem* item) const;

  bool IsModified() const { return modified_; }
  void SetModified(bool modified);
  const QString& Path() const { return path_; }

  // Empties the document (a new one).
  void New();
  // Reads a .vsk file. On failure the document is as it was and the result
  // says why.
  SaveResult Open(const QString& path);
  // Takes the latest data and pictures from running servers and writes the
  // file; with blank items it first asks `confirm` (kMsgBlankItems) and a
  // "No" cancels the save. The previous file survives a failed save.
  SaveResult Save(const QString& path, const std::function<bool(const QString&)>& confirm);

 signals:
  // The items or their pictures changed: repaint.
  void Changed();
  void ModifiedChanged(bool modified);
  // An item's server ended while in use.
  void ItemLost(CRectItem* item);

 private:
  void Wire(CRectItem& item);

  std::vector<std::unique_ptr<CRectItem>> items_;
  QString path_;
  bool modified_ = false;
};

}  // namespace vesk
