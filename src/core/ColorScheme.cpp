/*
 * Turns the colour values in AppGlobals into palettes, style sheets and glow button colours, and
 * puts them on widgets. Every value goes through SchemeColor; small helpers build the gradients
 * and change palettes or fonts, and the Paint functions each apply one part of the scheme to the
 * controls they are given. ApplyMainWindowColors combines them for the main window in an order
 * that its later steps depend on. No colours are cached, so calling a routine again is enough to
 * show changed settings, which is what ActivationRepainter does for forms that are already open.
 */
#include "core/ColorScheme.h"

#include "core/Globals.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>

namespace {

struct RowColors {
  TColor color, colorTo, text;
};

// SelectionWindow leaves the switch for the final return, so that row is also the fallback and
// every path returns a value.
RowColors rowColors(SchemeRow row) {
  const TGlobals& g = AppGlobals;
  switch (row) {
    case SchemeRow::MainWindow:
      return {g.MainWindowColor, g.MainWindowColorTo, g.MainWindowTextColor};
    case SchemeRow::QuickTips:
      return {g.QuickTipsColor, g.QuickTipsColorTo, g.QuickTipsTextColor};
    case SchemeRow::SelectionWindow:
      break;
  }
  return {g.SelectionWindowColor, g.SelectionWindowColorTo, g.SelectionWindowTextColor};
}

QString css(TColor c) { return SchemeColor(c).name(); }

// The gradient starts at 0,0. With horizontal false x2 is 0 and y2 is 1, which runs top to bottom;
// with true they are 1 and 0, which runs left to right.
QString cssGradient(TColor from, TColor to, bool horizontal = false) {
  return QStringLiteral("qlineargradient(x1:0, y1:0, x2:%1, y2:%2, stop:0 %3, stop:1 %4)")
      .arg(horizontal ? 1 : 0)
      .arg(horizontal ? 0 : 1)
      .arg(css(from), css(to));
}

QString cssMirror(TColor from, TColor to) {
  return mirrorGradientCss({SchemeColor(from), SchemeColor(to), SchemeColor(to), SchemeColor(from)});
}

// A brush for palettes that fills any widget with the row's mirror gradient.
QBrush mirrorBrush(TColor from, TColor to) {
  QLinearGradient g(0, 0, 0, 1);
  // Positions are fractions of the filled area, so the brush fits a widget of any size and follows
  // a resize.
  g.setCoordinateMode(QGradient::ObjectBoundingMode);
  g.setColorAt(0, SchemeColor(from));
  // The first half runs to the second colour and the other half runs back. At a height of 200 the
  // second colour is reached at 100 and the way back starts at 100.2.
  g.setColorAt(0.5, SchemeColor(to));
  g.setColorAt(0.501, SchemeColor(to));
  g.setColorAt(1, SchemeColor(from));
  return QBrush(g);
}

// Starts from the widget's present palette, so roles that are not listed survive; PaintListBoxes
// relies on this when it calls twice for a combo box. The Disabled group is left alone, so
// disabled controls keep their own look. A null widget is skipped, which lets callers pass
// optional controls straight in.
void setColors(QWidget* w, std::initializer_list<std::pair<QPalette::ColorRole, QColor>> roles) {
  if (!w) return;
  QPalette p = w->palette();
  for (const auto& [role, colour] : roles) {
    p.setColor(QPalette::Active, role, colour);
    p.setColor(QPalette::Inactive, role, colour);
  }
  w->setPalette(p);
  // Under a style sheet of an ancestor the viewport stops taking its
  // palette from the view, so it gets the colours itself.
  if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
    QPalette vp = area->viewport()->palette();
    for (const auto& [role, colour] : roles) {
      vp.setColor(QPalette::Active, role, colour);
      vp.setColor(QPalette::Inactive, role, colour);
    }
    area->viewport()->setPalette(vp);
  }
}

// Changes the weight only; family and size stay. The weight then counts as set on the widget
// itself, so a parent's bold no longer reaches it. ApplyMainWindowColors uses that for the buttons
// that stay plain.
void setBold(QWidget* w, bool bold) {
  if (!w) return;
  QFont f = w->font();
  f.setBold(bold);
  w->setFont(f);
}

