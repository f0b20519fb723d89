#include "app/picture_view.h"

#include <QAccessibleWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <algorithm>

#include "app/qt_image.h"
#include "image/scale.h"
#include "sound/sound.h"
#include "sound/tone.h"
#include "viewer/face_finding.h"

namespace {

// The box the picture is drawn in.
constexpr int kShownWidth = 320, kShownHeight = 240;

QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The picture as a QImage no larger than the box: scaled down by area average when it is
// larger, as it is otherwise (the drawing enlarges it).
QImage ShownImage(const Image* picture) {
  if (picture == nullptr || picture->pixel_count() == 0) return {};
  const PictureSize size = FitInside(picture->width, picture->height, kShownWidth, kShownHeight);
  ImagePtr scaled;
  const Image* shown = picture;
  if (size != PictureSize{picture->width, picture->height}) {
    scaled = ScaleImage(*picture, size);
    if (!scaled) return {};
    shown = scaled.get();
  }
  return ToQImage(*shown);
}

// A cell of the picture, to a screen reader. It has no object of its own: the control answers
// for it.
class PictureCell : public QAccessibleInterface {
 public:
  PictureCell(PictureView* view, int index) : view_(view), index_(index) {}

  bool isValid() const override {
    return view_ && index_ < view_->explorer().columns() * view_->explorer().rows();
  }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override {
    return view_ ? QAccessible::queryAccessibleInterface(view_) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name && isValid() ? view_->CellName(index_) : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!isValid()) return {};
    const QRect local = view_->CellRect(index_);
    return QRect(view_->mapToGlobal(local.topLeft()), local.size());
  }
  QAccessible::Role role() const override { return QAccessible::Cell; }
  QAccessible::State state() const override {
    QAccessible::State state;
    if (!isValid()) return state;
    state.focusable = true;
    state.focused = view_->hasFocus() && view_->FocusedCell() == index_;
    return state;
  }

  int index() const { return index_; }

 private:
  QPointer<PictureView> view_;
  int index_;
};

// The picture, to a screen reader: a table whose children are its cells.
class PictureTable : public QAccessibleWidget {
 public:
  explicit PictureTable(PictureView* view) : QAccessibleWidget(view, QAccessible::Table) {}

  int childCount() const override {
    return view()->explorer().columns() * view()->explorer().rows();
  }
  QAccessibleInterface* child(int index) const override {
    return index >= 0 && index < childCount() ? view()->Cell(index) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    const auto* cell = dynamic_cast<const PictureCell*>(child);
    return cell != nullptr && cell->isValid() ? cell->index() : -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    const int index = view()->CellAt(view()->mapFromGlobal(QPoint(x, y)));
    return index >= 0 ? view()->Cell(index) : nullptr;
  }
  QAccessibleInterface* focusChild() const override {
    if (!view()->hasFocus() || view()->explorer().empty()) return nullptr;
    return view()->Cell(view()->FocusedCell());
  }

 private:
  PictureView* view() const { return static_cast<PictureView*>(object()); }
};

}  // namespace

QAccessibleInterface* PictureViewAccessible(PictureView* view) {
  return new PictureTable(view);
}

PictureView::PictureView(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(tr("Picture"));
  setAccessibleDescription(tr("No picture"));
}

PictureView::~PictureView() {
  ForgetCells();
}

void PictureView::SetPicture(const Image* picture) {
  explorer_.SetPicture(picture);
  ForgetCells();
  shown_ = ShownImage(picture);
  setAccessibleDescription(picture == nullptr ? tr("No picture") : QString());
  update();
}

QString PictureView::CellName(int index) const {
  const int columns = explorer_.columns();
  if (columns == 0) return {};
  if (index == prefixed_cell_ && !whole_.empty()) return FromUtf8(whole_);
  const std::string text = explorer_.CellText(index % columns, index / columns);
  return FromUtf8(index == prefixed_cell_ ? prefix_ + text : text);
}

int PictureView::FocusedCell() const {
  return explorer_.row() * explorer_.columns() + explorer_.column();
}

QAccessibleInterface* PictureView::Cell(int index) {
  const auto found = cells_.find(index);
  if (found != cells_.end()) return QAccessible::accessibleInterface(found->second);
  auto* cell = new PictureCell(this, index);
  cells_[index] = QAccessible::registerAccessibleInterface(cell);
  return cell;
}

