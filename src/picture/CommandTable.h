#pragma once
// The picture window's commands as data: one row per menu item, one per
// tool bar button. The window builds its menus, drop-down menus, buttons
// and shortcuts from these rows; a row's handler acts on the window (and
// through it on its document). Commands of a new feature are new rows in a
// table of their own, listed once in PictureCommands():
//
//   // EditingCommands.cpp
//   void AddEditingCommands(picturecommands::Table& t) {
//     t.menu({"&Image", "FlipImage1", "Flip Image", "Ctrl+F1",
//             picturecommands::Apply(imageops::Flip{1}, SnapshotPolicy::After)});
//     t.button({Bar::Top, "TFlipBtn", "Flip", "Flip the Picture", "FlipImage1"});
//   }
//   // CommandTable.cpp, PictureCommands(): AddEditingCommands(t);
//
// Menus: a row's menu is a top-level menu of the window ("&Image"), a
// submenu path below one ("&Edit/Select Area of Picture") or a drop-down
// menu of a button ("PopupMenu4"); menus appear in the order their first
// row comes. Top-level menus join the main window's menu bar while the
// window is active, placed by their group index (kMenuGroups).

#include "core/WindowRegistry.h"
#include "picture/PictureDocument.h"
#include "platform/image/ImageOps.h"

#include <QIcon>

#include <functional>
#include <utility>
#include <vector>

class TMDIChild1;

namespace picturecommands {

using Handler = std::function<void(TMDIChild1&)>;

// The window's top-level menus and their group indexes in the main menu bar
// (a group the main window also has is replaced while the window is active).
inline constexpr std::pair<const char*, int> kMenuGroups[] = {
    {"&Edit", windows::EditMenuGroup}, {"&View", windows::ViewMenuGroup}, {"&Image", 8}, {"&Color", 9}, {"&Draw", 10},
    {"&Help", windows::HelpMenuGroup},
};

struct MenuRow {
  const char* menu;      // "&View", "&Edit/Select Area of Picture", "AdvPopupMenu1"
  const char* name;      // the item's object name ("Normal1"); "-" for a separator
  const char* caption;
  const char* shortcut;  // "Ctrl+F1"; "" none. Shortcuts act while the window is the active one.
  Handler run;           // empty: the item has no action and is shown greyed
  bool checkable = false;
};

enum class Bar { Top, Bottom };  // AdvToolBar1 "Editing Options", AdvToolBar2 "Extra Editing Options"

struct ButtonRow {
  Bar bar;
  const char* name;     // "TNormalBtn"
  const char* caption;
  const char* hint;
  const char* item;     // runs this menu item's handler; null: run below
  Handler run = {};
  const char* dropDown = nullptr;  // the drop-down menu its arrow shows ("PopupMenu4")
  QIcon (*icon)() = nullptr;       // its picture; null: caption only
};

class Table {
 public:
  void menu(MenuRow row) { menus_.push_back(std::move(row)); }
  void button(ButtonRow row) { buttons_.push_back(std::move(row)); }
  const std::vector<MenuRow>& menus() const { return menus_; }
  const std::vector<ButtonRow>& buttons() const { return buttons_; }

 private:
  std::vector<MenuRow> menus_;
  std::vector<ButtonRow> buttons_;
};

// Every row of the picture window, built once.
const Table& PictureCommands();

// A handler that runs an image operation on the window's document (on the
// selection, else the whole picture) with its snapshot policy (RunEdit).
Handler Apply(imageops::Operation op, SnapshotPolicy policy = SnapshotPolicy::After);

// Runs op on the window's document with its snapshot policy: at once under
// the wait cursor for a small picture; for a large one off the GUI thread
// while the window keeps painting and takes no input, with a progress
// dialog (and Cancel) once it has run half a second. The picture changes,
// Modified is set and the snapshot taken when the operation has ended.
void RunEdit(TMDIChild1& w, const imageops::Operation& op, SnapshotPolicy policy);
// Pictures from this many pixels on are edited off the GUI thread.
inline constexpr qint64 kBackgroundEditPixels = 2'000'000;

// While the window has the focus its own shortcuts win over the main
// window's (the same keys there mean other commands).
void KeepOwnShortcuts(TMDIChild1& w);

// The tables of this window's own commands (PictureWindowCommands.cpp).
void AddViewCommands(Table& t);
void AddUndoCommands(Table& t);
void AddSelectionCommands(Table& t);
void AddHelpCommands(Table& t);
// Editing commands: image operations, filters, effect and tool dialogs
// (PictureWindowEdits.cpp).
void AddEditCommands(Table& t);
// Drawing.cpp: the "&Draw" menu, the Draw button's drop-down, the bulb.
void AddDrawingCommands(Table& t);
// MergePhotosDialog.cpp: Merge Photos.
void AddMergeCommands(Table& t);

}  // namespace picturecommands