// The family a Windows font name stands for here.
QString fontFamily(const QString& name) {
  // The comparison ignores case: "ms sans serif" becomes "Sans Serif", while "Arial" is returned
  // unchanged.
  if (name.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) == 0) return QStringLiteral("Sans Serif");
  return name;
}

// Calls a form's colour routine on activation while the colours changed.
class ActivationRepainter : public QObject {
 public:
  // The form is the QObject parent, so the repainter is deleted with it. The sub-window is looked
  // for at once, in case the form already sits in one.
  ActivationRepainter(QWidget* form, std::function<void()> apply)
      : QObject(form), form_(form), apply_(std::move(apply)) {
    form->installEventFilter(this);
    watchSubWindow();
  }

  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == form_) {
      if (e->type() == QEvent::WindowActivate) repaint();
      // A form may be put into its MDI frame only after this object was made, so the frame is
      // looked up again at each change of parent.
      if (e->type() == QEvent::ParentChange) watchSubWindow();
    }
    // The event is only observed; returning true would keep it from the form.
    return false;
  }

 private:
  // ColorsChanged is read but not cleared here, so every open form can still repaint when its own
  // turn comes.
  void repaint() {
    if (AppGlobals.ColorsChanged && apply_) apply_();
  }
  // An MDI child is activated through its sub-window frame.
  void watchSubWindow() {
    auto* sub = qobject_cast<QMdiSubWindow*>(form_ ? form_->parentWidget() : nullptr);
    // Connecting again to the frame already watched would run the colour routine twice for each
    // activation.
    if (!sub || sub == watched_) return;
    watched_ = sub;
    connect(sub, &QMdiSubWindow::aboutToActivate, this, &ActivationRepainter::repaint);
  }

  // Both pointers turn null when their widget is deleted, so neither is left dangling.
  QPointer<QWidget> form_;
  QPointer<QMdiSubWindow> watched_;
  std::function<void()> apply_;
};

}  // namespace

QColor SchemeColor(TColor c) { return toQColor(c, QApplication::palette()); }

MirrorGradient RowGradient(SchemeRow row) {
  const RowColors r = rowColors(row);
  return {SchemeColor(r.color), SchemeColor(r.colorTo), SchemeColor(r.colorTo), SchemeColor(r.color)};
}

GlowColors GlowButtonColors() {
  const TGlobals& g = AppGlobals;
  GlowColors c;
  // The mirror half gets the same pair of colours as the main half, and border and caption share
  // the one text colour.
  c.color = c.mirrorColor = SchemeColor(g.ButtonColor);
  c.colorTo = c.mirrorColorTo = SchemeColor(g.ButtonColorTo);
  c.borderColor = c.captionColor = SchemeColor(g.ButtonTextColor);
  c.hotColor = c.mirrorHotColor = SchemeColor(g.ButtonHotColor);
  c.hotColorTo = c.mirrorHotColorTo = SchemeColor(g.ButtonHotColorTo);
  c.hotBorderColor = SchemeColor(g.ButtonHotTextColor);
  return c;
}

// The form's palette takes only the first colour of the row as a flat background. The gradient
// goes to the panel, so a form without one stays flat.
void PaintForm(QWidget* form, GradientPanel* panel, SchemeRow row) {
  const RowColors r = rowColors(row);
  setColors(form, {{QPalette::Window, SchemeColor(r.color)}, {QPalette::WindowText, SchemeColor(r.text)}});
  if (panel) {
    panel->setGradient(RowGradient(row));
    panel->setFontColor(SchemeColor(r.text));
  }
}

void PaintLabels(const QList<QWidget*>& labels, SchemeRow row) {
  const QColor text = SchemeColor(rowColors(row).text);
  for (QWidget* l : labels) {
    if (!l) continue;
    // Without a fill of its own the label lets the gradient behind it show through.
    l->setAutoFillBackground(false);
    setColors(l, {{QPalette::WindowText, text}});
  }
}

