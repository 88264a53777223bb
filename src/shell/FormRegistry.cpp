/*
 * Creates the program's long-lived forms from one ordered table and frees them again. Each table
 * entry may carry a function that makes the form, stores it in its global variable and notes how
 * to clear that variable. createAll runs these functions in table order and keeps the widgets in a
 * list; destroyAll deletes that list backwards and then runs the noted clearing steps. The main
 * window has to come first, because the record forms and list editors take it as their parent.
 */
#include "shell/FormRegistry.h"

#include "catalogue/ListEditor.h"
#include "catalogue/RecordForm.h"
#include "catalogue/SelGroup.h"
#include "shell/About.h"
#include "shell/DBLogin.h"
#include "shell/QuikTips.h"
#include "shell/Tessary.h"

namespace {

// A static inside a function is built on first use, so it is ready whatever the order in which the
// program's globals are initialised.
std::vector<QWidget*>& createdForms() {
  static std::vector<QWidget*> v;
  return v;
}

// Form variables to clear when the forms are freed.
std::vector<std::function<void()>>& forgetters() {
  static std::vector<std::function<void()>> v;
  return v;
}

// Captures the form variable by reference: building the table creates nothing, and the form is
// stored in the global when the function runs. T is deduced from the variable's type, needs a
// constructor callable without arguments and must derive from QWidget.
template <typename T>
std::function<QWidget*()> make(T*& variable) {
  return [&variable]() -> QWidget* {
    variable = new T();
    forgetters().push_back([&variable] { variable = nullptr; });
    return variable;
  };
}

// The five record forms are one class, told which kind it serves.
std::function<QWidget*()> makeRecordForm(TRecordForm*& variable, Kind kind) {
  return [&variable, kind]() -> QWidget* {
    variable = new TRecordForm(kind, Tessary1);
    forgetters().push_back([&variable] { variable = nullptr; });
    return variable;
  };
}

// The list editors and the groups editor are one class too.
std::function<QWidget*()> makeListEditor(TListEditor*& variable, ListTable table) {
  return [&variable, table]() -> QWidget* {
    variable = new TListEditor(table, Tessary1);
    forgetters().push_back([&variable] { variable = nullptr; });
    return variable;
  };
}

}  // namespace

