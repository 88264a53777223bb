/*
 * Keeps one registry for the run that maps each request type, by its index in the Request variant,
 * to the opener of its window, and each start-up form to its maker. A request passes the recorder,
 * then its opener; the window returned is remembered and, unless its placement is Own, handed to
 * the host. Windows and forms are held by QPointer, so one destroyed elsewhere reads as null.
 * Makers have to be registered before createForms runs, and the host set before a window is opened
 * that it is to place.
 */
#include "core/WindowRegistry.h"

#include <QMainWindow>
#include <QMenu>
#include <QMdiSubWindow>
#include <QPointer>

#include <map>
#include <vector>

namespace windows {
namespace {

// The registry's state, one instance for the run.
struct Registry {
  // One slot for each alternative of Request; an empty function means that nothing is registered.
  std::array<Opener, std::variant_size_v<Request>> openers;
  Recorder recorder;
  Host* host = nullptr;
  std::map<Form, std::function<QWidget*()>> makers;
  // Kept in creation order, which destroyForms walks backwards.
  std::vector<std::pair<Form, QPointer<QWidget>>> created;
  // The windows openers returned, with the index of their request.
  std::vector<std::pair<QPointer<QWidget>, size_t>> opened;
};

Registry& registry() {
  // Built at the first call, so units may register in any order, even during static
  // initialisation.
  static Registry r;
  return r;
}

}  // namespace

namespace detail {

void registerOpener(size_t index, Opener opener) { registry().openers.at(index) = std::move(opener); }

QWidget* open(const Request& r, Placement placement, const QString& caption) {
  Registry& reg = registry();
  // A recorder that returns false ends the request here; the caller gets null, just as when no
  // opener is registered.
  if (reg.recorder && !reg.recorder(r)) return nullptr;
  const Opener& opener = reg.openers.at(r.index());
  if (!opener) return nullptr;
  QWidget* w = opener(r);
  if (!w) return nullptr;
  // Drops the entries of windows destroyed since, so the list does not grow with every window ever
  // opened.
  std::erase_if(reg.opened, [](const auto& e) { return e.first.isNull(); });
  // An opener may return a window that already exists, which must not be entered twice. The entry
  // is made before placing, so isWindowFor already holds while the host places the window.
  if (!openedFor(w, r.index())) reg.opened.emplace_back(w, r.index());
  if (placement != Placement::Own && reg.host) reg.host->place(w, caption, placement);
  return w;
}

// A null w would match the entry of a destroyed window, so callers test it first, as isWindowFor
// does.
bool openedFor(const QWidget* w, size_t requestIndex) {
  for (const auto& [window, index] : registry().opened)
    if (window == w && index == requestIndex) return true;
  return false;
}

}  // namespace detail

QWidget* showModeless(QWidget* w) {
  if (!w) return nullptr;
  w->show();
  w->raise();
  w->activateWindow();
  return w;
}

bool isExplorerFileList(const QObject* o) {
  if (!o || o->objectName() != ExplorerFileListName) return false;
  // The object name alone is not enough: some ancestor must be a window the explorer's opener
  // returned. The isWidgetType test is what makes the static_cast valid.
  for (const QObject* p = o->parent(); p; p = p->parent())
    if (p->isWidgetType() && isWindowFor<ExplorerRequest>(static_cast<const QWidget*>(p))) return true;
  return false;
}

bool hasOpener(size_t requestIndex) {
  // The range test comes first because operator[] does not check its index.
  return requestIndex < registry().openers.size() && bool(registry().openers[requestIndex]);
}

Recorder setRecorder(Recorder r) {
  // After the swap r holds the former recorder, so a test can put it back when it ends.
  std::swap(registry().recorder, r);
  return r;
}

Host* host() { return registry().host; }

QMenu* childMenu(QWidget* owner, const QString& title, int groupIndex) {
  auto* m = new QMenu(title, owner);
  m->setObjectName(title);
  m->setProperty("groupIndex", groupIndex);
  return m;
}

void Host::setMainCaption(const QString& caption) {
  if (QMainWindow* w = mainWindow()) w->setWindowTitle(caption);
}

void Host::setChildCaption(const QString& caption) {
  // Goes through the virtual setMainCaption, so a host that overrides it receives child captions
  // too.
  setMainCaption(AppGlobals.ProgramTitle + QStringLiteral(" - ") + caption);
}

Host* setHost(Host* h) {
  // The registry holds a bare pointer and does not own the host, so a host has to be taken out
  // before it is destroyed. The former host is returned.
  std::swap(registry().host, h);
  return h;
}

const std::array<FormInfo, FormCount>& formOrder() {
  // The rows give the creation order and must number FormCount. A missing row would still compile
  // and leave a zeroed entry, which reads as Form::Tessary1 with null names.
  static const std::array<FormInfo, FormCount> table = {{
      {Form::Tessary1, "Tessary1", "TTessary1", "Pelmora 7.6"},
      {Form::NewImage1, "NewImage1", "TNewImage1", "Create New Image"},
      {Form::NewValue1, "NewValue1", "TNewValue1", "Select Pen Thickness"},
      {Form::CopyImg1, "CopyImg1", "TCopyImg1", "Capture Image to Copy"},
      {Form::ReSize1, "ReSize1", "TReSize1", "ReSize Picture or Image"},
      {Form::AddText1, "AddText1", "TAddText1", "Add Text to Image or Picture"},
      {Form::GetURL1, "GetURL1", "TGetURL1", "Get Pictures and Multimedia Files on the Internet"},
      {Form::NewFolder1, "NewFolder1", "TNewFolder1", "Create a New Folder"},
      {Form::FindFile1, "FindFile1", "TFindFile1", "Find Files or File Types"},
      {Form::AddAlbum1, "AddAlbum1", "TAddAlbum1", "Create and Maintain Photo Albums"},
      {Form::VidInfo1, "VidInfo1", "TVidInfo1", "Add and Maintain Video Information"},
      {Form::Groups1, "Groups1", "TGroups1", "Create and Maintain Groups"},
      {Form::AddVidLst1, "AddVidLst1", "TAddVidLst1", "Create and Maintain Video Play Lists"},
      {Form::AddMusLst1, "AddMusLst1", "TAddMusLst1", "Create and Maintain Music Play Lists"},
      {Form::AddSndLst1, "AddSndLst1", "TAddSndLst1", "Create and Maintain Sound Play Lists"},
      {Form::SetConf1, "SetConf1", "TSetConf1", "Set Pelmora Program Colors and Options"},
      {Form::DBLogin1, "DBLogin1", "TDBLogin1", "Login to Database File"},
      {Form::SetFolder1, "SetFolder1", "TSetFolder1", "Select List of Folders for Quick Viewing"},
      {Form::PictInfo1, "PictInfo1", "TPictInfo1", "Add and Maintain Picture Information"},
      {Form::MusInfo1, "MusInfo1", "TMusInfo1", "Add and Maintain Music Information"},
      {Form::SndInfo1, "SndInfo1", "TSndInfo1", "Add and Maintain Sound Information"},
      {Form::AddDocLst1, "AddDocLst1", "TAddDocLst1", "Create and Maintain Document Lists"},
      {Form::DocInfo1, "DocInfo1", "TDocInfo1", "Add and Maintain Document Information"},
      {Form::SelSShow1, "SelSShow1", "TSelSShow1", "Select Slide Show"},
      {Form::SelGroup1, "SelGroup1", "TSelGroup1", "Select Group"},
      {Form::MailAddr1, "MailAddr1", "TMailAddr1", "EMail Address Book"},
      {Form::PrintImg1, "PrintImg1", "TPrintImg1", "Print Pictures and Images"},
      {Form::ORPrint1, "ORPrint1", "TORPrint1", "Print Photo Albums and Play Lists"},
      {Form::BkUpRest1, "BkUpRest1", "TBkUpRest1", "BackUp and Restore Pelmora"},
      {Form::About1, "About1", "TAbout1", "About Pelmora"},
      {Form::QuikTips1, "QuikTips1", "TQuikTips1", "Getting Started with Pelmora"},
      {Form::AddEffect1, "AddEffect1", "TAddEffect1", "Add Image Effect"},
      {Form::ADDBlur1, "ADDBlur1", "TADDBlur1", "Add Motion Blur"},
      {Form::AddUnShrp1, "AddUnShrp1", "TAddUnShrp1", "Unsharpen Mask"},
      {Form::FindText1, "FindText1", "TFindText1", "Find Text"},
      {Form::ImagPrmpt1, "ImagPrmpt1", "TImagPrmpt1", "Prompt for "},
      {Form::AddPostrz1, "AddPostrz1", "TAddPostrz1", "Posterize Image"},
      {Form::AddLens1, "AddLens1", "TAddLens1", "Add Lens or Wave Effect"},
      {Form::MergePic1, "MergePic1", "TMergePic1", "Merge Photos"},
      {Form::QuikShow1, "QuikShow1", "TQuikShow1", "Quick Slide Show"},
      {Form::EMailCfg1, "EMailCfg1", "TEMailCfg1", "EMail Configuration"},
  }};
  return table;
}

void registerForm(Form f, std::function<QWidget*()> make) { registry().makers[f] = std::move(make); }

void createForms() {
  Registry& reg = registry();
  for (const FormInfo& info : formOrder()) {
    const auto it = reg.makers.find(info.form);
    // Forms without a maker are passed over, so a program or test may register just the ones it
    // needs.
    if (it == reg.makers.end() || !it->second) continue;
    QWidget* w = it->second();
    if (!w) continue;
    w->setObjectName(QString::fromLatin1(info.variable));
    // Entered as soon as it is made, so mainForm() already finds the main window while the makers
    // of later forms run.
    reg.created.emplace_back(info.form, w);
  }
}

void destroyForms() {
  // A form already freed, for example along with its parent, is null here, and deleting null does
  // nothing.
  auto& created = registry().created;
  // Reverse order: the main window, made first, goes last.
  for (auto it = created.rbegin(); it != created.rend(); ++it) delete it->second.data();
  // Emptied only after the loop, so form() still finds the forms not yet freed while others are
  // being destroyed.
  created.clear();
}

QWidget* form(Form f) {
  for (const auto& [which, w] : registry().created)
    if (which == f) return w.data();
  return nullptr;
}

QWidget* mainForm() { return form(Form::Tessary1); }

// Queued because an opener may call this before the host has placed its window; by the time the
// event loop runs the call, the parent is the MDI frame. With w as the context object the call is
// dropped if w is destroyed first, and a window outside an MDI frame is left as it is.
void maximiseWhenPlaced(QWidget* w) {
  // Placed in the main window by now or soon: maximise the frame.
  QMetaObject::invokeMethod(
      w,
      [w] {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()); sub && !sub->isMaximized()) sub->showMaximized();
      },
      Qt::QueuedConnection);
}

}  // namespace windows
