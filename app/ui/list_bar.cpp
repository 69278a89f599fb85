/*
 * The object list dock: four buttons choose series, areas, functions or commentaries, and a single
 * list placed under the pressed button shows the complete objects of that kind. Rows store only an
 * object id, and every use looks the object up again in the document, so a removed object yields
 * null and is skipped. A delegate paints each row with the object's own label drawing. Rebuild
 * keeps the selection across refills by id, and the context menu either emits commands or opens
 * the points editor. The bar is a document observer from construction until destruction.
 */
#include "app/ui/list_bar.h"

#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "app/command_table.h"
#include "app/ui/points_editor.h"
#include "model/main_doc.h"
#include "platform/qpainter_surface.h"
#include "widgets/help_system.h"

namespace tracemont {
namespace {

constexpr int kIdRole = Qt::UserRole + 1;
// Indexed by the value of Kind: button i shows Kind i.
const char* const kCaptions[4] = {"Points", "Areas", "Functions", "Comments"};

// Searches only the list of the given kind, so an id belonging to another kind gives null.
CPlot* FindObject(CMainDoc& doc, CListBar::Kind kind, std::uint32_t id) {
  switch (kind) {
    case CListBar::Kind::Series: return doc.FindById(doc.Series(), id);
    case CListBar::Kind::Areas: return doc.FindById(doc.Areas(), id);
    case CListBar::Kind::Functions: return doc.FindById(doc.Functions(), id);
    case CListBar::Kind::Commentaries: return doc.FindById(doc.Commentaries(), id);
  }
  return nullptr;
}

// Paints each entry with the object's own label drawing, in grey text.
class LabelDelegate : public QStyledItemDelegate {
 public:
  // The kind is held by reference to the bar's own field, so painting follows ShowKind without the
  // delegate being told.
  LabelDelegate(CMainDoc& doc, const CListBar::Kind& kind, QObject* parent)
      : QStyledItemDelegate(parent), doc_(doc), kind_(kind) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem plain = option;
    plain.text.clear();
    QStyledItemDelegate::paint(painter, plain, index);
    CPlot* object = FindObject(doc_, kind_, index.data(kIdRole).toUInt());
    if (!object) return;
    painter->save();
    const int ppi = std::max(1, painter->device()->logicalDpiX());
    const QRect r = option.rect;
    // Plot units of the row: its top-left corner at the device origin.
    const QPointF origin(-r.left() * 100.0 / ppi, r.top() * 100.0 / ppi);
    QPainterSurface surface(*painter, ppi, ppi, false, origin);
    surface.SetTextColour(option.state & QStyle::State_Selected ? Rgb(255, 255, 255) : Rgb(110, 110, 110));
    FontDescription font;
    font.face = "Sans Serif";
    font.weight = 400;
    // The font is two thirds of the row height, at least 8. A 22 px row at 96 ppi is 2200/96 = 22
    // units, so the font height is 14.
    font.height = std::max(8, r.height() * 100 / ppi * 2 / 3);
    surface.SetFont(font);
    const int w = r.width() * 100 / ppi;
    const int h = r.height() * 100 / ppi;
    // Plot y runs opposite to device y here (the origin takes +top), so the row's rectangle
    // reaches down to -h.
    object->DrawLabel(surface, Rect{0, 0, w, -h}, 0);
    painter->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    // Rows are at least 22 px high, which leaves room for the label drawing.
    s.setHeight(std::max(s.height(), 22));
    return s;
  }

 private:
  CMainDoc& doc_;
  const CListBar::Kind& kind_;
};

}  // namespace

