// The picture window's own rows of the command table: view, undo,
// selections and clipboard, help.
#include "core/Globals.h"
#include "core/Help.h"
#include "core/WindowRegistry.h"
#include "picture/PictureWindow.h"
#include "picture/CommandTable.h"

namespace picturecommands {

namespace {

// The method is a template argument, so the lambda captures nothing and the window arrives only
// when the command runs. One row can therefore serve whichever window it is called with.
template <void (TMDIChild1::*M)()>
Handler call() {
  static_assert(M != nullptr, "a command needs a handler");
  return [](TMDIChild1& w) { (w.*M)(); };
}

Handler shape(selection::Shape s) {
  return [s](TMDIChild1& w) { w.ChooseShape(s); };
}

// The handler keeps the pointer, not a copy of the text, so page must outlive the table; string
// literals do. The name is read as Latin-1 on each call.
Handler helpPage(const char* page) {
  return [page](TMDIChild1&) { ShowHelpPage(QString::fromLatin1(page)); };
}

// The letter goes out twice, into AppGlobals before the request is opened and in the request
// itself, together with the window that asked. Change both together.
Handler tips(char mode) {
  return [mode](TMDIChild1& w) {
    AppGlobals.QuikTipsMode = QLatin1Char(mode);
    windows::open(windows::QuikTipsRequest{QLatin1Char(mode), &w});
  };
}

}  // namespace

void AddUndoCommands(Table& t) {
  t.menu({"&Edit", "Undo1", "Undo", "Ctrl+U", call<&TMDIChild1::UndoImageEdit1Click>()});
  // A button either names a menu item, as here with Undo1, or passes nullptr and brings its own
  // handler, as Redo does below because it has no menu row. Renaming an item means renaming it in
  // its button too.
  t.button({Bar::Top, "TUndoBtn", "Undo", "Undo Past Editing", "Undo1"});
  t.button({Bar::Top, "TRedoBtn", "Redo", "Redo Past Editing", nullptr, call<&TMDIChild1::TRedoBtnClick>()});
}

void AddSelectionCommands(Table& t) {
  t.menu({"&Edit", "-", "", "", {}});
  t.menu({"&Edit", "CutItem1", "Cut", "Ctrl+X", call<&TMDIChild1::CutItem1Click>()});
  t.menu({"&Edit", "CopyItem1", "Copy", "Ctrl+C", call<&TMDIChild1::CopyItem1Click>()});
  t.menu({"&Edit", "PasteItem1", "Paste", "Ctrl+V", call<&TMDIChild1::PasteItem1Click>()});
  t.menu({"&Edit", "CropImage1", "Crop Image", "Ctrl+G", call<&TMDIChild1::CropImage1Click>()});
  t.menu({"&Edit", "-", "", "", {}});
  // Only the first element spells out std::pair; it fixes the type as const char* and char, and
  // the second brace list is converted to that.
  for (const auto& [menu, n] : {std::pair{"&Edit/Select Area of Picture", '1'}, {"AdvPopupMenu1", '2'}}) {
    // The two sets differ only in their names' last digit; the first set
    // carries the shortcuts.
    const bool first = n == '1';
    static const char* const names[2][5] = {
        {"SelectAreaRectangle1", "SelectAreaEllipse1", "SelectAreaRoundedRectangle1", "SelectAreaUserDraw1",
         "SelectNone1"},
        {"SelectAreaRectangle2", "SelectAreaEllipse2", "SelectAreaRoundedRectangle2", "SelectAreaUserDraw2",
         "SelectNone2"}};
    // '1' picks row 0 and '2' picks row 1, so nm[2] is SelectAreaRoundedRectangle1 on the first
    // pass and SelectAreaRoundedRectangle2 on the second. The column order must match the menu
    // calls below.
    const auto& nm = names[first ? 0 : 1];
    // The second set gets an empty shortcut because Qt treats one key on two active actions as
    // ambiguous and triggers neither.
    t.menu({menu, nm[0], "Select Area Rectangle", first ? "Ctrl+Alt+R" : "", shape(selection::Shape::Rectangle)});
    t.menu({menu, nm[1], "Select Area Ellipse", first ? "Ctrl+Alt+E" : "", shape(selection::Shape::Ellipse)});
    t.menu({menu, nm[2], "Select Area Rounded Rectangle", first ? "Ctrl+Alt+S" : "",
            shape(selection::Shape::Rounded)});
    t.menu({menu, nm[3], "Select Area User Draw", first ? "Ctrl+Alt+U" : "", shape(selection::Shape::Freehand)});
    // Both sets end in the same SelectNone1Click; there is no separate method for the second name.
    t.menu({menu, nm[4], "Select None", first ? "Ctrl+Alt+N" : "", call<&TMDIChild1::SelectNone1Click>()});
  }
  // These four buttons have no item in the rows above, hence nullptr and a handler of their own.
  t.button({Bar::Top, "TEditBtn1", "Edit", "Select an Area of the Picture", nullptr,
            call<&TMDIChild1::TEditBtn1Click>()});
  t.button({Bar::Top, "TSaveBtn", "Save", "Save the Picture", nullptr, call<&TMDIChild1::TSaveBtnClick>()});
  t.button({Bar::Top, "TPictInfoBtn", "Info", "Show the Picture's Description and Comments", nullptr,
            call<&TMDIChild1::TPictInfoBtnClick>()});
  t.button({Bar::Top, "TPictMainBtn", "Add Image", "Add the Picture to the Catalogue", nullptr,
            call<&TMDIChild1::TPictMainBtnClick>()});
}

void AddViewCommands(Table& t) {
  t.menu({"&View", "Normal1", "Normal", "", call<&TMDIChild1::Normal1Click>()});
  t.menu({"&View", "ZoomImage1", "Zoom Image", "", call<&TMDIChild1::ZoomImage1Click>()});
  t.menu({"&View", "FitImagetoWindow1", "Fit Image to Window", "", call<&TMDIChild1::FitImagetoWindow1Click>(), true});
  t.menu({"&View", "SnapImagetoWindow1", "Snap Image to Window", "", call<&TMDIChild1::SnapImagetoWindow1Click>()});
  t.menu({"&View", "PanWindow1", "Pan Window", "", call<&TMDIChild1::PanWindow1Click>(), true});
  t.menu({"&View", "CenterPicture1", "Center Picture", "", call<&TMDIChild1::CenterPicture1Click>()});
  t.menu({"&View", "Stretched1", "Stretched", "", {}});
  t.menu({"&View", "-", "", "", {}});
  t.menu({"&View", "Toolbar1Visible1", "Toolbar Visible", "", call<&TMDIChild1::Toolbar1Visible1Click>(), true});
  // The caption's two line breaks are its own.
  t.menu({"&View", "LeftTabControlVisible1", "Left Tab Control Visible\r\n\r\n", "",
          call<&TMDIChild1::LeftTabControlVisible1Click>()});
  // Ctrl+B is Brightness's.
  t.menu({"&View", "ViewThumbNails1", "View Thumb Nails", "", call<&TMDIChild1::ViewThumbNails1Click>()});
  t.menu({"&Image", "CreateImageColorGradient1", "Create Image Color Gradient", "",
          call<&TMDIChild1::CreateImageColorGradient1Click>()});
  // Normal1 and ZoomImage1 are the item names from the rows above; the buttons carry no handler
  // themselves.
  t.button({Bar::Top, "TNormalBtn", "Normal", "Show the Picture at its Natural Size or Fitted", "Normal1"});
  t.button({Bar::Top, "TZoomBtn", "Zoom", "Zoom the Picture", "ZoomImage1"});
}

void AddHelpCommands(Table& t) {
  t.menu({"&Help", "HelpTableofContents1", "Help Table of Contents", "F1", helpPage("Index.htm")});
  t.menu({"&Help", "HelpIndex1", "Search for Help Topics", "", {}});
  t.menu({"&Help", "HelpwithPictureEditing1", "Help with Picture Editing", "",
          helpPage("Editing Pictures and Images.htm")});
  // This row and Quick Tips open the same kind of request and differ only in the mode letter, 'P'
  // here and 'X' there.
  t.menu({"&Help", "GettingStarted1", "Getting Started", "", tips('P')});
  t.menu({"&Help", "QuickTips1", "Quick Tips", "Ctrl+Q", tips('X')});
  t.menu({"&Help", "-", "", "", {}});
  // The about request needs nothing from the window, so the handler leaves its argument unnamed.
  t.menu({"&Help", "mnuHelpAboutViewer1", "&About Pelmora", "",
          [](TMDIChild1&) { windows::open(windows::AboutRequest{}); }});
  t.button({Bar::Top, "THelpBtn", "Help", "Help with Picture Editing", "HelpwithPictureEditing1"});
}

}  // namespace picturecommands
