/*
 * Turns the picture window's mouse and menu events into calls on its DrawingTool and keeps
 * cursors, check marks and buttons in step with it. A command sets the tool, a colour or a size in
 * Tool; while drawing is on, MouseDown, MouseMove and MouseUp convert view points to picture
 * points and pass them on as press, move and release. The on/off state is held twice, in
 * drawChecked_ and in the window's DrawEnabled, and the two must agree, since the switch flips
 * from drawChecked_. AddDrawingCommands makes the rows whose object names the class later looks up
 * to set the marks.
 */
#include "picture/Drawing.h"

#include "core/ColorScheme.h"
#include "core/Globals.h"
#include "core/WindowRegistry.h"
#include "picture/PictureWindow.h"
#include "picture/CommandTable.h"
#include "picture/DrawingTool.h"
#include "picture/PictureView.h"
#include "picture/ToolDialogs.h"
#include "platform/Notices.h"
#include "platform/Paths.h"
#include "platform/StyledWidgets.h"

#include <QAction>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace {

using drawing::Object;

// The tool items: the drop-down's (which carries the shortcut) and its
// twin in the "&Draw" menu's "Set Object to Draw".
struct ToolItem {
  // popup and menu are object names, which checkTool looks up. The strings are literals, so the
  // menu rows can keep the bare pointers.
  const char* popup;
  const char* menu;
  const char* caption;
  const char* shortcut;
  int object;
  int brush;  // -1: not a brush
};
// The paint brush rows share one object and differ in the brush shape. A row with -1 runs
// ChooseObject, the others run ChooseBrush.
constexpr ToolItem kToolItems[] = {
    {"SetObjecttoPoint1", "SetObjecttoPoint2", "Set Object to Point", "", drawing::Point, -1},
    {"SetObjecttoLine2", "SetObjecttoLine1", "Set Object to Line", "Ctrl+Shift+F1", drawing::Line, -1},
    {"MenuItem3", "SetObjecttoEllipse1", "Set Object to Ellipse", "Ctrl+Shift+F2", drawing::Ellipse, -1},
    {"SetObjecttoRectangle2", "SetObjecttoRectangle1", "Set Object to Rectangle", "Ctrl+Shift+F3",
     drawing::Rectangle, -1},
    {"SetCirclePaintBrush1", "SetCirclePaintBrush2", "Set Circle Paint Brush", "", drawing::PaintBrush,
     drawing::Circle},
    {"SetRectanglarPaintBrush1", "SetRectanglarPaintBrush2", "Set Rectanglar Paint Brush", "", drawing::PaintBrush,
     drawing::Square},
    {"SetSprayPaintBrush1", "SetSprayPaintBrush2", "Set Spray Paint Brush", "", drawing::PaintBrush, drawing::Spray},
    {"SetEraser1", "SetEraser2", "Set Eraser", "", drawing::Eraser, -1},
};

// The drawing cursors, told apart by their number.
enum CursorNumber { Eraser = 1781, NoPicture = 1784, Shapes = 1785, Spray = 1797, Fill = 1799 };

// The cross and the forbidden sign are Qt's own; the rest are painted on a clear 24 by 24 pixmap
// whose hot spot (6, 6) is where the two lines cross.
QCursor drawingCursor(int number) {
  if (number == Shapes) return Qt::CrossCursor;
  if (number == NoPicture) return Qt::ForbiddenCursor;
  QPixmap pix(24, 24);
  pix.fill(Qt::transparent);
  QPainter p(&pix);
  p.setRenderHint(QPainter::Antialiasing);
  const QPen outline(Qt::white, 3), line(Qt::black, 1);
  // A cross hair at the hot spot, then the tool's mark beside it.
  for (const QPen& pen : {outline, line}) {
    // The wide white pass comes first and the thin black one on top, so the black cross has a
    // white edge and shows on dark and light pictures alike.
    p.setPen(pen);
    p.drawLine(QPointF(0, 6), QPointF(12, 6));
    p.drawLine(QPointF(6, 0), QPointF(6, 12));
  }
  if (number == Eraser) {
    p.setPen(line);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(11.5, 11.5, 10, 8));
  } else if (number == Spray) {
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (const QPointF d : {QPointF(14, 13), QPointF(19, 12), QPointF(16, 17), QPointF(21, 18), QPointF(13, 20),
                            QPointF(18, 22)})
      p.drawEllipse(d, 1.2, 1.2);
  } else if (number == Fill) {
    p.setPen(line);
    p.setBrush(QColor(255, 220, 0));
    p.drawPolygon(QPolygonF({QPointF(12, 15), QPointF(17, 10), QPointF(22, 15), QPointF(17, 20)}));
  }
  // The painter must let go of the pixmap before the cursor is made from it.
  p.end();
  return QCursor(pix, 6, 6);
}