CListBar::CListBar(CMainDoc& document, QWidget* parent)
    : QDockWidget(tr("Objects"), parent), document_(document) {
  setObjectName("ObjectsBar");
  auto* body = new QWidget(this);
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);
  list_ = new QListWidget(body);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setItemDelegate(new LabelDelegate(document_, kind_, list_));
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  list_->setMinimumWidth(200);
  for (int i = 0; i < 4; ++i) {
    buttons_[static_cast<std::size_t>(i)] = new QPushButton(tr(kCaptions[i]), body);
    connect(buttons_[static_cast<std::size_t>(i)], &QPushButton::clicked, this,
            [this, i] { ShowKind(static_cast<Kind>(i)); });
    // Help ids step by 10 per button: the Areas button gets kFirstListButton + 10.
    SetWhatsThis(*buttons_[static_cast<std::size_t>(i)],
                 help_window::kFirstListButton + 10 * static_cast<std::uint32_t>(i));
  }
  SetWhatsThis(*this, help_window::kObjectsBar);
  SetWhatsThis(*list_, help_window::kObjectsBar);
  connect(list_, &QListWidget::itemSelectionChanged, this, &CListBar::SelectionChanged);
  connect(list_, &QListWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QListWidgetItem* item = list_->itemAt(at);
    if (!item) return;
    // Right-clicking an unselected row makes it the only selection, so Remove acts on that row.
    // Right-clicking inside an existing selection keeps the whole selection.
    if (!item->isSelected()) {
      list_->clearSelection();
      item->setSelected(true);
    }
    QMenu menu(this);
    menu.addAction(tr("Remove"), this, [this] { emit CommandRequested(cmd::kRemoveSelectedObjects); });
    // Series combine their points; commentaries share the first one's look.
    if (kind_ == Kind::Series || kind_ == Kind::Commentaries) {
      QAction* combine = menu.addAction(tr("Combine"), this, [this] { emit CommandRequested(cmd::kCombinePoints); });
      // Combining needs at least two selected rows.
      combine->setEnabled(SelectedCount() > 1);
    }
    if (kind_ == Kind::Series && SelectedCount() == 1) {
      menu.addAction(tr("Editor..."), this, [this] { EditSelectedSeries(); });
    }
    menu.exec(list_->viewport()->mapToGlobal(at));
  });
  setWidget(body);
  document_.AddObserver(*this);
  ShowKind(Kind::Series);
}

CListBar::~CListBar() { document_.RemoveObserver(*this); }

void CListBar::EditSelectedSeries() {
  const std::vector<CPlot*> selected = SelectedObjects();
  if (selected.size() != 1) return;
  auto* series = dynamic_cast<CPlotDot*>(selected.front());
  if (!series) return;
  const DocumentData& data = document_.Data();
  // Each axis passes its start value and its value at the axis length.
  CPointsEditor editor(series, data.axisX.scale.b, data.axisX.scale.ToValue(data.axisX.Length()),
                       data.axisY.scale.b, data.axisY.scale.ToValue(data.axisY.Length()), this);
  // A checkpoint before each change keeps the edits undoable. The document is only told of the
  // change when the editor is accepted.
  editor.beforeChange = [this] { document_.Checkpoint(); };
  if (editor.exec() == QDialog::Accepted) document_.Changed();
}

void CListBar::ShowKind(Kind kind) {
  kind_ = kind;
  auto* layout = static_cast<QVBoxLayout*>(widget()->layout());
  // The layout items go (the buttons and the list stay, they are added again).
  while (layout->count() > 0) delete layout->takeAt(0);
  // The pressed button's list sits right under it; the later buttons follow.
  for (int i = 0; i < 4; ++i) {
    layout->addWidget(buttons_[static_cast<std::size_t>(i)]);
    // Stretch 1 gives the list all the spare height between the buttons.
    if (static_cast<Kind>(i) == kind) layout->addWidget(list_, 1);
  }
  Rebuild();
}

void CListBar::Rebuild() {
  QList<std::uint32_t> selected;
  // The selection is saved as ids because clear() destroys the items; each new item is reselected
  // when its id was saved.
  for (QListWidgetItem* item : list_->selectedItems()) selected << item->data(kIdRole).toUInt();
  list_->clear();
  const auto add = [&](const auto& objects) {
    for (const auto& object : objects) {
      // Incomplete objects get no row.
      if (!object->IsComplete()) continue;
      auto* item = new QListWidgetItem(list_);
      item->setData(kIdRole, object->id);
      item->setToolTip(QString::fromStdString(object->GetName()));
      item->setSelected(selected.contains(object->id));
    }
  };
  switch (kind_) {
    case Kind::Series: add(document_.Series()); break;
    case Kind::Areas: add(document_.Areas()); break;
    case Kind::Functions: add(document_.Functions()); break;
    case Kind::Commentaries: add(document_.Commentaries()); break;
  }
  list_->viewport()->update();
}

std::vector<CPlot*> CListBar::SelectedObjects() const {
  std::vector<CPlot*> objects;
  for (int row = 0; row < list_->count(); ++row) {
    QListWidgetItem* item = list_->item(row);
    if (!item->isSelected()) continue;
    // Rows whose object has gone are dropped, so the result can be shorter than SelectedCount.
    if (CPlot* object = FindObject(document_, kind_, item->data(kIdRole).toUInt())) objects.push_back(object);
  }
  return objects;
}

// This counts selected rows, including any whose object no longer exists.
int CListBar::SelectedCount() const { return static_cast<int>(list_->selectedItems().size()); }

}  // namespace tracemont
