// The picture window's editing commands as one table: each row names its
// items, caption, shortcut, the dialog it asks first (with the dialog's
// mode), the operation it then runs and when the snapshot is taken.
#include "core/Globals.h"
#include "picture/PictureWindow.h"
#include "picture/CommandTable.h"
#include "picture/EditGlyphs.h"
#include "picture/EffectDialogs.h"
#include "picture/PreviewsDialog.h"
#include "picture/ToolDialogs.h"
#include "platform/Notices.h"
#include "platform/StyledWidgets.h"
#include "platform/work/Background.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QProgressDialog>

#include <optional>

using imageops::Operation;

namespace picturecommands {

// ---------------------------------------------------------------- running an operation

namespace {

// Walks up the parent chain. An object counts as inside itself, and a null object is inside
// nothing.
bool inside(const QObject* o, const QObject* ancestor) {
  for (; o; o = o->parent())
    if (o == ancestor) return true;
  return false;
}

// Paint, timer and mouse move events are not listed, so they still get through while a run holds
// the window. ShortcutOverride is listed because Qt sends it ahead of a key press to settle
// whether a shortcut may fire.
bool isInput(QEvent::Type t) {
  switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
      return true;
    default:
      return false;
  }
}

// One operation on a large picture, off the GUI thread. Until it ends the
// window takes no input (its menus and buttons included) but keeps
// painting; after half a second a progress dialog offers Cancel.
class EditRun : public QObject {
 public:
  // The run is a child of the window and so cannot outlive it. An operation that keeps the
  // picture's size is limited to the selection; one that changes the size gets a default region,
  // since a part of the picture cannot change size alone.
  EditRun(TMDIChild1& w, const Operation& op, SnapshotPolicy policy) : QObject(&w), w_(w), policy_(policy) {
    PictureDocument& doc = *w.Document;
    const imageops::Region region = imageops::keepsSize(op) ? doc.selectionRegion() : imageops::Region{};
    // Stays an empty rectangle when the whole picture is affected or its size changes. Otherwise
    // it is the selected rectangle, which commit() passes to changed().
    area_ = imageops::keepsSize(op) && !region.wholePicture() ? region.rect : QRect();
    // A range of 0 to 0 makes Qt show a busy bar without a percentage, which is right until the
    // task first reports a total.
    progress_ = new QProgressDialog(QStringLiteral("Changing the Picture..."), QStringLiteral("Cancel"), 0, 0, &w);
    progress_->setWindowTitle(notices::ApplicationTitle);
    progress_->setWindowModality(Qt::WindowModal);
    // Left on, these two would reset and hide the dialog as soon as the bar reached its maximum,
    // though the result has yet to be committed. end() disposes of it instead.
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    progress_->setMinimumDuration(500);
    // A filter on the application sees the events of every object in the GUI thread, child widgets
    // included; eventFilter() narrows them down to this window.
    qApp->installEventFilter(this);
    // Override cursors form a stack, so this push needs exactly one restore: in end(), or in the
    // destructor if end() never ran.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // The task owns copies of the operation and region and its own QImage handle, so it touches
    // neither window nor document while it runs. The lambda is mutable because apply() writes
    // through pixels. An empty optional means that apply() returned false and there is nothing to
    // commit.
    auto* task = work::run(this, [pixels = doc.picture(), op, region](work::Control& c) mutable -> std::optional<QImage> {
      // pixels shares the window's picture, which stays on show: the
      // operation writes its result into a new picture rather than copying.
      if (!imageops::apply(pixels, op, region, c)) return std::nullopt;
      return std::move(pixels);
    });
    // Cancel only asks the job to stop; the clean-up waits for the job's own cancelled signal,
    // connected below.
    connect(progress_, &QProgressDialog::canceled, task, &work::Job::cancel);
    connect(task, &work::Job::progress, progress_, [this](qint64 done, qint64 total) {
      // Without a known total the bar stays in its busy state, and the division below is never by
      // zero.
      if (total <= 0) return;
      progress_->setMaximum(1000);
      // Progress is shown in thousandths: 3 of 8 gives 1000 * 3 / 8 = 375. The product is 64-bit
      // because done is, so large counts do not overflow before the division.
      progress_->setValue(int(1000 * done / total));
    });
    // An empty result leaves the picture, the Modified flag and the snapshots untouched, but the
    // run still has to end to give the window its input back.
    task->onResult(this, [this](const std::optional<QImage>& result) {
      if (result) commit(*result);
      end();
    });
    // end() goes first so that the filter and the busy cursor are gone when the error appears; a
    // message box owned by the window would otherwise have its clicks swallowed.
    connect(task, &work::Job::failed, this, [this](const QString& message) {
      end();
      w_.ShowError(message);
    });
    connect(task, &work::Job::cancelled, this, &EditRun::end);
  }