// Gives an empty icon when the bitmap cannot be loaded, so a button is then left without a
// picture.
QIcon bulbIcon(bool on) {
  QPixmap file(paths::join(AppGlobals.ProgramFolder,
                           on ? QStringLiteral("\\Bmps\\BulbOn.Bmp") : QStringLiteral("\\Bmps\\BulbOff.Bmp")));
  if (file.isNull()) return {};
  // The bottom-left pixel's colour is see-through, as on every button picture.
  const QImage image = file.toImage();
  file.setMask(file.createMaskFromColor(image.pixelColor(0, image.height() - 1)));
  return QIcon(file);
}

// Holds no value when no colour was chosen; the callers then keep the colour they have.
std::optional<QColor> chooseColour(TMDIChild1& w, TColor current) {
  return notices::service().colour(&w, SchemeColor(current));
}

// Makes a menu handler of a PictureDrawing method. The window's Drawing is looked up when the
// command runs, not when the row is made, so one static table can serve several windows.
template <void (PictureDrawing::*M)()>
picturecommands::Handler call() {
  static_assert(M != nullptr, "a command needs a handler");
  return [](TMDIChild1& w) { (w.Drawing->*M)(); };
}

}  // namespace

// ---------------------------------------------------------------- the window's drawing

PictureDrawing::PictureDrawing(TMDIChild1& window) : QObject(&window), w_(window) {
  // The window must have its Document and Image1 by now, as both are used here. Tool is a child of
  // this object and is deleted with it.
  Tool = new DrawingTool(window.Document, this);
  connect(Tool, &DrawingTool::sketchChanged, w_.Image1, &PictureView::setSketch);
}

// Resets the tool first, then sets the window's marks to the same defaults: DrawObject starts as
// Line, so the line items are checked, and AutoFillClosed starts false, so both auto fill items
// are cleared. A change to the tool's defaults needs the same change here. Buttons and items that
// are not found by name are skipped.
void PictureDrawing::InitVariables() {
  Tool->InitVariables();
  w_.DrawEnabled = false;
  DrawToggleBusy = false;
  setDrawChecked(false);
  if (GlowButton* b = w_.Button(QStringLiteral("TDrwOnOffBtn"))) {
    b->setCheckable(true);
    b->setChecked(false);
    b->setText(QStringLiteral("Draw Off"));
    b->setIcon(bulbIcon(false));
  }
  if (GlowButton* b = w_.Button(QStringLiteral("TDrawBtn"))) b->setIcon(bulbIcon(false));
  checkTool(drawing::Line, -1);
  for (const char* name : {"AutoFillCirclesandRectangles1", "AutoFillCirclesandRectangles2"})
    if (QAction* a = w_.Action(QString::fromLatin1(name))) a->setChecked(false);
}

bool PictureDrawing::viewHasPicture() const { return !w_.Document->isNull(); }

// Records the state and shows it on the menu items: Enable Draw follows it in both menus,
// DisableDraw1 shows the opposite. DrawEnabled and the bulb button are left to the callers.
void PictureDrawing::setDrawChecked(bool on) {
  drawChecked_ = on;
  for (const char* name : {"EnableDraw1", "MenuItem9"})
    if (QAction* a = w_.Action(QString::fromLatin1(name))) a->setChecked(on);
  if (QAction* a = w_.Action(QStringLiteral("DisableDraw1"))) a->setChecked(!on);
}

