/*
 * Owns the document's items in a vector whose order is also their stacking, the last on top, and
 * turns each item's signals into document signals. Every change to the item list marks the
 * document modified and emits Changed. Opening and saving go through ReadVsk and WriteVsk and
 * reset the modified flag and the absolute path.
 */
#include "vesk/vesk_doc.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

namespace vesk {
namespace {

// Larger files are not containers this program wrote.
constexpr qint64 kLargestFile = qint64(1) << 31;

}  // namespace

CVeskDoc::CVeskDoc(QObject* parent) : QObject(parent) {}

CVeskDoc::~CVeskDoc() {
  // Items release their servers without telling a document that is going.
  for (auto& item : items_) item->disconnect(this);
}

// raw is captured for ItemLost; every path that deletes an item disconnects it first, so the
// lambda never runs for a deleted item.
void CVeskDoc::Wire(CRectItem& item) {
  CRectItem* raw = &item;
  connect(raw, &CRectItem::Updated, this, &CVeskDoc::Changed);
  connect(raw, &CRectItem::Modified, this, [this] { SetModified(true); });
  connect(raw, &CRectItem::ServerLost, this, [this, raw] { emit ItemLost(raw); });
}

CRectItem& CVeskDoc::Add(std::unique_ptr<CRectItem> item) {
  CRectItem& added = *items_.emplace_back(std::move(item));
  Wire(added);
  SetModified(true);
  emit Changed();
  return added;
}

void CVeskDoc::Remove(CRectItem* item) {
  const auto it =
      std::find_if(items_.begin(), items_.end(), [item](const auto& i) { return i.get() == item; });
  // A pointer the document does not hold is ignored, and the modified flag stays.
  if (it == items_.end()) return;
  (*it)->disconnect(this);
  items_.erase(it);
  SetModified(true);
  emit Changed();
}

void CVeskDoc::RemoveAll() {
  if (items_.empty()) return;
  for (auto& item : items_) item->disconnect(this);
  items_.clear();
  SetModified(true);
  emit Changed();
}

CRectItem* CVeskDoc::ItemAt(QPoint page) const {
  // Searched from the back, so where rectangles overlap the item added last wins.
  for (auto it = items_.rbegin(); it != items_.rend(); ++it)
    if ((*it)->PageRect().contains(page)) return it->get();
  return nullptr;
}

bool CVeskDoc::Holds(const CRectItem* item) const {
  return std::any_of(items_.begin(), items_.end(),
                     [item](const auto& i) { return i.get() == item; });
}

void CVeskDoc::SetModified(bool modified) {
  if (modified_ == modified) return;
  modified_ = modified;
  emit ModifiedChanged(modified);
}

// Unlike RemoveAll, this forgets the path, clears the modified flag and emits Changed even for an
// empty document.
void CVeskDoc::New() {
  for (auto& item : items_) item->disconnect(this);
  items_.clear();
  path_.clear();
  SetModified(false);
  emit Changed();
}

SaveResult CVeskDoc::Open(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return {false, QStringLiteral("%1: %2").arg(path, file.errorString())};
  // Checked before readAll, so a file over 2^31 bytes is never read into memory.
  if (file.size() > kLargestFile) return {false, QString::fromLatin1(kMsgUnexpectedFormat)};
  const VskReadResult read = ReadVsk(file.readAll());
  if (!read.ok) return {false, read.message};
  // Old items are dropped only after ReadVsk succeeded, so a failed open leaves the document
  // untouched.
  for (auto& item : items_) item->disconnect(this);
  items_.clear();
  for (const ItemRecord& record : read.items)
    Wire(*items_.emplace_back(std::make_unique<CRectItem>(record)));
  path_ = QFileInfo(path).absoluteFilePath();
  SetModified(false);
  emit Changed();
  return {true, {}};
}

SaveResult CVeskDoc::Save(const QString& path, const std::function<bool(const QString&)>& confirm) {
  // A server that does not answer leaves the item's last stored data in the record.
  for (const auto& item : items_)
    if (item->Running()) item->UpdateNow();
  const bool blank =
      std::any_of(items_.begin(), items_.end(), [](const auto& i) { return i->Blank(); });
  if (blank && !(confirm && confirm(QString::fromLatin1(kMsgBlankItems))))
    return {false, QString::fromLatin1(kMsgFailedToSave)};
  std::vector<ItemRecord> records;
  records.reserve(items_.size());
  for (const auto& item : items_) records.push_back(item->Record());
  // QSaveFile writes beside the target and replaces it only on commit.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    return {false, QStringLiteral("%1: %2").arg(path, file.errorString())};
  file.write(WriteVsk(records));
  if (!file.commit()) return {false, QStringLiteral("%1: %2").arg(path, file.errorString())};
  path_ = QFileInfo(path).absoluteFilePath();
  SetModified(false);
  return {true, {}};
}

}  // namespace vesk