void PaintEntryFields(const QList<QWidget*>& fields) {
  const QColor base = SchemeColor(AppGlobals.EntryFieldColor);
  const QColor text = SchemeColor(AppGlobals.EntryFieldTextColor);
  for (QWidget* w : fields) setColors(w, {{QPalette::Base, base}, {QPalette::Text, text}});
}

void PaintDisplayFields(const QList<QWidget*>& fields) {
  const QColor base = SchemeColor(AppGlobals.DisplayFieldColor);
  const QColor text = SchemeColor(AppGlobals.DisplayFieldTextColor);
  for (QWidget* w : fields) setColors(w, {{QPalette::Base, base}, {QPalette::Text, text}});
}

void PaintListBoxes(const QList<QWidget*>& lists) {
  const QColor base = SchemeColor(AppGlobals.ListBoxColor);
  const QColor text = SchemeColor(AppGlobals.ListBoxTextColor);
  for (QWidget* w : lists) {
    setColors(w, {{QPalette::Base, base}, {QPalette::Text, text}});
    // A closed combo box paints its face in the button colours.
    if (qobject_cast<QComboBox*>(w)) setColors(w, {{QPalette::Button, base}, {QPalette::ButtonText, text}});
  }
}

void PaintGrid(QAbstractItemView* grid) {
  if (!grid) return;
  const TGlobals& g = AppGlobals;
  setColors(grid, {{QPalette::Base, SchemeColor(g.TableGridColor)},
                   {QPalette::Text, SchemeColor(g.TableGridTextColor)},
                   {QPalette::Highlight, SchemeColor(g.TableGridColorTo)}});
  // Set before the style sheet, because the selector is matched against the property when the
  // sheet is applied. The headers are item views too and children of the grid; without the
  // property test the gradient rule would match them as well.
  grid->setProperty("schemeGrid", true);
  grid->setStyleSheet(
      QStringLiteral("QAbstractItemView[schemeGrid=\"true\"] { background: %1; color: %2; gridline-color: %2;"
                     " selection-background-color: %3; }"
                     " QHeaderView { background-color: %4; }"
                     " QHeaderView::section { background-color: %4; color: %2; border: 1px solid %2;"
                     " padding: 2px; }"
                     " QTableCornerButton::section { background-color: %4; border: 1px solid %2; }")
          .arg(cssGradient(g.TableGridColor, g.TableGridColorTo), css(g.TableGridTextColor),
               css(g.TableGridColorTo), css(g.TableGridColor)));
}

void PaintThumbnailView(QAbstractItemView* view) {
  const TGlobals& g = AppGlobals;
  // ThumbSelectedTextColor is kept in the settings but paints nothing.
  setColors(view, {{QPalette::Base, SchemeColor(g.ThumbColor)},
                   {QPalette::Text, SchemeColor(g.ThumbTextColor)},
                   {QPalette::WindowText, SchemeColor(g.ThumbTextColor)},
                   {QPalette::Highlight, SchemeColor(g.ThumbSelectedColor)}});
}

// The gradient is tied to the coordinates of rect: one at y 20 with a height of 300 runs from 20
// to 320. A brush made for one rectangle therefore does not fit another.
QBrush PictureBackBrush(const QRectF& rect) {
  QLinearGradient lg(rect.topLeft(), rect.bottomLeft());
  lg.setColorAt(0, SchemeColor(AppGlobals.PictureBackColor));
  lg.setColorAt(1, SchemeColor(AppGlobals.PictureBackColorTo));
  return QBrush(lg);
}

void PaintPictureView(QWidget* view) {
  if (!view) return;
  QLinearGradient lg(0, 0, 0, 1);
  // Unlike PictureBackBrush this uses fractions of the area, so the gradient stretches with the
  // view and needs no new call after a resize.
  lg.setCoordinateMode(QGradient::ObjectBoundingMode);
  lg.setColorAt(0, SchemeColor(AppGlobals.PictureBackColor));
  lg.setColorAt(1, SchemeColor(AppGlobals.PictureBackColorTo));
  QWidget* target = view;
  // The viewport covers the inside of a scroll area, so a background set on the view itself would
  // be hidden behind it.
  if (auto* area = qobject_cast<QAbstractScrollArea*>(view)) target = area->viewport();
  QPalette p = target->palette();
  // Both roles get the brush because the automatic fill uses the widget's background role,
  // normally Window for a plain widget and Base for a scroll area's viewport.
  p.setBrush(QPalette::Active, QPalette::Window, QBrush(lg));
  p.setBrush(QPalette::Inactive, QPalette::Window, QBrush(lg));
  p.setBrush(QPalette::Active, QPalette::Base, QBrush(lg));
  p.setBrush(QPalette::Inactive, QPalette::Base, QBrush(lg));
  target->setPalette(p);
  target->setAutoFillBackground(true);
}

