#pragma once
// The five item kinds (picture, video, music, sound, document) share their
// code: this one table says how the kinds differ (tables, columns, tree
// page, texts). Loaders, record forms, list editors, sorters and reports
// read it instead of keeping five copies.

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <array>

class TGlobals;
struct TFileTypeFlags;

enum class Kind { Picture = 0, Video = 1, Music = 2, Sound = 3, Document = 4 };

struct ItemKind {
  Kind kind;
  QString pageCaption;  // main window page: "Photo Albums"
  QString kindRoot;     // package root text: "Pictures"

  // list table
  QString listTable;             // "PhotoAlbum"
  QString listNameField;         // "PhotoAlbum"
  QString listDescField;         // "PhotoAlbumDesc"
  QString listIconField;         // "PhotoAlbumIconPath"
  QString listCommentsField;     // "PhotoAlbumComments"
  QString listLastUpdatedField;  // "DateLastUpdated" / "LastDateUpdated"

  // item table
  QString itemTable;             // "Pictures"
  QString itemListField;         // "PhotoAlbum"
  QString itemNameField;         // "PictureName"
  QString itemFileNameField;     // "PictFileName"
  QString itemPathField;         // "PictPathName"
  QString itemDescField;         // "PictDesc"
  QString itemSearchField;       // "PictSearch1"
  QString itemGroupField;        // "PictGroup"
  QString itemCommentsField;     // "PictComments"
  QString itemLastUpdatedField;  // "DateLastUpdated" / "LastDateUpdated"
  QString itemSizeField;         // "PictureSize" / "FileSize"
  QString itemIndexFieldNames;   // "PhotoAlbum;PictureName"

  // main window trees and their loaders
  QString listIndexFieldNames;      // "PhotoAlbum", "VideoListName"
  QString defaultListName;          // "Photo Album 1", made when the list table is empty
  QString defaultListDesc;          // "Photo Album 1 Description"
  int rootImage = 0;                // tree image of a list without a usable icon
  int childImage = 0;               // tree image of an item
  bool selectsFirstList = false;    // the loader makes the first list current, not the stored one
  QString TGlobals::*currentList = nullptr;  // AppGlobals.CurrentAlbum ...
  bool TGlobals::*loaderBusy = nullptr;      // AppGlobals.AlbumLoaderBusy ...
  bool TGlobals::*printerBusy = nullptr;     // AppGlobals.AlbumPrinterBusy ..., while its report prints
  bool TGlobals::*sorterBusy = nullptr;      // AppGlobals.AlbumSorterBusy ...

  // deleting the selected items of the tree
  QString deleteQuestion;     // "Do You want to Delete these Files from the Photo Album ?"
  QString deleteNoSelection;  // "Select Files from the Photo Album by clicking on the Item, ..."

  // adding files to the current list
  bool TFileTypeFlags::*fileFlag = nullptr;  // IsPictureFile ...: the files of the kind
  bool TGlobals::*builderBusy = nullptr;     // AppGlobals.AlbumBuilderBusy ...
  QString addedReport;                       // " Pictures Added to Photo Album - "
  QString addQuestion;                       // "Do You want to Add these Files To Photo Album -  ", then the list
  QString itemPictureField;                  // "Picture": the file's own bytes (pictures only)
};

const std::array<ItemKind, 5>& ItemKinds();
const ItemKind& KindOf(Kind k);

// The columns of a record made for a file on another window's request (the
// player's and the document viewer's Add): the kind's current list, name,
// file name and search word name, description name + " Description", path,
// the current group and the priority "7 - Valuable".
QList<QPair<QString, QVariant>> AddedItemValues(Kind k, const QString& name, const QString& path);
