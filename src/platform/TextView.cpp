/*
 * Cuts a text into rows, each a start and a length in text_, and lays out only the rows that a
 * paint, a mouse position or a scroll needs, each time afresh in a short-lived QTextLayout. The
 * rows are built anew for each text, and positions, painting and hit tests all work from them. The
 * vertical scroll bar counts rows, the horizontal one pixels. Selection changes from the mouse,
 * Select All and setSelection() pass through setSelectionEnds(), which clamps them, repaints and
 * signals. Any change to text_ must be followed by buildRows(), or the rows point at the wrong
 * characters.
 */
#include "platform/TextView.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

// Pixels left free before the text; updateScrollBars() counts it twice, so the same room remains
// after the widest row.
constexpr int kMargin = 4;

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

}  // namespace

TextView::TextView(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Even without a text this makes one empty row and gives the scroll bars their ranges.
  buildRows();
}

TextView::~TextView() = default;

void TextView::setPlainText(QString text) {
  text_ = std::move(text);
  anchor_ = cursor_ = -1;
  // Reset before buildRows(): updateScrollBars() takes it as a minimum, so the old text's width
  // would otherwise keep the horizontal range too wide.
  widthSeen_ = 0;
  buildRows();
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
  viewport()->update();
  emit selectionChanged();
}

// Line breaks belong to no row: "ab", CR LF, "cd" gives the rows {0, 2} and {4, 2}, and positions
// 2 and 3 lie between them.
void TextView::buildRows() {
  rows_.clear();
  widestRow_ = 0;
  const QChar* d = text_.constData();
  const qsizetype n = text_.size();
  // Most texts have lines of a few dozen characters.
  rows_.reserve(size_t(n / 40 + 1));
  // A line of 4500 characters becomes rows of 2000, 2000 and 500; one of exactly 2000 stays whole.
  auto addRow = [this, d](qsizetype start, qsizetype end) {
    while (end - start > MaxRowChars) {
      qsizetype cut = start + MaxRowChars;
      if (d[cut - 1].isHighSurrogate()) --cut;  // never between the halves of a character
      rows_.push_back({start, int(cut - start)});
      start = cut;
    }
    rows_.push_back({start, int(end - start)});
    // The row is already in the list here, so index 0 is valid even for the first one.
    if (rows_.back().length > rows_[size_t(widestRow_)].length) widestRow_ = int(rows_.size() - 1);
  };
  qsizetype start = 0;
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = d[i].unicode();
    if (c != u'\n' && c != u'\r') continue;
    addRow(start, i);
    if (c == u'\r' && i + 1 < n && d[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  // A final line break does not start another row, as in an editor it
  // would; an empty text still has its one empty row.
  if (start < n || rows_.empty()) addRow(start, n);
  updateScrollBars();
}

// At least 1, because visibleRows() and positionAt() divide by it.
int TextView::lineHeight() const { return qMax(1, fontMetrics().lineSpacing()); }

// Whole rows only: 100 pixels at 16 a row give 6. The strip left over is painted by the extra row
// in paintEvent().
int TextView::visibleRows() const { return qMax(1, viewport()->height() / lineHeight()); }

int TextView::firstVisibleRow() const { return verticalScrollBar()->value(); }

void TextView::updateScrollBars() {
  const int page = visibleRows();
  // The value is the index of the top row: 100 rows with 30 visible give 0 to 70, so the last page
  // ends with the last row.
  verticalScrollBar()->setRange(0, qMax(0, rowCount() - page));
  verticalScrollBar()->setPageStep(page);
  verticalScrollBar()->setSingleStep(1);
  // The row with the most characters need not be the widest in pixels (narrow letters, tabs), so
  // the widest row painted so far counts too.
  int width = widthSeen_;
  if (!rows_.empty()) {
    QTextLayout layout;
    layoutRow(layout, rows_[size_t(widestRow_)]);
    width = qMax(width, int(std::ceil(layout.lineAt(0).naturalTextWidth())));
  }
  width += 2 * kMargin;
  horizontalScrollBar()->setRange(0, qMax(0, width - viewport()->width()));
  horizontalScrollBar()->setPageStep(viewport()->width());
  horizontalScrollBar()->setSingleStep(fontMetrics().averageCharWidth() * 4);
}

// Each replacement is one character for one. Columns in the layout therefore equal offsets in the
// row, which painting, positionAt() and setSelection() rely on.
QString TextView::displayText(const Row& r) const {
  QString s = text_.mid(r.start, r.length);
  for (QChar& c : s) {
    const char16_t u = c.unicode();
    if (u < 0x20 && u != u'\t')
      c = QChar(char16_t(0x2400 + u));  // the control character's symbol
    else if (u == 0x7F)
      c = QChar(char16_t(0x2421));
    else if (u >= 0x80 && u < 0xA0)
      c = QChar(QChar::ReplacementCharacter);
  }
  return s;
}

// Puts the row on a single unwrapped line, which is why callers read lineAt(0) alone.
void TextView::layoutRow(QTextLayout& layout, const Row& r) const {
  layout.setText(displayText(r));
  layout.setFont(font());
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  option.setTabStopDistance(8 * fontMetrics().horizontalAdvance(QLatin1Char(' ')));
  layout.setTextOption(option);
  layout.setCacheEnabled(true);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  if (line.isValid()) line.setLineWidth(1e6);
  layout.endLayout();
}

// Finds the first row that starts after pos and steps back one, so a position on a line break
// gives the row that ends there.
int TextView::rowOf(qsizetype pos) const {
  if (rows_.empty()) return 0;
  const auto it = std::upper_bound(rows_.begin(), rows_.end(), pos,
                                   [](qsizetype p, const Row& r) { return p < r.start; });
  return int(std::max<ptrdiff_t>(0, (it - rows_.begin()) - 1));
}

void TextView::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  p.setPen(palette().color(QPalette::Text));
  const int h = lineHeight();
  const int first = firstVisibleRow();
  const int last = qMin(rowCount(), first + visibleRows() + 1);
  const qsizetype selStart = selectionStart();
  const qsizetype selEnd = selStart + selectionLength();
  const int x = kMargin - horizontalScrollBar()->value();
  int widest = widthSeen_;
  for (int i = first; i < last; ++i) {
    const Row& r = rows_[size_t(i)];
    QTextLayout layout;
    layoutRow(layout, r);
    QList<QTextLayout::FormatRange> selections;
    // The part of the selection within this row, then made relative to it: 5 to 12 over a row {8,
    // 10} gives start 0, length 4.
    const qsizetype from = qMax(selStart, r.start);
    const qsizetype to = qMin(selEnd, r.start + r.length);
    if (selStart >= 0 && from < to) {
      QTextLayout::FormatRange f;
      f.start = int(from - r.start);
      f.length = int(to - from);
      f.format.setBackground(palette().brush(QPalette::Highlight));
      f.format.setForeground(palette().brush(QPalette::HighlightedText));
      selections << f;
    }
    layout.draw(&p, QPointF(x, (i - first) * h), selections);
    widest = qMax(widest, int(std::ceil(layout.lineAt(0).naturalTextWidth())));
  }
  if (widest > widthSeen_) {
    // A row wider than the widest by count: let the bar reach it.
    widthSeen_ = widest;
    // Queued until the paint is over, since a new range can show the scroll bar and so resize the
    // viewport being painted.
    QMetaObject::invokeMethod(this, [this] { updateScrollBars(); }, Qt::QueuedConnection);
  }
}

void TextView::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  updateScrollBars();
}