  // The window closed under way: its task is cancelled with it.
  ~EditRun() override {
    // Needed only when the window is destroyed during the run. After end() the cursor is already
    // restored, and a second restore would take away one that somebody else had set.
    if (!ended_) QApplication::restoreOverrideCursor();
  }

  bool eventFilter(QObject* watched, QEvent* e) override {
    // The progress dialog is itself a child of the window, so it has to be exempted by name or its
    // Cancel button would be dead. Other windows and events that are not input pass untouched.
    if (!isInput(e->type()) || !inside(watched, &w_) || inside(watched, progress_)) return false;
    // Accepting the override tells Qt that the key is spoken for, so no shortcut fires; swallowing
    // the event alone would not say that. The ordinary key press that follows is then stopped by
    // this same filter.
    if (e->type() == QEvent::ShortcutOverride) e->accept();
    return true;
  }

 private:
  // Runs on the GUI thread once the pixels are finished. The policy decides which state is
  // recorded: Before stores the old picture ahead of the replacement, After stores the new one
  // when it is in place and marked as modified, and any other value stores nothing.
  void commit(const QImage& result) {
    PictureDocument& doc = *w_.Document;
    if (policy_ == SnapshotPolicy::Before) doc.TakeSnapshot();
    imageops::replace(doc.editPicture(), result);  // the old picture is freed off this thread
    doc.changed(area_);
    doc.Modified = true;
    if (policy_ == SnapshotPolicy::After) doc.TakeSnapshot();
  }
  // The one way out for success, failure and cancelling. It is called from the job's own signals,
  // so both objects go through deleteLater() rather than being deleted in the middle of a call.
  void end() {
    // Tells the destructor that the cursor has been restored here.
    ended_ = true;
    qApp->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
    progress_->deleteLater();
    deleteLater();
  }

  TMDIChild1& w_;
  SnapshotPolicy policy_;
  QRect area_;
  // A child of the window, not of this run, so deleting the run would not remove it; end() has to.
  QProgressDialog* progress_ = nullptr;
  bool ended_ = false;
};

}  // namespace

// Returns with the edit done for a small picture, but with the edit still under way for a large
// one. Callers must therefore not read the changed picture afterwards, and should leave snapshots
// to the policy. settle() comes first so that the emptiness and size tests see the settled
// picture.
void RunEdit(TMDIChild1& w, const Operation& op, SnapshotPolicy policy) {
  PictureDocument& doc = *w.Document;
  doc.settle();
  if (doc.isNull()) return;
  // Widened before multiplying: 50000 by 50000 is 2,500,000,000 pixels, more than a 32-bit int can
  // hold.
  if (qint64(doc.size().width()) * doc.size().height() < kBackgroundEditPixels) {
    WaitCursor wait;
    doc.apply(op, policy);
    return;
  }
  // Not leaked: the window is its parent, and it deletes itself when the job ends.
  new EditRun(w, op, policy);
}

// ---------------------------------------------------------------- shortcuts

namespace {

// Takes the window's own shortcuts before the main window's shortcut map
// sees them (where the same key would be two commands and neither runs).
class OwnShortcuts : public QObject {
 public:
  // Installed on the window itself, not on its children. A key override that a focused child does
  // not accept travels up the parent chain and arrives here.
  explicit OwnShortcuts(TMDIChild1& w) : QObject(&w), w_(w) { w.installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched != &w_) return false;
    if (e->type() == QEvent::ShortcutOverride) {
      const QKeySequence key(static_cast<QKeyEvent*>(e)->keyCombination());
      // The first enabled action whose main shortcut equals the whole key combination wins. A
      // disabled action is passed over, so its key stays free for the main window.
      for (QAction* a : w_.actions())
        if (a->isEnabled() && a->shortcut() == key) {
          // An accepted override keeps Qt's shortcut map out of it, but the key then comes again
          // as an ordinary press, which is why swallow_ is set.
          e->accept();
          swallow_ = true;  // the key press that follows
          a->trigger();
          return true;
        }
    } else if (e->type() == QEvent::KeyPress && swallow_) {
      // Cleared at once, so one triggered shortcut costs one key press and later typing gets
      // through.
      swallow_ = false;
      return true;
    }
    return false;
  }