void PictureDrawing::checkTool(int object, int brushShape) {
  for (const ToolItem& item : kToolItems) {
    // Other objects match by number alone; the brush rows need the shape as well. So
    // checkTool(PaintBrush, Spray) marks the two spray items and clears the items of the other
    // rows, circle and square brush included.
    const bool chosen = item.object == object && (item.brush < 0 || item.brush == brushShape);
    for (const char* name : {item.popup, item.menu})
      if (QAction* a = w_.Action(QString::fromLatin1(name))) a->setChecked(chosen);
  }
}

// ---------------------------------------------------------------- the mouse

void PictureDrawing::MouseDown(QMouseEvent* e, const QPointF& viewPoint) {
  if (e->button() == Qt::RightButton) {
    // The right button switches drawing off.
    w_.DrawEnabled = false;
    // The switch flips drawChecked_ and does not look at DrawEnabled. It turns drawing off here
    // because drawChecked_ is true while drawing is on.
    EnableDraw1Click();
    return;
  }
  if (e->button() != Qt::LeftButton) return;
  Tool->press(w_.Image1->viewToPicture(viewPoint));
}

void PictureDrawing::MouseMove(QMouseEvent* e, const QPointF& viewPoint) {
  // The panel shows the view's point cut to whole numbers, not the picture's pixel, and is written
  // on moves without a button too.
  if (windows::Host* h = windows::host())
    h->setStatusPanel(3, QStringLiteral("Mouse X = %1, Mouse Y = %2").arg(int(viewPoint.x())).arg(int(viewPoint.y())),
                      250);
  // A drag draws only after a press that the tool took itself; a button pressed elsewhere and
  // dragged in here does nothing.
  if (w_.MousePressed && (e->buttons() & Qt::LeftButton) && Tool->pressed())
    Tool->move(w_.Image1->viewToPicture(viewPoint));
}

void PictureDrawing::MouseUp(QMouseEvent* e, const QPointF& viewPoint) {
  if (e->button() != Qt::LeftButton) return;
  // Read before the release, which clears FillClosedArmed.
  const bool filled = Tool->FillClosedArmed;
  // Both must say text: AddTexttoPicture1Click sets ToolKind before its dialog but DrawObject only
  // after the dialog was accepted.
  const bool text = Tool->ToolKind == QLatin1String("Text") && Tool->DrawObject == drawing::Text;
  // The text is placed at 100 %, where the view's points are the picture's.
  if (text) w_.Image1->setZoom(100);
  const drawing::TextLines lines = Tool->release(w_.Image1->viewToPicture(viewPoint));
  if (filled) w_.Image1->viewport()->setCursor(drawingCursor(Spray));
  if (text) w_.Image1->setZoom(100);
  // warnedText_ holds the last text reported, so placing the same long text again is silent, while
  // a changed one is reported anew.
  if (lines.capped && warnedText_ != AppGlobals.AddTextString) {
    warnedText_ = AppGlobals.AddTextString;
    notices::notice(QStringLiteral("The text has %1 lines; only the first %2 are drawn.")
                        .arg(lines.total)
                        .arg(drawing::kMaxTextLines),
                    &w_);
  }
}

// ---------------------------------------------------------------- commands

void PictureDrawing::ChooseObject(int object) {
  // With -1 no brush row can match, so the marks of the brushes go off.
  checkTool(object, -1);
  Tool->ToolKind = QStringLiteral("Object");
  Tool->DrawObject = object;
  // Two different names meet here: drawing::Eraser is the tool, the plain Eraser is the cursor's
  // number.
  w_.Image1->viewport()->setCursor(drawingCursor(object == drawing::Eraser ? Eraser : Shapes));
}

void PictureDrawing::ChooseBrush(int shape) {
  checkTool(drawing::PaintBrush, shape);
  Tool->ToolKind = QStringLiteral("Object");
  Tool->DrawObject = drawing::PaintBrush;
  // The stamp is built from BrushShape at the next press, so a choice made here does not alter a
  // stamp that exists already.
  Tool->BrushShape = shape;
  if (shape == drawing::Spray)
    w_.Image1->viewport()->setCursor(drawingCursor(Spray));
  else if (viewHasPicture())
    w_.Image1->viewport()->setCursor(drawingCursor(Shapes));
}