void PaintGlowButtons(const QList<GlowButton*>& buttons) {
  const GlowColors c = GlowButtonColors();
  for (GlowButton* b : buttons)
    if (b) b->setGlowColors(c);
}

void ApplyBoldText(const QList<QWidget*>& controls) {
  for (QWidget* w : controls) setBold(w, AppGlobals.BoldText);
}

void ApplyTreeFont(const QList<QWidget*>& trees) {
  for (QWidget* t : trees) {
    if (!t) continue;
    QFont f = t->font();
    f.setFamily(fontFamily(AppGlobals.TreeFontName));
    // A size of zero or less is not a valid point size for Qt, so the tree then keeps the size it
    // has.
    if (AppGlobals.TreeFontSize > 0) f.setPointSize(AppGlobals.TreeFontSize);
    t->setFont(f);
  }
}

void RepaintOnActivation(QWidget* form, std::function<void()> applyColors) {
  // The form owns the new object, so no pointer is kept. Each call adds another repainter; call
  // this once per form.
  if (form) new ActivationRepainter(form, std::move(applyColors));
}

QFont MenuFont() {
  QFont f(QStringLiteral("Sans Serif"), 9);
  // The hint steers Qt to another sans serif font when the named family is not installed.
  f.setStyleHint(QFont::SansSerif);
  return f;
}

namespace {

QFont schemeMenuFont() {
  QFont f = MenuFont();
  f.setBold(AppGlobals.BoldText);
  return f;
}

// One sheet serves menu bars and pop-up menus alike; rules for a class that is not there have no
// effect. It names no font, so callers set that separately.
QString menuStyleSheet() {
  const TGlobals& g = AppGlobals;
  // The pop-up background is a strip in the main window colours followed by the tool bar colours.
  // The stops at 0.11 and 0.111 make the edge look sharp: in a menu 200 wide the strip ends at 22
  // and the next colour starts at 22.2. Disabled text is the second tool bar colour at two thirds
  // of its brightness, since darker(150) divides it by 1.5: 240 becomes 160.
  return
      QStringLiteral(
          "QMenuBar { background: %1; color: %2; }"
          " QMenuBar::item { background: transparent; color: %2; padding: 3px 8px; }"
          " QMenuBar::item:selected, QMenuBar::item:pressed { background: %3; color: %4;"
          " border: 1px solid %4; }"
          " QMenu { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 %5, stop:0.11 %6,"
          " stop:0.111 %7, stop:1 %8); color: %2; border: 1px solid %8; }"
          " QMenu::item { padding: 4px 24px 4px 30px; background: transparent; }"
          " QMenu::item:selected { background: %3; color: %4; }"
          " QMenu::item:disabled { color: %9; }"
          " QMenu::separator { height: 1px; background: %8; margin: 3px 4px 3px 30px; }")
          .arg(cssGradient(g.ToolbarColor, g.ToolbarColorTo), css(g.ToolbarTextColor),
               cssMirror(g.ButtonHotColor, g.ButtonHotColorTo), css(g.ButtonHotTextColor),
               css(g.MainWindowColor), css(g.MainWindowColorTo), css(g.ToolbarColor),
               css(g.ToolbarColorTo), SchemeColor(g.ToolbarColorTo).darker(150).name());
}

}  // namespace

void PaintMenus(const QList<QMenu*>& menus) {
  const QFont f = schemeMenuFont();
  const QString menuCss = menuStyleSheet();
  for (QMenu* m : menus) {
    if (!m) continue;
    m->setFont(f);
    m->setStyleSheet(menuCss);
  }
}

