#pragma once
// A read-only view of a long plain text. Only the rows on screen are laid
// out, so a file of tens of megabytes shows at once and scrolls freely (a
// QPlainTextEdit lays out every line before it shows the first). Lines
// longer than MaxRowChars continue on the next row, so a file without line
// breaks (a binary one) costs no more than any other; control characters
// show as their symbols. The text itself is kept exactly as given:
// positions, selections and copies refer to it.

#include <QAbstractScrollArea>
#include <QString>

#include <vector>

class QTextLayout;

class TextView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  static constexpr int MaxRowChars = 2000;

  explicit TextView(QWidget* parent = nullptr);
  ~TextView() override;

  void setPlainText(QString text);
  const QString& text() const { return text_; }
  void clear() { setPlainText(QString()); }

  int rowCount() const { return int(rows_.size()); }
  int firstVisibleRow() const;
  // The row holding character position pos (0 for an empty text).
  int rowOf(qsizetype pos) const;

  // Selects [start, start + length) and scrolls it into view.
  void setSelection(qsizetype start, qsizetype length);
  void clearSelection();
  void selectAll();
  qsizetype selectionStart() const;
  qsizetype selectionLength() const;
  QString selectedText() const;
  void copy() const;

 signals:
  void selectionChanged();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  struct Row {
    qsizetype start;
    int length;
  };
  void buildRows();
  void updateScrollBars();
  int lineHeight() const;
  int visibleRows() const;
  QString displayText(const Row& r) const;
  void layoutRow(QTextLayout& layout, const Row& r) const;
  qsizetype positionAt(const QPoint& viewportPos) const;
  void setSelectionEnds(qsizetype anchor, qsizetype cursor);
  void scrollToRow(int row);

  QString text_;
  std::vector<Row> rows_;
  int widestRow_ = 0;       // index of the row with the most characters
  int widthSeen_ = 0;       // widest row painted so far, in pixels
  qsizetype anchor_ = -1;   // selection: anchor_ .. cursor_, -1 when none
  qsizetype cursor_ = -1;
};