void PictureDrawing::SetEraserColor1Click() {
  if (const auto c = chooseColour(w_, Tool->EraserColor)) Tool->EraserColor = fromQColor(*c);
}

void PictureDrawing::SetObjecttoDrawPenColor1Click() {
  if (const auto c = chooseColour(w_, Tool->PenColor)) Tool->PenColor = fromQColor(*c);
}

void PictureDrawing::SetClosedObjectFillColor1Click() {
  if (const auto c = chooseColour(w_, Tool->FillColor)) Tool->FillColor = fromQColor(*c);
}

void PictureDrawing::SetPaintBrushColor1Click() {
  if (const auto c = chooseColour(w_, Tool->PaintBrushColor)) Tool->PaintBrushColor = fromQColor(*c);
}

void PictureDrawing::SetObjecttoDrawPenThickness1Click() {
  if (!NewValue1) return;
  // The thickness travels through AppGlobals in both directions. It is loaded before the dialog
  // runs and read back however the dialog ended, so a dialog that leaves the value alone leaves
  // the pen as it was. The brush size below works the same way, with its own mode letter.
  AppGlobals.NewValueMode = QStringLiteral("P");
  AppGlobals.DrawThickness = Tool->PenThickness;
  NewValue1->exec();
  Tool->PenThickness = AppGlobals.DrawThickness;
}

void PictureDrawing::SetObjecttoDrawBrushSize1Click() {
  if (!NewValue1) return;
  AppGlobals.DrawBrushSize = Tool->BrushSize;
  AppGlobals.NewValueMode = QStringLiteral("B");
  NewValue1->exec();
  // The stamp is made again at the next press of the brush.
  Tool->BrushSize = AppGlobals.DrawBrushSize;
}

// Arms a single fill: the next press fills the area under it instead of using the chosen tool, and
// the release disarms it. Pan mode and the selection are dropped on the way. Without a picture
// nothing is armed and the window takes the forbidden cursor.
void PictureDrawing::FillClosedObjects1Click() {
  if (!viewHasPicture()) {
    w_.setCursor(drawingCursor(NoPicture));
    return;
  }
  w_.Image1->viewport()->setCursor(drawingCursor(Fill));
  w_.Image1->setPanMode(false);
  if (QAction* a = w_.Action(QStringLiteral("PanWindow1"))) a->setChecked(false);
  w_.Document->clearSelection();
  Tool->FillClosedArmed = true;
}

// The tool's flag is what counts, and both items are written from it: a click flips the mark of
// the clicked item only, and its twin in the other menu would stay behind.
void PictureDrawing::AutoFillCirclesandRectangles2Click() {
  Tool->AutoFillClosed = !Tool->AutoFillClosed;
  for (const char* name : {"AutoFillCirclesandRectangles1", "AutoFillCirclesandRectangles2"})
    if (QAction* a = w_.Action(QString::fromLatin1(name))) a->setChecked(Tool->AutoFillClosed);
}

// Flips drawing on or off, starting from drawChecked_. Setting the check marks makes Qt emit
// toggled signals; DrawToggleBusy stops a handler that leads back here from flipping the state a
// second time. The tool and ToolKind stay as they are, so a text waiting to be placed survives
// this switch.
void PictureDrawing::EnableDraw1Click() {
  if (DrawToggleBusy) return;
  DrawToggleBusy = true;
  const bool on = !drawChecked_;
  if (GlowButton* b = w_.Button(QStringLiteral("TDrwOnOffBtn"))) {
    b->setChecked(on);
    b->setIcon(bulbIcon(on));
    b->setText(on ? QStringLiteral("Draw On") : QStringLiteral("Draw Off"));
  }
  setDrawChecked(on);
  w_.DrawEnabled = on;
  DrawToggleBusy = false;
}