void PictureView::ForgetCells() {
  for (const auto& [index, id] : cells_) QAccessible::deleteAccessibleInterface(id);
  cells_.clear();
  prefixed_cell_ = -1;
  prefix_.clear();
  whole_.clear();
}

void PictureView::ForgetCell(int index) {
  const auto found = cells_.find(index);
  if (found == cells_.end()) return;
  QAccessible::deleteAccessibleInterface(found->second);
  cells_.erase(found);
}

QRect PictureView::PictureRect() const {
  if (shown_.isNull()) return {};
  // The picture's own shape, as large as fits the box.
  const int64_t w = shown_.width(), h = shown_.height();
  int width = kShownWidth, height = kShownHeight;
  if (w * kShownHeight >= h * kShownWidth) {
    height = int(std::max<int64_t>(1, (2 * h * kShownWidth + w) / (2 * w)));
  } else {
    width = int(std::max<int64_t>(1, (2 * w * kShownHeight + h) / (2 * h)));
  }
  return QRect((this->width() - width) / 2, (this->height() - height) / 2, width, height);
}

QRect PictureView::CellRect(int index) const {
  const QRect area = PictureRect();
  const int columns = explorer_.columns(), rows = explorer_.rows();
  if (area.isNull() || columns == 0 || rows == 0) return {};
  const int column = index % columns, row = index / columns;
  const int left = area.left() + column * area.width() / columns;
  const int right = area.left() + (column + 1) * area.width() / columns;
  const int top = area.top() + row * area.height() / rows;
  const int bottom = area.top() + (row + 1) * area.height() / rows;
  return QRect(left, top, std::max(1, right - left), std::max(1, bottom - top));
}

int PictureView::CellAt(QPoint point) const {
  const QRect area = PictureRect();
  if (area.isNull() || explorer_.empty() || !area.contains(point)) return -1;
  // The cell whose rectangle (CellRect) holds the point.
  const int64_t columns = explorer_.columns(), rows = explorer_.rows();
  int64_t column = (int64_t(point.x() - area.left()) * columns + columns - 1) / area.width();
  int64_t row = (int64_t(point.y() - area.top()) * rows + rows - 1) / area.height();
  while (column > 0 && area.left() + column * area.width() / columns > point.x()) --column;
  while (row > 0 && area.top() + row * area.height() / rows > point.y()) --row;
  return int(row * columns + column);
}

void PictureView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (shown_.isNull()) return;
  const QRect area = PictureRect();
  painter.drawImage(area, shown_);
  if (explorer_.empty()) return;
  // The cursor's cell, outlined so that it shows on light and dark alike.
  const QRect cell = CellRect(FocusedCell()).adjusted(0, 0, -1, -1);
  painter.setPen(QPen(Qt::black, 3));
  painter.drawRect(cell);
  painter.setPen(QPen(hasFocus() ? Qt::yellow : Qt::white, 1));
  painter.drawRect(cell);
}

void PictureView::keyPressEvent(QKeyEvent* event) {
  const bool control = event->modifiers() & Qt::ControlModifier;
  const auto move = [&](CursorMove how) {
    if (explorer_.empty()) return;  // nothing to move over
    if (explorer_.Move(how)) {
      Tell("");
    } else {
      TellStill("Edge");
    }
  };
  switch (event->key()) {
    case Qt::Key_Left:
      return move(CursorMove::kLeft);
    case Qt::Key_Right:
      return move(CursorMove::kRight);
    case Qt::Key_Up:
      return move(CursorMove::kUp);
    case Qt::Key_Down:
      return move(CursorMove::kDown);
    case Qt::Key_Home:
      return move(control ? CursorMove::kFirstCell : CursorMove::kRowStart);
    case Qt::Key_End:
      return move(control ? CursorMove::kLastCell : CursorMove::kRowEnd);
    case Qt::Key_PageUp:
      return move(CursorMove::kPageUp);
    case Qt::Key_PageDown:
      return move(CursorMove::kPageDown);
    case Qt::Key_Plus:
    case Qt::Key_Equal:
    case Qt::Key_Minus: {
      if (explorer_.empty()) return;
      const bool finer = event->key() != Qt::Key_Minus;
      const bool changed = explorer_.Zoom(finer);
      ForgetCells();  // a new grid: new cells to the screen reader
      std::string prefix = explorer_.GridText() + ", ";
      if (!changed) prefix = (finer ? "Finest grid, " : "Coarsest grid, ") + prefix;
      return Tell(prefix);
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (!explorer_.empty()) emit PlayFromCursor();
      return;
    case Qt::Key_T: {
      if (explorer_.empty() || (event->modifiers() & ~Qt::ShiftModifier)) break;
      const bool next = !(event->modifiers() & Qt::ShiftModifier);
      if (explorer_.has_lines()) return ToLine(next);
      emit TextWanted();
      return;
    }
    case Qt::Key_F: {
      if (explorer_.empty() || (event->modifiers() & ~Qt::ShiftModifier)) break;
      if (explorer_.has_faces()) return ToFace(!(event->modifiers() & Qt::ShiftModifier));
      emit FacesWanted();
      return;
    }
    default:
      QWidget::keyPressEvent(event);
  }
}

void PictureView::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  update();
  // Arriving by the keyboard, a click or Explore says where the cursor is. Coming back from a
  // menu or another window says nothing more: what a command there said is left to be heard.
  const Qt::FocusReason reason = event->reason();
  if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason &&
      reason != Qt::MouseFocusReason && reason != Qt::ShortcutFocusReason) {
    return;
  }
  // Qt tells the screen reader of the control's own focus after this returns; the cell's focus
  // must come after that, or the control's would be heard last.
  QTimer::singleShot(0, this, [this] {
    if (hasFocus()) Arrive();
  });
}

