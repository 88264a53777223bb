#pragma once
// The picture window's side of drawing: the "&Draw" menu and the Draw
// button's drop-down, drawing switched on and off (the bulb button), the
// text tool, and the mouse while drawing is on. The tools themselves are
// DrawingTool's; this part adds the window's cursors, check marks, status
// panel and dialogs.

#include <QObject>
#include <QPointF>
#include <QString>

class DrawingTool;
class QMouseEvent;
class TMDIChild1;

class PictureDrawing : public QObject {
  Q_OBJECT
 public:
  explicit PictureDrawing(TMDIChild1& window);

  DrawingTool* Tool = nullptr;
  bool DrawToggleBusy = false;

  // The drawing defaults of a new window (drawing off, the line, the
  // tools' start colours).
  void InitVariables();

  // The window's mouse handlers hand over to these while drawing is on.
  void MouseDown(QMouseEvent* e, const QPointF& viewPoint);
  void MouseMove(QMouseEvent* e, const QPointF& viewPoint);
  void MouseUp(QMouseEvent* e, const QPointF& viewPoint);

  // ---- commands
  void ChooseObject(int object);  // point, line, ellipse, rectangle, eraser
  void ChooseBrush(int shape);
  void SetEraserColor1Click();
  void SetObjecttoDrawPenColor1Click();
  void SetObjecttoDrawPenThickness1Click();
  void SetClosedObjectFillColor1Click();
  void FillClosedObjects1Click();
  void AutoFillCirclesandRectangles2Click();
  void SetObjecttoDrawBrushSize1Click();
  void SetPaintBrushColor1Click();
  // The on/off switch: Enable Draw, the bulb button, Process.
  void EnableDraw1Click();
  void DisableDraw1Click();
  void AddTexttoPicture1Click();

  // Whether "Enable Draw" carries its check mark.
  bool drawChecked() const { return drawChecked_; }

 private:
  void setDrawChecked(bool on);
  void checkTool(int object, int brushShape);
  bool viewHasPicture() const;

  TMDIChild1& w_;
  bool drawChecked_ = false;
  QString warnedText_;  // the text last refused in part: said once
};