// Not a toggle: calling it with drawing already off leaves it off. Unlike the switch above it also
// puts ToolKind back to "Object", so a text waiting to be placed is given up.
void PictureDrawing::DisableDraw1Click() {
  if (DrawToggleBusy) return;
  DrawToggleBusy = true;
  if (GlowButton* b = w_.Button(QStringLiteral("TDrawBtn"))) b->setIcon(bulbIcon(false));
  setDrawChecked(false);
  if (GlowButton* b = w_.Button(QStringLiteral("TDrwOnOffBtn"))) {
    b->setChecked(false);
    b->setIcon(bulbIcon(false));
    b->setText(QStringLiteral("Draw Off"));
  }
  Tool->ToolKind = QStringLiteral("Object");
  w_.DrawEnabled = false;
  DrawToggleBusy = false;
}

// Asks for the text, then leaves the tool ready to place it: the drawing itself happens in
// DrawingTool::release, which reads the text and its style from AppGlobals at that moment.
void PictureDrawing::AddTexttoPicture1Click() {
  Tool->ToolKind = QStringLiteral("Text");
  w_.DrawEnabled = true;
  if (AddText1) AddText1->exec();
  if (!AddText1 || AppGlobals.Cancelled) {
    // The flag is global; left set, it could be taken for the cancel of a later dialog.
    AppGlobals.Cancelled = false;
    w_.DrawEnabled = false;
    w_.Image1->setCentered(true);
    // The switch flips, so the mark is first set to the opposite of what is wanted. True here ends
    // with drawing off, false further down ends with it on, whatever the state was before; buttons
    // and DrawEnabled follow in the same call.
    setDrawChecked(true);
    EnableDraw1Click();
    return;
  }
  Tool->DrawObject = drawing::Text;
  // The text goes where the mouse is released, on the picture at its top left.
  w_.Image1->setCentered(false);
  setDrawChecked(false);
  EnableDraw1Click();
}

// ---------------------------------------------------------------- the rows