 private:
  TMDIChild1& w_;
  bool swallow_ = false;
};

}  // namespace

// The window owns the filter as its child, so callers have nothing to keep or delete. Call it once
// per window, since each call installs another filter.
void KeepOwnShortcuts(TMDIChild1& w) { new OwnShortcuts(w); }

// ---------------------------------------------------------------- the commands

namespace {

// The dialog a command asks first.
enum class Ask { None, Prompt, Effect, Blur, UnSharp, Posterize, Lens };

using OperationOf = std::function<Operation(TMDIChild1&)>;

// One row may yield two menu items with the same behaviour: name under menu and, if copyName is
// set, a copy under copyMenu. The usual course is to show the dialog, build the operation, then
// run it with the snapshot policy.
struct EditCommand {
  const char* menu;
  const char* name;
  const char* copyMenu;  // its copy in a drop-down menu, or null
  const char* copyName;
  const char* caption;
  const char* shortcut;      // on the item
  const char* copyShortcut;  // on the copy
  Ask ask;
  // Kept as a pointer and copied as one into the handlers, so it must be a string literal or live
  // as long.
  const char* mode;  // the dialog's mode: a letter, or the prompt's word
  // Called only after the dialog is confirmed, so its lambda reads the values in AppGlobals as
  // they stand then. Built any earlier, the operation would carry the values of the time before.
  OperationOf operation;
  SnapshotPolicy snapshot;
  // When set, it replaces the dialog, operation, snapshot and busy cursor altogether, so it has to
  // test for an empty picture itself where that matters.
  Handler special = {};  // a command of its own kind, in place of the above
  bool busy = false;     // the busy cursor from before its dialog to the end
};

constexpr bool kBusy = true;

// The busy cursor while it lives (the dialog stays usable under it).
class BusyCursor {
 public:
  // The flag is stored so that the destructor pops a cursor exactly when the constructor pushed
  // one; with false the object does nothing.
  explicit BusyCursor(bool on) : on_(on) {
    if (on_) QApplication::setOverrideCursor(Qt::BusyCursor);
  }
  ~BusyCursor() {
    if (on_) QApplication::restoreOverrideCursor();
  }
  // A copy would restore the cursor a second time for a single push.
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  bool on_;
};

// For operations whose parameters are known when the table is built. Anything that depends on a
// dialog, a global or the window needs a lambda of its own, or its first value would be frozen in.
OperationOf fixed(Operation op) {
  return [op = std::move(op)](TMDIChild1&) { return op; };
}

// Reads the global pointers at each call rather than when the table is built, so dialogs created
// after the table are still found. The result can be null, and ask() then drops the command.
EffectDialog* dialogOf(Ask ask) {
  switch (ask) {
    case Ask::Prompt: return ImagPrmpt1;
    case Ask::Effect: return AddEffect1;
    case Ask::Blur: return ADDBlur1;
    case Ask::UnSharp: return AddUnShrp1;
    case Ask::Posterize: return AddPostrz1;
    case Ask::Lens: return AddLens1;
    case Ask::None: break;
  }
  return nullptr;
}

// Shows the command's dialog with the picture (the selected area in
// selection mode); true when it was confirmed.
bool ask(TMDIChild1& w, Ask which, const char* mode) {
  // A command without a dialog counts as confirmed.
  if (which == Ask::None) return true;
  EffectDialog* dialog = dialogOf(which);
  if (!dialog) return false;
  // The prompt takes its mode from a different global than the other dialogs do, and needs a
  // heading as well. Both must be in place before exec().
  if (which == Ask::Prompt) {
    AppGlobals.ImagPrmptMode = QString::fromLatin1(mode);
    AppGlobals.CurrentFile = w.Caption();  // the prompt's heading
  } else {
    AppGlobals.EffectMode = QString::fromLatin1(mode);
  }
  // Settled before the picture is handed over, so that the dialog works on the current state.
  w.Document->settle();
  dialog->HandOver(w.PictureForDialog());
  const int result = dialog->exec();
  // Both signs have to agree: an accepted dialog still counts as refused if the global Cancelled
  // flag is set.
  return result == QDialog::Accepted && !AppGlobals.Cancelled;
}

// The handler copies the fields it needs instead of holding a reference to the row. A special
// handler is returned as it is, without the checks below.
Handler runCommand(const EditCommand& c) {
  if (c.special) return c.special;
  return [ask_ = c.ask, mode = c.mode, operation = c.operation, snapshot = c.snapshot, busy = c.busy](TMDIChild1& w) {
    if (w.Document->isNull()) return;
    // Lives until the handler returns, so it spans the dialog and a small edit. For a large one
    // RunEdit returns early, and by then EditRun has pushed a busy cursor of its own that lasts to
    // the end.
    const BusyCursor cursor(busy);
    if (!ask(w, ask_, mode)) return;
    // The operation is built here, after ask(), because most rows with a dialog read its values
    // from AppGlobals.
    RunEdit(w, operation(w), snapshot);
  };
}

// ---- commands of their own kind

void resizeImage(TMDIChild1& w) {
  PictureDocument& doc = *w.Document;
  if (!ReSize1 || doc.isNull()) return;
  doc.settle();
  // What is resized as it is now: the selected area, else the picture
  // (after crops, and whatever another window left in the fields).
  const bool area = w.SelectionMode && doc.hasSelection() && !doc.SelectedArea.isNull();
  const QSize start = area ? doc.SelectedArea.size() : doc.size();
  // The same two globals carry the size both ways: the starting size goes in here and the chosen
  // one is read back after exec(). For a 300 by 200 selection in a larger picture the dialog
  // starts from 300 and 200.
  AppGlobals.PictureWidth = start.width();
  AppGlobals.PictureHeight = start.height();
  if (ReSize1->exec() != QDialog::Accepted || AppGlobals.Cancelled) return;
  const int width = AppGlobals.PictureWidth, height = AppGlobals.PictureHeight;
  if (!AppGlobals.ResizeResample) {
    RunEdit(w, imageops::ImageResize{width, height, 0, 0, 255}, SnapshotPolicy::After);
  } else if (area) {
    // The selected area at the new size, pasted back into the selection.
    QImage area = doc.SelectedArea;
    // Works on a copy, so if the resampling fails the document's selected area is unchanged. This
    // branch runs at once on the GUI thread, whatever the size.
    if (!imageops::apply(area, imageops::Resample{width, height, imageops::ResampleFilter::None})) return;
    doc.SelectedArea = area;
    // The paste command is the way back into the picture, so the resized area replaces whatever
    // the clipboard held.
    QGuiApplication::clipboard()->setImage(area);
    w.PasteItem1Click();
    w.Modified = true;
    // This branch does not go through RunEdit, so it sets the modified flag and takes its snapshot
    // itself, once the paste is in place.
    doc.TakeSnapshot();
  } else {
    RunEdit(w, imageops::Resample{width, height, imageops::ResampleFilter::None}, SnapshotPolicy::After);
  }
}

void fillArea(TMDIChild1& w) {
  if (w.Document->isNull()) return;
  // No value means that the colour dialog was dismissed; neither the picture nor the remembered
  // colour changes then.
  const std::optional<QColor> c = notices::service().colour(&w, w.ColorDialog1);
  if (!c) return;
  // Remembered as the colour that the next dialog opens with.
  w.ColorDialog1 = *c;
  RunEdit(w, imageops::Fill{*c}, SnapshotPolicy::After);
}

// Changes no pixels, so it needs no picture and no snapshot. ColorDialog1 is set along with the
// shadow colour, so the next area fill also starts from it.
void setShadowColour(TMDIChild1& w) {
  if (const std::optional<QColor> c = notices::service().colour(&w, w.ShadowColor)) {
    w.ShadowColor = *c;
    w.ColorDialog1 = *c;
  }
}

void countColours(TMDIChild1& w) {
  if (w.Document->isNull()) return;
  w.Document->settle();
  qint64 count = 0;
  {
    // The inner block ends the wait cursor before the message is shown; otherwise it would stay up
    // until the user closed the message.
    WaitCursor wait;
    count = imageops::countColours(w.Document->merged());
  }
  notices::show(notices::ApplicationTitle, QStringLiteral("Image Total Number of Colors - ") + QString::number(count),
                notices::Icon::Information, &w);
}

// Page lists for the previews dialog. These six are shown by ImageEffects, which only tries
// effects out; the eight below by Resolution, which can apply one.
const QStringList kEffectPages = {QStringLiteral("User filter"), QStringLiteral("Bump map"), QStringLiteral("Lens"),
                                  QStringLiteral("Wave"), QStringLiteral("Morph filters"), QStringLiteral("Rotate")};
const QStringList kResolutionPages = {QStringLiteral("Contrast"),     QStringLiteral("HSV"),
                                      QStringLiteral("HSL"),          QStringLiteral("RGB"),
                                      QStringLiteral("Equalization"), QStringLiteral("FFT"),
                                      QStringLiteral("Gamma Correction"), QStringLiteral("Sharpen")};

// The previews dialog: with apply, the effect applied there is run on the
// picture; without, it is a place to try effects out.
void previews(TMDIChild1& w, const QStringList& pages, bool apply) {
  if (w.Document->isNull()) return;
  w.Document->settle();
  TPreviews dialog(&w, pages, apply);
  dialog.HandOver(w.PictureForDialog());
  // Applied is tested before it is dereferenced, since the dialog may be accepted with no effect
  // chosen. Without apply the outcome is dropped whatever it was.
  if (dialog.exec() != QDialog::Accepted || !apply || !dialog.Applied) return;
  // The dialog is gone when this function returns, while a large edit may still be running; that
  // works because EditRun's task holds its own copy of the operation.
  RunEdit(w, *dialog.Applied, SnapshotPolicy::After);
}

// A function rather than a constant, so that Rotate uses the background colour in force when the
// command runs.
QColor backColour() { return toQColor(AppGlobals.PictureBackColor); }

// The rows are built on the first call and shared afterwards. What is written as fixed(...) is
// settled then; the lambdas look up AppGlobals and the window each time they run.
const std::vector<EditCommand>& editCommands() {
  using namespace imageops;
  constexpr auto After = SnapshotPolicy::After, Before = SnapshotPolicy::Before, None = SnapshotPolicy::None;
  constexpr const char* kProcessing = "&Image/Image Processing";
  static const std::vector<EditCommand> rows = {
      // ---- "&Image": orientation, size and shape
      {"&Image", "FlipImage1", nullptr, nullptr, "Flip Image", "Ctrl+F1", "", Ask::None, "", fixed(Flip{1}), After},
      {"&Image", "ReverseImage1", nullptr, nullptr, "Reverse Image", "Ctrl+F2", "", Ask::None, "", fixed(Flip{0}), After},
      {"&Image", "RotateImage1", nullptr, nullptr, "Rotate Image ", "Ctrl+F3", "", Ask::Prompt, "ROTATE",
       [](TMDIChild1&) -> Operation { return Rotate{double(AppGlobals.ImagPrmptValue1), true, 1, backColour()}; },
       After, {}, kBusy},
      {"&Image", "RoundImage1", "PopupMenu3", "RoundImage2", "Round Image", "", "", Ask::Prompt, "ROUND",
       [](TMDIChild1&) -> Operation { return RoundImage{AppGlobals.ImagPrmptValue1, AppGlobals.ImagPrmptValue2}; },
       After, {}, kBusy},
      {"&Image", "ResizeImage1", nullptr, nullptr, "Resize Image", "Ctrl+F5", "", Ask::None, "", {}, After,
       resizeImage},
      {"&Image", "RemoveRedEye1", nullptr, nullptr, "Remove Red Eye", "Shift+Del", "", Ask::None, "", fixed(RedEye{}),
       After},
      // Auto enhance (60, 20, 2, 25): the darkest and lightest half percent stretched out.
      {"&Image", "AutoEnhanceImage1", nullptr, nullptr, "Auto Enhance Image", "", "", Ask::None, "",
       fixed(AutoEnhance{}), After},
      // The item captions and operations cross over, as the menu always had them.
      {"&Image", "AddInnerShadow1", nullptr, nullptr, "Add Inner Shadow", "", "", Ask::None, "",
       [](TMDIChild1& w) -> Operation { return SoftShadow{5.0, 4, 4, true, w.ShadowColor, 100}; }, After},
      {"&Image", "AddSoftShadow1", nullptr, nullptr, "Add Soft Shadow", "", "", Ask::None, "",
       [](TMDIChild1& w) -> Operation { return InnerShadow{5.0, 4, 4, w.ShadowColor}; }, After},
      {"&Image", "SetShadowColor1", nullptr, nullptr, "Set Shadow Color", "", "", Ask::None, "", {}, None,
       setShadowColour},
      {"&Image", "FillAreawithSelectedColor1", nullptr, nullptr, "Fill Area with Selected Color", "Ctrl+F7", "",
       Ask::None, "", {}, After, fillArea},
      {"&Image", "CountNumberofUniqueColors1", nullptr, nullptr, "Count Number of Unique Colors", "Ctrl+F8", "",
       Ask::None, "", {}, None, countColours},
      {"&Image", "ImageEffects1", nullptr, nullptr, "ImageEffects", "Ctrl+F4", "", Ask::None, "", {}, None,
       [](TMDIChild1& w) { previews(w, kEffectPages, false); }},

      // ---- "&Image/Image Processing" and the processing drop-down
      // No action here: Remove Noise runs from the processing drop-down.
      {kProcessing, "RemoveNoise1", nullptr, nullptr, "Remove Noise", "", "", Ask::None, "", {}, None,
       [](TMDIChild1&) {}},
      {kProcessing, "Median1", "PopupMenu3", "Median2", "Median", "", "", Ask::Effect, "M",
       [](TMDIChild1&) -> Operation { return Median{AppGlobals.AddEffectMedian}; }, After},
      {kProcessing, "Sharpen1", "PopupMenu3", "Sharpen2", "Sharpen", "", "", Ask::Effect, "S",
       [](TMDIChild1&) -> Operation { return Sharpen{AppGlobals.AddEffectSharpen, 4}; }, None},
      {kProcessing, "MotionBlur1", "PopupMenu3", "MotionBlur2", "Motion Blur", "", "", Ask::Blur, "B",
       [](TMDIChild1&) -> Operation { return MotionBlur{double(AppGlobals.AddBlurAngle), AppGlobals.AddBlurRadius}; },
       After},
      {kProcessing, "UnSharpMask1", "PopupMenu3", "UnSharpMask2", "UnSharp Mask", "", "", Ask::UnSharp, "U",
       [](TMDIChild1&) -> Operation {
         // The casts are written out because brace initialization refuses an implicit conversion
         // from an integer variable to double.
         return UnsharpMask{double(AppGlobals.AddUnShrpRadius), double(AppGlobals.AddUnShrpAmount),
                            double(AppGlobals.AddUnShrpThreshold)};
       },
       After},
      {kProcessing, "Reflection1", "PopupMenu3", "Reflection2", "Reflection", "", "", Ask::UnSharp, "R",
       [](TMDIChild1&) { return AddUnShrp1->ChosenOperation(); }, After},
      {kProcessing, "CastColor1", "PopupMenu3", "CastColor2", "Cast Color", "", "", Ask::Posterize, "P",
       [](TMDIChild1&) { return AddPostrz1->ChosenOperation(); }, After},
      {kProcessing, "Lens1", "PopupMenu3", "Lens2", "Lens", "", "", Ask::Lens, "L",
       [](TMDIChild1&) -> Operation {
         // Lens and Wave share one dialog and the same globals. The mode letter, L or W, settles
         // what the first three values mean, so they are read straight after that dialog and not
         // kept for later.
         return Lens{AppGlobals.AddLensValue1, AppGlobals.AddLensValue2, AppGlobals.AddLensValue3,
                     AppGlobals.AddLensValue4, double(AppGlobals.AddLensValue5)};
       },
       After},
      {kProcessing, "Wave1", "PopupMenu3", "Wave2", "Wave", "", "", Ask::Lens, "W",
       [](TMDIChild1&) -> Operation {
         return Wave{AppGlobals.AddLensValue1, AppGlobals.AddLensValue2, AppGlobals.AddLensValue3};
       },
       After},
      {"PopupMenu3", "RemoveNoise2", nullptr, nullptr, "Remove Noise", "", "", Ask::Effect, "N",
       [](TMDIChild1&) -> Operation { return RemoveNoise{AppGlobals.AddEffectNoise}; }, After},
      {"PopupMenu3", "Colorize1", nullptr, nullptr, "Colorize", "", "", Ask::UnSharp, "C",
       [](TMDIChild1&) { return AddUnShrp1->ChosenOperation(); }, After},

      // ---- "&Color" and the colour drop-down
      {"&Color", "GrayScale1", "PopupMenu5", "MenuItem28", "Gray Scale", "Shift+F1", "", Ask::None, "",
       fixed(BlackWhite{-1}), After},
      {"&Color", "HalfTone1", "PopupMenu5", "MenuItem29", "HalfTone", "Shift+F2", "", Ask::None, "", fixed(Grey{}),
       After},
      {"&Color", "BalanceColors1", nullptr, nullptr, "Balance Colors", "Shift+F3", "", Ask::Posterize, "W",
       [](TMDIChild1&) { return AddPostrz1->ChosenOperation(); }, After},
      {"&Color", "InvertColor1", "PopupMenu5", "MenuItem21", "Invert Color", "Shift+F4", "", Ask::None, "",
       fixed(Negative{}), After},
      {"&Color", "Contrast1", "PopupMenu5", "MenuItem16", "Contrast", "Shift+F5", "", Ask::Prompt, "CONTRAST",
       [](TMDIChild1&) -> Operation { return Contrast{double(AppGlobals.ImagPrmptValue1)}; }, After},
      {"&Color", "Hue1", "PopupMenu5", "MenuItem17", "Hue", "Shift+F6", "", Ask::Prompt, "HUE",
       [](TMDIChild1&) -> Operation { return HslChange{AppGlobals.ImagPrmptValue1, 0, 0}; }, None},
      {"&Color", "Resolution1", "PopupMenu5", "MenuItem18", "Resolution", "Shift+F7", "", Ask::None, "", {}, After,
       [](TMDIChild1& w) { previews(w, kResolutionPages, true); }},
      {"&Color", "Saturation1", "PopupMenu5", "MenuItem19", "Saturation", "Shift+F8", "", Ask::Prompt, "SATURATION",
       [](TMDIChild1&) -> Operation { return Saturation{AppGlobals.ImagPrmptValue1}; }, After, {}, kBusy},
      {"&Color", "IntensityDetect1", "PopupMenu5", "MenuItem22", "Intensity Detect", "Shift+F9", "", Ask::Prompt,
       "LUMINOSITY", [](TMDIChild1&) -> Operation { return HslChange{0, 0, AppGlobals.ImagPrmptValue1}; }, After},
      {"&Color", "StretchIntensity1", "PopupMenu5", "MenuItem23", "Stretch Intensity", "Shift+F10", "", Ask::Prompt,
       "STRETCH INTENSITY",
       [](TMDIChild1&) -> Operation {
         // The prompt's three values are shared by all its modes. Most rows use only the first,
         // Round Image two, and this one all three.
         return IntensityRgb{AppGlobals.ImagPrmptValue1, AppGlobals.ImagPrmptValue2, AppGlobals.ImagPrmptValue3};
       },
       None},
      {"&Color", "GammaCorrect1", "PopupMenu5", "MenuItem24", "Gamma Correct", "Shift+F11", "", Ask::Prompt,
       "GAMMA CORRECT", [](TMDIChild1&) -> Operation { return GammaCorrect{double(AppGlobals.ImagPrmptValue1), 7}; },
       Before},
      {"&Color", "Brightness1", "PopupMenu5", "MenuItem15", "Brightness", "Ctrl+B", "", Ask::None, "",
       fixed(WhiteBalance{1.1, 1.1, 1.1}), After},
      {"&Color", "HistogramEqualize1", "PopupMenu5", "MenuItem25", "Histogram Equalize", "Ctrl+H", "", Ask::None, "",
       fixed(HistEqualize{QColor(30, 30, 30), QColor(150, 150, 150)}), After},
      {"&Color", "AdjustTint1", "PopupMenu5", "MenuItem26", "Adjust Tint", "", "Ctrl+I", Ask::Effect, "A",
       [](TMDIChild1&) -> Operation { return Tint{AppGlobals.AddEffectTint}; }, After},
      // The same command as Balance Colors, whose item holds Shift+F3.
      {"PopupMenu3", "WhiteBalance1", nullptr, nullptr, "White Balance", "", "", Ask::Posterize, "W",
       [](TMDIChild1&) { return AddPostrz1->ChosenOperation(); }, After},
  };
  return rows;
}

// A filter differs from its neighbours only by the preset number, so these rows need no dialog,
// mode or policy; AddEditCommands fills in the rest.
struct FilterItem {
  const char* name;      // in "Image Filters"
  const char* copyName;  // in the filters drop-down
  const char* caption;
  const char* shortcut;
  // Anything but 0 goes to Filter3x3::preset(), whose result is dereferenced unchecked, so a new
  // row must use a number that function knows.
  int preset;  // 0: the Sobel operator
};

// Line Segment and Edge Filter share preset 2 and so give the same result under two captions.
const FilterItem kFilters[] = {
    {"BlurFilter1", "BlurFilter2", "Blur Filter", "", 1},
    {"LineSegment1", "LineSegment2", "Line Segment", "", 2},
    {"EdgeFilter1", "EdgeFilter2", "Edge Filter", "", 2},
    {"Emboss1", "Emboss2", "Emboss", "Ctrl+F9", 3},
    {"HighPass11", "HighPass12", "High Pass 1", "", 4},
    {"HighPass21", "HighPass22", "High Pass 2", "", 5},
    {"HighPass31", "HighPass32", "High Pass 3", "", 6},
    {"LowPass11", "LowPass12", "Low Pass 1", "", 7},
    // Shift+F10 is Stretch Intensity's.
    {"LowPass21", "LowPass22", "Low Pass 2", "", 8},
    {"Sobel1", "Sobel2", "Sobel", "Ctrl+F12", 0},
};

}  // namespace