// Position in this table is creation order, so an entry whose form needs Tessary1 as parent must
// stay below the first one. Tessary1 is read when the entry's function runs, not when the table is
// built.
const std::vector<FormEntry>& FormRegistry::order() {
  static const std::vector<FormEntry> table = {
      {"Tessary1", "TTessary1", "Pelmora 7.6", make(Tessary1)},
      {"NewImage1", "TNewImage1", "Create New Image", nullptr},
      {"NewValue1", "TNewValue1", "Select Pen Thickness", nullptr},
      {"CopyImg1", "TCopyImg1", "Capture Image to Copy", nullptr},
      {"ReSize1", "TReSize1", "ReSize Picture or Image", nullptr},
      {"AddText1", "TAddText1", "Add Text to Image or Picture", nullptr},
      {"GetURL1", "TGetURL1", "Get Pictures and Multimedia Files on the Internet", nullptr},
      {"NewFolder1", "TNewFolder1", "Create a New Folder", nullptr},
      {"FindFile1", "TFindFile1", "Find Files or File Types", nullptr},
      {"AddAlbum1", "TAddAlbum1", "Create and Maintain Photo Albums", makeListEditor(AddAlbum1, ListTable::Albums)},
      {"VidInfo1", "TVidInfo1", "Add and Maintain Video Information", makeRecordForm(VidInfo1, Kind::Video)},
      {"Groups1", "TGroups1", "Create and Maintain Groups", makeListEditor(Groups1, ListTable::Groups)},
      {"AddVidLst1", "TAddVidLst1", "Create and Maintain Video Play Lists", makeListEditor(AddVidLst1, ListTable::VideoLists)},
      {"AddMusLst1", "TAddMusLst1", "Create and Maintain Music Play Lists", makeListEditor(AddMusLst1, ListTable::MusicLists)},
      {"AddSndLst1", "TAddSndLst1", "Create and Maintain Sound Play Lists", makeListEditor(AddSndLst1, ListTable::SoundLists)},
      {"SetConf1", "TSetConf1", "Set Pelmora Program Colors and Options", nullptr},
      {"DBLogin1", "TDBLogin1", "Login to Database File", make(DBLogin1)},
      {"SetFolder1", "TSetFolder1", "Select List of Folders for Quick Viewing", nullptr},
      {"PictInfo1", "TPictInfo1", "Add and Maintain Picture Information", makeRecordForm(PictInfo1, Kind::Picture)},
      {"MusInfo1", "TMusInfo1", "Add and Maintain Music Information", makeRecordForm(MusInfo1, Kind::Music)},
      {"SndInfo1", "TSndInfo1", "Add and Maintain Sound Information", makeRecordForm(SndInfo1, Kind::Sound)},
      {"AddDocLst1", "TAddDocLst1", "Create and Maintain Document Lists", makeListEditor(AddDocLst1, ListTable::DocumentLists)},
      {"DocInfo1", "TDocInfo1", "Add and Maintain Document Information", makeRecordForm(DocInfo1, Kind::Document)},
      {"SelSShow1", "TSelSShow1", "Select Slide Show", nullptr},
      {"SelGroup1", "TSelGroup1", "Select Group", make(SelGroup1)},
      {"MailAddr1", "TMailAddr1", "EMail Address Book", nullptr},
      {"PrintImg1", "TPrintImg1", "Print Pictures and Images", nullptr},
      {"ORPrint1", "TORPrint1", "Print Photo Albums and Play Lists", nullptr},
      {"BkUpRest1", "TBkUpRest1", "BackUp and Restore Pelmora", nullptr},
      {"About1", "TAbout1", "About Pelmora", make(About1)},
      {"QuikTips1", "TQuikTips1", "Getting Started with Pelmora", make(QuikTips1)},
      {"AddEffect1", "TAddEffect1", "Add Image Effect", nullptr},
      {"ADDBlur1", "TADDBlur1", "Add Motion Blur", nullptr},
      {"AddUnShrp1", "TAddUnShrp1", "Unsharpen Mask", nullptr},
      {"FindText1", "TFindText1", "Find Text", nullptr},
      {"ImagPrmpt1", "TImagPrmpt1", "Prompt for ", nullptr},
      {"AddPostrz1", "TAddPostrz1", "Posterize Image", nullptr},
      {"AddLens1", "TAddLens1", "Add Lens or Wave Effect", nullptr},
      {"MergePic1", "TMergePic1", "Merge Photos", nullptr},
      {"QuikShow1", "TQuikShow1", "Quick Slide Show", nullptr},
      {"EMailCfg1", "TEMailCfg1", "EMail Configuration", nullptr},
  };
  return table;
}

void FormRegistry::createAll() {
  for (const FormEntry& e : order()) {
    // Entries without a function are passed over, so positions in created() differ from those in
    // order(): AddAlbum1 is the tenth entry here but the second form created.
    if (!e.create) continue;
    QWidget* w = e.create();
    // The object name is the variable name from the table and replaces one set by the form's
    // constructor.
    w->setObjectName(QString::fromLatin1(e.variable));
    createdForms().push_back(w);
  }
}

// Deleting a child first takes it out of its parent's list. The other way round, the main window
// would delete its children itself and leave dead pointers in this list.
void FormRegistry::destroyAll() {
  auto& v = createdForms();
  // Reverse order: the main window, created first, goes last.
  for (auto it = v.rbegin(); it != v.rend(); ++it) delete *it;
  v.clear();
  // Runs after the last delete. With both lists emptied, a second call does nothing.
  for (auto& forget : forgetters()) forget();
  forgetters().clear();
}

const std::vector<QWidget*>& FormRegistry::created() { return createdForms(); }