namespace picturecommands {

void AddDrawingCommands(Table& t) {
  // The handlers stay in the static table after this function has returned, so they hold their
  // number by value. chooser captures by reference, which is enough because it is used only in
  // here.
  const auto object = [](int o) { return Handler([o](TMDIChild1& w) { w.Drawing->ChooseObject(o); }); };
  const auto brush = [](int s) { return Handler([s](TMDIChild1& w) { w.Drawing->ChooseBrush(s); }); };
  const auto chooser = [&](const ToolItem& item) {
    return item.brush < 0 ? object(item.object) : brush(item.brush);
  };

  // The Draw button's drop-down.
  for (const ToolItem& item : kToolItems)
    t.menu({"PopupMenu6", item.popup, item.caption, item.shortcut, chooser(item), true});
  t.menu({"PopupMenu6", "SetEraserColor1", "Set Eraser Color", "", call<&PictureDrawing::SetEraserColor1Click>()});
  t.menu({"PopupMenu6", "-", "", "", {}});
  t.menu({"PopupMenu6", "SetObjecttoDrawPenColor1", "Set Object to Draw Pen Color", "",
          call<&PictureDrawing::SetObjecttoDrawPenColor1Click>()});
  t.menu({"PopupMenu6", "SetObjecttoDrawPenThickness1", "Set Object to Draw Pen Thickness", "",
          call<&PictureDrawing::SetObjecttoDrawPenThickness1Click>()});
  t.menu({"PopupMenu6", "SetClosedObjectFillColor1", "Set Closed Object Fill Color", "",
          call<&PictureDrawing::SetClosedObjectFillColor1Click>()});
  t.menu({"PopupMenu6", "FillClosedObjects1", "Fill Closed Objects", "",
          call<&PictureDrawing::FillClosedObjects1Click>()});
  t.menu({"PopupMenu6", "AutoFillCirclesandRectangles2", "Auto Fill Circles and Rectangles", "",
          call<&PictureDrawing::AutoFillCirclesandRectangles2Click>(), true});
  t.menu({"PopupMenu6", "SetObjecttoDrawBrushSize1", "Set Object to Draw Brush Size", "",
          call<&PictureDrawing::SetObjecttoDrawBrushSize1Click>()});
  t.menu({"PopupMenu6", "SetPaintBrushColor1", "Set Paint Brush Color", "",
          call<&PictureDrawing::SetPaintBrushColor1Click>()});
  t.menu({"PopupMenu6", "-", "", "", {}});
  t.menu({"PopupMenu6", "MenuItem9", "Enable Draw", "", call<&PictureDrawing::EnableDraw1Click>(), true});
  // Not checkable, unlike its twin DisableDraw1, which is why setDrawChecked sets only that one.
  t.menu({"PopupMenu6", "MenuItem10", "Disable Draw", "", call<&PictureDrawing::DisableDraw1Click>()});
  t.menu({"PopupMenu6", "MenuItem12", "Add Text to Picture", "", call<&PictureDrawing::AddTexttoPicture1Click>()});

  // The window's "&Draw" menu: the same tools, which work there too.
  for (const ToolItem& item : kToolItems)
    t.menu({"&Draw/Set Object to Draw", item.menu, item.caption, "", chooser(item), true});
  t.menu({"&Draw/Set Object to Draw", "SetEraserColor2", "Set Eraser Color", "",
          call<&PictureDrawing::SetEraserColor1Click>()});
  // For the tools the drop-down rows carry the shortcuts; from here on the "&Draw" rows do. Keep
  // each key on one of the twins: Qt treats a key shared by two active actions as ambiguous and
  // runs neither.
  t.menu({"&Draw", "SetObjecttoDrawPenColor2", "Set Object to Draw Pen Color", "Ctrl+Shift+F4",
          call<&PictureDrawing::SetObjecttoDrawPenColor1Click>()});
  t.menu({"&Draw", "SetObjecttoDrawPenThickness2", "Set Object to Draw Pen Thickness", "Ctrl+Shift+F5",
          call<&PictureDrawing::SetObjecttoDrawPenThickness1Click>()});
  t.menu({"&Draw", "SetClosedObjectFillColor2", "Set Closed Object Fill Color", "",
          call<&PictureDrawing::SetClosedObjectFillColor1Click>()});
  t.menu({"&Draw", "FillClosedObjects2", "Fill Closed Objects", "", call<&PictureDrawing::FillClosedObjects1Click>()});
  t.menu({"&Draw", "AutoFillCirclesandRectangles1", "Auto Fill Circles and Rectangles", "",
          call<&PictureDrawing::AutoFillCirclesandRectangles2Click>(), true});
  t.menu({"&Draw", "SetObjecttoDrawBrushSize2", "Set Object to Draw Brush Size", "",
          call<&PictureDrawing::SetObjecttoDrawBrushSize1Click>()});
  t.menu({"&Draw", "SetPaintBrushColor2", "Set Paint Brush Color", "",
          call<&PictureDrawing::SetPaintBrushColor1Click>()});
  t.menu({"&Draw", "-", "", "", {}});
  t.menu({"&Draw", "EnableDraw1", "Enable Draw", "Ctrl+Shift+F6", call<&PictureDrawing::EnableDraw1Click>(), true});
  t.menu({"&Draw", "DisableDraw1", "Disable Draw", "Ctrl+Shift+F7", call<&PictureDrawing::DisableDraw1Click>(), true});
  t.menu({"&Draw", "-", "", "", {}});
  t.menu({"&Draw", "AddTexttoPicture1", "Add Text to Picture", "Ctrl+Shift+F8",
          call<&PictureDrawing::AddTexttoPicture1Click>()});

  // Buttons name their menu item by its object name, so renaming a row means changing it here too.
  // TDrawBtn has neither item nor handler and only opens its drop-down.
  t.button({Bar::Top, "TTextBtn", "Text", "Add Text to the Picture", "AddTexttoPicture1"});
  t.button({Bar::Top, "TDrawBtn", "Draw", "Drawing Tools and Colors", nullptr, {}, "PopupMenu6"});
  t.button({Bar::Top, "TDrwOnOffBtn", "Draw Off", "Switch Drawing on the Picture On or Off", "EnableDraw1"});
  t.button({Bar::Top, "TProcBtn", "Process", "Switch Drawing on the Picture On or Off", "EnableDraw1"});
}

}  // namespace picturecommands
