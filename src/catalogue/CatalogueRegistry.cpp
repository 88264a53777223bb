#include "catalogue/CatalogueRegistry.h"

#include "catalogue/ListEditor.h"
#include "catalogue/RecordForm.h"
#include "catalogue/GroupChooser.h"
#include "catalogue/SortedViews.h"
#include "core/WindowRegistry.h"

namespace {

using windows::Form;
using windows::showModeless;

TListEditor* listEditorOf(Kind k) {
  switch (k) {
    case Kind::Picture: return AddAlbum1;
    case Kind::Video: return AddVidLst1;
    case Kind::Music: return AddMusLst1;
    case Kind::Sound: return AddSndLst1;
    case Kind::Document: break;
  }
  return AddDocLst1;
}

// A form asked for while it is up shows what the catalogue holds now, as a
// hidden one does when it is shown.
QWidget* present(TDataForm* form) {
  if (!form) return nullptr;
  const bool up = form->isVisible();
  showModeless(form);
  if (up) form->ShowCatalogueNow();
  return form;
}

void recordForm(Form f, TRecordForm*& variable, Kind kind) {
  windows::registerForm<TRecordForm>(f, variable, [kind] { return new TRecordForm(kind, windows::mainForm()); });
}

void listEditor(Form f, TListEditor*& variable, ListTable table) {
  windows::registerForm<TListEditor>(f, variable, [table] { return new TListEditor(table, windows::mainForm()); });
}

}  // namespace

void RegisterCatalogueWindows() {
  RegisterSortedViews();
  listEditor(Form::AddAlbum1, AddAlbum1, ListTable::Albums);
  recordForm(Form::VidInfo1, VidInfo1, Kind::Video);
  listEditor(Form::Groups1, Groups1, ListTable::Groups);
  listEditor(Form::AddVidLst1, AddVidLst1, ListTable::VideoLists);
  listEditor(Form::AddMusLst1, AddMusLst1, ListTable::MusicLists);
  listEditor(Form::AddSndLst1, AddSndLst1, ListTable::SoundLists);
  recordForm(Form::PictInfo1, PictInfo1, Kind::Picture);
  recordForm(Form::MusInfo1, MusInfo1, Kind::Music);
  recordForm(Form::SndInfo1, SndInfo1, Kind::Sound);
  listEditor(Form::AddDocLst1, AddDocLst1, ListTable::DocumentLists);
  recordForm(Form::DocInfo1, DocInfo1, Kind::Document);
  windows::registerForm<TSelGroup1>(Form::SelGroup1, SelGroup1, [] { return new TSelGroup1(); });

  windows::registerOpener<windows::RecordFormRequest>([](const windows::RecordFormRequest& r) -> QWidget* {
    TRecordForm* form = RecordFormOf(r.kind);
    if (!present(form)) return nullptr;
    // After the showing, which opens the dataset.
    if (r.locateId) form->LocateById(*r.locateId);
    // The blank record the form starts by itself makes way for the one handed over.
    if (!r.append.empty() && form->ADODataSet1->state() == db::DataSetState::Insert &&
        !form->pendingNewRecordWorthKeeping())
      form->ADODataSet1->cancel();
    if (!r.append.empty() && form->ADODataSet1->append()) {
      // A record handed over by another window; the form's dataset events
      // run as for any append. What fails stays in the form for the user.
      bool ok = true;
      for (const auto& [field, value] : r.append) ok = form->ADODataSet1->setValue(field, value) && ok;
      if (ok && r.postAppended) form->ADODataSet1->post();
    }
    return form;
  });
  windows::registerOpener<windows::AppendRecordRequest>([](const windows::AppendRecordRequest& r) -> QWidget* {
    TRecordForm* form = RecordFormOf(r.kind);
    if (!present(form)) return nullptr;
    form->AppendRecord(r.values, r.post);
    return form;
  });
  windows::registerOpener<windows::RecordsAddedRequest>([](const windows::RecordsAddedRequest& r) -> QWidget* {
    TRecordForm* form = RecordFormOf(r.kind);
    if (!form || !form->isVisible()) return nullptr;
    form->ShowCatalogueNow(r.firstId);
    return form;
  });
  windows::registerOpener<windows::ListEditorRequest>(
      [](const windows::ListEditorRequest& r) { return present(listEditorOf(r.kind)); });
  windows::registerOpener<windows::GroupsEditorRequest>(
      [](const windows::GroupsEditorRequest&) { return present(Groups1); });
  windows::registerOpener<windows::SelectGroupRequest>([](const windows::SelectGroupRequest&) -> QWidget* {
    if (!SelGroup1) return nullptr;
    SelGroup1->exec();
    return SelGroup1;
  });
}