void TextView::changeEvent(QEvent* e) {
  QAbstractScrollArea::changeEvent(e);
  if (e->type() == QEvent::FontChange) {
    // Pixels measured in the old font say nothing about the new one.
    widthSeen_ = 0;
    updateScrollBars();
    viewport()->update();
  }
}

// A point below the last row counts as on it. The column can be added to r.start because
// displayText() keeps the length.
qsizetype TextView::positionAt(const QPoint& pos) const {
  if (rows_.empty()) return 0;
  const int row = qBound(0, firstVisibleRow() + pos.y() / lineHeight(), rowCount() - 1);
  const Row& r = rows_[size_t(row)];
  QTextLayout layout;
  layoutRow(layout, r);
  const int x = pos.x() - kMargin + horizontalScrollBar()->value();
  return r.start + layout.lineAt(0).xToCursor(x);
}

// The anchor stays put and may lie after the cursor, as in a backward drag. Equal ends select
// nothing, but still leave an anchor to extend from.
void TextView::setSelectionEnds(qsizetype anchor, qsizetype cursor) {
  anchor_ = qBound<qsizetype>(0, anchor, text_.size());
  cursor_ = qBound<qsizetype>(0, cursor, text_.size());
  viewport()->update();
  emit selectionChanged();
}

void TextView::scrollToRow(int row) {
  const int first = firstVisibleRow();
  const int page = visibleRows();
  // A row already in view moves nothing. Otherwise it lands a third of a page down: row 500 with
  // 30 visible sets 490, and the scroll bar clamps values near the ends.
  if (row < first || row >= first + page) verticalScrollBar()->setValue(row - page / 3);
}