// The edit rows come first, then the filters, then the buttons, which refer to items and
// drop-downs by the names used in those rows. A renamed item has to be renamed in its button as
// well.
void AddEditCommands(Table& t) {
  for (const EditCommand& c : editCommands()) {
    // One handler serves the item and its copy, so the two cannot drift apart.
    const Handler run = runCommand(c);
    t.menu({c.menu, c.name, c.caption, c.shortcut, run});
    if (c.copyName) t.menu({c.copyMenu, c.copyName, c.caption, c.copyShortcut, run});
  }
  for (const FilterItem& f : kFilters) {
    // Both branches are wrapped in Operation because the conditional needs a common type. Preset 0
    // never reaches preset(): Sobel takes the first branch, Emboss with 3 the second.
    const Operation op = f.preset == 0 ? Operation(imageops::Sobel{}) : Operation(*imageops::Filter3x3::preset(f.preset));
    const Handler run = Apply(op, SnapshotPolicy::After);
    t.menu({"&Image/Image Filters", f.name, f.caption, f.shortcut, run});
    // The copy gets no shortcut, so that Ctrl+F9 and Ctrl+F12 each belong to one action.
    t.menu({"PopupMenu4", f.copyName, f.caption, "", run});
  }

  using namespace editglyphs;
  const Bar bar = Bar::Bottom;
  // These buttons name the menu item they stand for and leave the handler and drop-down empty; the
  // last value is the glyph.
  t.button({bar, "TFlipBtn", "Flip", "Flip the Picture Top to Bottom", "FlipImage1", {}, nullptr, flip});
  t.button({bar, "TRotateBtn", "Rotate", "Rotate the Picture", "RotateImage1", {}, nullptr, rotate});
  t.button({bar, "TResizeBtn", "Resize", "Change the Size of the Picture", "ResizeImage1", {}, nullptr, resize});
  t.button({bar, "TBrightBtn", "Bright", "Make the Picture Brighter", "Brightness1", {}, nullptr, bright});
  t.button({bar, "TContrastBtn", "Contrast", "Adjust the Contrast", "Contrast1", {}, nullptr, contrast});
  t.button({bar, "TGammaBtn", "Gamma", "Gamma Correct the Picture", "GammaCorrect1", {}, nullptr, gamma});
  t.button({bar, "TBalnBtn", "Balance", "Balance the Colors", "BalanceColors1", {}, nullptr, balance});
  t.button({bar, "TResolBtn", "Resolution", "Try and Apply Color Effects", "Resolution1", {}, nullptr, resolution});
  t.button({bar, "TInvertBtn", "Invert", "Invert the Colors", "InvertColor1", {}, nullptr, invert});
  t.button({bar, "TRedEyeBtn", "Red Eye", "Remove Red Eye", "RemoveRedEye1", {}, nullptr, redEye});
  t.button({bar, "TClrFillBtn", "Color Fill", "Fill the Area with a Color", "FillAreawithSelectedColor1", {}, nullptr,
            colourFill});
  // The other way round: no item and no handler, but the name of the drop-down that the filter
  // copies were added to above.
  t.button({bar, "TFilterBtn", "Filter", "Image Filters", nullptr, {}, "PopupMenu4", filters});
  // The drop-downs of the processing, filter and colour menus share the top bar.
  t.button({Bar::Top, "TImageBtn", "Image", "Image Processing", nullptr, {}, "PopupMenu3", processing});
  // The same drop-down as the Filter button on the bottom bar, so a new filter row turns up under
  // both.
  t.button({Bar::Top, "TImageFilterBtn", "Image Filters", "Image Filters", nullptr, {}, "PopupMenu4", filters});
  t.button({Bar::Top, "TColorBtn", "Color", "Color Adjustments", nullptr, {}, "PopupMenu5", colours});
}

}  // namespace picturecommands