void PictureView::mousePressEvent(QMouseEvent* event) {
  const int columns = explorer_.columns();
  const int clicked = CellAt(event->position().toPoint());
  if (!hasFocus()) {
    if (clicked >= 0) explorer_.MoveTo(clicked % columns, clicked / columns);
    setFocus(Qt::MouseFocusReason);  // arriving says where
    return;
  }
  if (clicked >= 0 && explorer_.MoveTo(clicked % columns, clicked / columns)) Tell("");
}

void PictureView::SetText(std::vector<TextLine> lines) {
  explorer_.SetText(std::move(lines));
  ForgetCells();  // the cells' names change
}

void PictureView::ToLine(bool next) {
  if (!explorer_.ToLine(next)) return TellStill("No more text.");
  Tell("", explorer_.LineText());
}

void PictureView::SetFaces(std::vector<FaceBox> faces) {
  explorer_.SetFaces(std::move(faces));
  ForgetCells();  // the cells' names change
}

void PictureView::ToFace(bool next) {
  if (!explorer_.ToFace(next)) return TellStill(kNoMoreFacesText);
  Tell("", explorer_.FaceText());
}

void PictureView::Arrive() {
  // Without a picture the screen reader reads the control's own name and description.
  if (explorer_.empty()) return;
  if (!whole_.empty()) ForgetCell(prefixed_cell_);
  whole_.clear();
  prefixed_cell_ = FocusedCell();
  prefix_ = "Picture, " + explorer_.GridText() + ", ";
  emit Show(CellName(prefixed_cell_));
  QAccessibleEvent focus(this, QAccessible::Focus);
  focus.setChild(prefixed_cell_);
  QAccessible::updateAccessibility(&focus);
}

void PictureView::TellStill(const std::string& name) {
  // The cursor's cell, made afresh and named so until the next move, is a new focus to the
  // screen reader, which says only its name.
  const int cell = FocusedCell();
  ForgetCell(cell);
  prefixed_cell_ = cell;
  prefix_.clear();
  whole_ = name;
  emit Show(FromUtf8(name));
  if (!hasFocus()) return;
  QAccessibleEvent focus(this, QAccessible::Focus);
  focus.setChild(cell);
  QAccessible::updateAccessibility(&focus);
}

void PictureView::Tell(const std::string& prefix, const std::string& whole) {
  const int cell = FocusedCell();
  if (!whole_.empty()) ForgetCell(prefixed_cell_);  // named so no longer
  // A cell named after a line is a new one, even where the cursor already was.
  if (!whole.empty()) ForgetCell(cell);
  prefixed_cell_ = cell;
  prefix_ = prefix;
  whole_ = whole;
  SoundTone(ToneFrequency(explorer_.CellColour(explorer_.column(), explorer_.row())));
  emit Show(CellName(cell));
  update();
  if (!hasFocus()) return;
  QAccessibleEvent focus(this, QAccessible::Focus);
  focus.setChild(cell);
  QAccessible::updateAccessibility(&focus);
}