void TextView::setSelection(qsizetype start, qsizetype length) {
  setSelectionEnds(start, start + length);
  if (rows_.empty()) return;
  const int row = rowOf(start);
  scrollToRow(row);
  // Horizontally: the start of the selection in view.
  const Row& r = rows_[size_t(row)];
  QTextLayout layout;
  layoutRow(layout, r);
  // The start may lie on a line break or outside the text, so the column is held within the row.
  const int x = int(layout.lineAt(0).cursorToX(int(qBound<qsizetype>(0, start - r.start, qsizetype(r.length)))));
  QScrollBar* hb = horizontalScrollBar();
  // A start within the last 16 pixels counts as out of view, so some of the selection shows beside
  // it.
  if (x < hb->value() || x > hb->value() + viewport()->width() - 4 * kMargin)
    hb->setValue(qMax(0, x - viewport()->width() / 3));
  viewport()->update();
}

void TextView::clearSelection() {
  if (anchor_ < 0) return;
  anchor_ = cursor_ = -1;
  viewport()->update();
  emit selectionChanged();
}

void TextView::selectAll() { setSelectionEnds(0, text_.size()); }

// A plain click leaves both ends equal, which counts as no selection here, as in
// selectionLength().
qsizetype TextView::selectionStart() const {
  if (anchor_ < 0 || anchor_ == cursor_) return -1;
  return qMin(anchor_, cursor_);
}

qsizetype TextView::selectionLength() const {
  if (anchor_ < 0 || anchor_ == cursor_) return 0;
  return qAbs(cursor_ - anchor_);
}

QString TextView::selectedText() const {
  const qsizetype start = selectionStart();
  return start < 0 ? QString() : text_.mid(start, selectionLength());
}

void TextView::copy() const {
  const QString s = selectedText();
  // With nothing selected the clipboard keeps what it had.
  if (!s.isEmpty()) QApplication::clipboard()->setText(s);
}

// There is no caret to move: the keys only scroll, and the selection stays. End without Ctrl does
// nothing, yet is still accepted.
void TextView::keyPressEvent(QKeyEvent* e) {
  if (e->matches(QKeySequence::Copy)) return copy();
  if (e->matches(QKeySequence::SelectAll)) return selectAll();
  QScrollBar* v = verticalScrollBar();
  QScrollBar* h = horizontalScrollBar();
  switch (e->key()) {
    case Qt::Key_Up: v->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case Qt::Key_Down: v->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    case Qt::Key_PageUp: v->triggerAction(QAbstractSlider::SliderPageStepSub); break;
    case Qt::Key_PageDown: v->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
    case Qt::Key_Left: h->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case Qt::Key_Right: h->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    case Qt::Key_Home:
      if (e->modifiers() & Qt::ControlModifier) v->setValue(0);
      h->setValue(0);
      break;
    case Qt::Key_End:
      if (e->modifiers() & Qt::ControlModifier) v->setValue(v->maximum());
      break;
    default: QAbstractScrollArea::keyPressEvent(e); return;
  }
  e->accept();
}

void TextView::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(e);
  const qsizetype pos = positionAt(e->position().toPoint());
  // Shift extends from the anchor of the last press; a plain press starts a new, empty selection
  // for a drag to stretch.
  if ((e->modifiers() & Qt::ShiftModifier) && anchor_ >= 0)
    setSelectionEnds(anchor_, pos);
  else
    setSelectionEnds(pos, pos);
}

void TextView::mouseMoveEvent(QMouseEvent* e) {
  if (!(e->buttons() & Qt::LeftButton) || anchor_ < 0) return;
  const QPoint p = e->position().toPoint();
  // Dragging past the top or bottom edge scrolls on.
  if (p.y() < 0) verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
  if (p.y() > viewport()->height()) verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  // Taken after the scrolling, so the selection reaches the row that has just come into view.
  setSelectionEnds(anchor_, positionAt(p));
}

// Grows both ways from the click through text_, not the row, so a word cut at a row's end is taken
// whole. Between two non-word characters nothing is selected.
void TextView::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  qsizetype a = positionAt(e->position().toPoint());
  qsizetype b = a;
  while (a > 0 && isWordChar(text_.at(a - 1))) --a;
  while (b < text_.size() && isWordChar(text_.at(b))) ++b;
  setSelectionEnds(a, b);
}

void TextView::contextMenuEvent(QContextMenuEvent* e) {
  QMenu menu(this);
  QAction* copyAction = menu.addAction(tr("Copy"));
  copyAction->setEnabled(selectionLength() > 0);
  connect(copyAction, &QAction::triggered, this, [this] { copy(); });
  connect(menu.addAction(tr("Select All")), &QAction::triggered, this, [this] { selectAll(); });
  menu.exec(e->globalPos());
}