void PaintToolBar(QWidget* bar) {
  if (!bar) return;
  const TGlobals& g = AppGlobals;
  setBold(bar, g.BoldText);
  // A row of buttons that is no QToolBar (one that wraps) is named by its
  // object name, so that its buttons keep their own look.
  const QString self = qobject_cast<QToolBar*>(bar) ? QStringLiteral("QToolBar") : QLatin1Char('#') + bar->objectName();
  // For a plain widget named "row" the selector is "#row", so the name must be set before this
  // call.
  bar->setStyleSheet(QStringLiteral("%3 { background: %1; border: none; spacing: 3px; padding: 2px; }"
                                    " %3 QLabel { color: %2; }")
                         .arg(cssGradient(g.ToolbarColor, g.ToolbarColorTo), css(g.ButtonTextColor), self));
}

// The order matters: the window's font comes first because children inherit it, the help button is
// painted before the page buttons copy from it, and the bold settings come last. It can be run
// again after each change of the scheme.
void ApplyMainWindowColors(const MainWindowColorTargets& t) {
  const TGlobals& g = AppGlobals;
  const bool bold = g.BoldText;

  // The window itself; the controls that take the parent's font follow its
  // bold state, those that keep their style get a font of their own below.
  setColors(t.window, {{QPalette::Window, SchemeColor(g.MainWindowColor)},
                       {QPalette::WindowText, SchemeColor(g.MainWindowTextColor)}});
  setBold(t.window, bold);

  if (t.menuBar) {
    const QFont f = schemeMenuFont();
    const QString menuCss = menuStyleSheet();
    t.menuBar->setFont(f);
    t.menuBar->setStyleSheet(menuCss);
    // Pop-up menus are windows of their own: give each the font and rules.
    PaintMenus(t.menuBar->findChildren<QMenu*>());
  }

  PaintToolBar(t.toolBar);

  if (t.statusBar) {
    setBold(t.statusBar, bold);
    // Only the widgets placed directly in the bar get a weight of their own; anything nested
    // deeper inherits from them.
    for (QWidget* w : t.statusBar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) setBold(w, bold);
    t.statusBar->setStyleSheet(
        QStringLiteral("QStatusBar { background: %1; color: %2; } QStatusBar::item { border: 1px solid %3; }"
                       " QStatusBar QLabel { color: %2; padding: 0 4px; }")
            .arg(cssMirror(g.ToolbarColor, g.ToolbarColorTo), css(g.ToolbarTextColor), css(g.ToolbarColorTo)));
  }

  if (t.mdiTabs) {
    setBold(t.mdiTabs, bold);
    t.mdiTabs->setStyleSheet(
        QStringLiteral("QTabBar { background: %1; }"
                       " QTabBar::tab { background: %2; color: %3; border: 1px solid %4; padding: 4px 10px;"
                       " border-top-left-radius: 4px; border-top-right-radius: 4px; }"
                       " QTabBar::tab:!selected { margin-top: 2px; }")
            .arg(cssGradient(g.MainWindowColor, g.MainWindowColorTo),
                 cssMirror(g.MainWindowColor, g.MainWindowColorTo),
                 css(g.MainWindowTextColor), css(g.MainWindowColor)));
  }
  if (!t.mdiTabButtons.isEmpty()) {
    // Starts from the normal button set and replaces just the resting face with the main window
    // colours, so the hot colours and the border match the other buttons.
    GlowColors c = GlowButtonColors();
    c.color = c.mirrorColor = SchemeColor(g.MainWindowColor);
    c.colorTo = c.mirrorColorTo = SchemeColor(g.MainWindowColorTo);
    for (GlowButton* b : t.mdiTabButtons)
      if (b) b->setGlowColors(c);
  }

  if (t.pager) {
    setBold(t.pager->tabBar(), bold);
    // The selected tab has the same mirror gradient as the pane and so blends into the page, while
    // the others get the simple one. The hover rule stands after the selected rule and is equally
    // specific, so it also wins on the selected tab under the mouse.
    t.pager->setStyleSheet(
        QStringLiteral("QTabWidget::pane { background: %1; border: 1px solid %2; }"
                       " QTabWidget > QTabBar::tab { background: %3; color: %4; border: 1px solid %2;"
                       " padding: 5px 10px; }"
                       " QTabWidget > QTabBar::tab:selected { background: %1; }"
                       " QTabWidget > QTabBar::tab:hover { background: %5; border: 1px solid %6; }")
            .arg(cssMirror(g.MainWindowColor, g.MainWindowColorTo), css(g.MainWindowColor),
                 cssGradient(g.MainWindowColor, g.MainWindowColorTo), css(g.MainWindowTextColor),
                 cssMirror(g.ButtonHotColor, g.ButtonHotColorTo), css(g.ButtonHotTextColor)));
  }

  for (GradientPanel* f : t.frames) {
    if (!f) continue;
    f->setGradient(RowGradient(SchemeRow::MainWindow));
    f->setFontColor(SchemeColor(g.MainWindowTextColor));
    f->setCaptionColors(SchemeColor(g.MainWindowTextColor), SchemeColor(g.MainWindowTextColor));
  }
  for (QWidget* page : t.pages) {
    if (!page) continue;
    QPalette p = page->palette();
    // Without a colour group setBrush covers all groups, so a disabled page keeps the gradient
    // too, unlike a widget painted through setColors.
    p.setBrush(QPalette::Window, mirrorBrush(g.MainWindowColor, g.MainWindowColorTo));
    p.setColor(QPalette::WindowText, SchemeColor(g.MainWindowTextColor));
    page->setPalette(p);
    // The Window brush is painted only when the automatic fill is on.
    page->setAutoFillBackground(true);
  }
  if (t.twainFrame) {
    t.twainFrame->setGradient(RowGradient(SchemeRow::SelectionWindow));
    t.twainFrame->setFontColor(SchemeColor(g.SelectionWindowTextColor));
  }
  // Either entry may be null; setColors skips it and the combo box test fails on it.
  PaintListBoxes({t.twainSources, t.openedItems});

  // The null entries are dropped once here, and the list then serves the font, the colours and the
  // bold setting.
  QList<QWidget*> trees;
  for (QWidget* tree : t.trees)
    if (tree) trees.append(tree);
  ApplyTreeFont(trees);
  PaintListBoxes(trees);
  for (QLabel* l : t.labels) PaintLabels({l}, SchemeRow::MainWindow);

  PaintGlowButtons(t.toolButtons);
  PaintGlowButtons(t.plainToolButtons);
  if (t.helpButton) t.helpButton->setGlowColors(GlowButtonColors());
  {
    const GlowColors set = GlowButtonColors();
    // Read after the help button was painted above, so these are the colours of the current
    // scheme. Without a help button the common set stands in.
    const GlowColors help = t.helpButton ? t.helpButton->glowColors() : set;
    // Each button's present hot border is read before setGlowColors replaces the whole set;
    // otherwise it would be lost.
    for (GlowButton* b : t.pageButtons) {
      if (!b) continue;
      GlowColors c = set;
      c.hotBorderColor = b->glowColors().hotBorderColor;  // page buttons keep their own
      c.hotColor = help.hotColor;
      c.hotColorTo = help.hotColorTo;
      c.mirrorHotColor = help.mirrorHotColor;
      c.mirrorHotColorTo = help.mirrorHotColorTo;
      b->setGlowColors(c);
    }
  }

  // Bold text, last: the named controls follow the option; the page buttons,
  // TClrBtn and TOptnBtn keep a plain font of their own so that the window's
  // bold font does not reach them.
  QList<QWidget*> boldOnes = trees;
  boldOnes.append(t.openedItems);
  for (GlowButton* b : t.toolButtons) boldOnes.append(b);
  // The help button may already be among the tool buttons, so it is added only when it is missing
  // there.
  if (t.helpButton && !t.toolButtons.contains(t.helpButton)) boldOnes.append(t.helpButton);
  ApplyBoldText(boldOnes);
  // Setting the weight to plain explicitly is what stops the window's bold font from being
  // inherited; leaving these buttons out would not be enough.
  for (GlowButton* b : t.plainToolButtons) setBold(b, false);
  for (GlowButton* b : t.pageButtons) setBold(b, false);
}
